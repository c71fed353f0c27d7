// The faces of the graphical setup: up to three TrueType files read from the firmware volumes, each kept with its
// data, a stream over the data and the face made from it. Record 0 is the default that most styles name.
#pragma once

#include "common/vector.h"
#include "toolkit/fonts.h"
#include "toolkit/graphics/stream.h"

struct SETUP_FONT_RECORD {
    EFI_GUID file{};
    Bytes data;                                           // owned; the stream and the face read it in place
    gfx::MemoryStream stream{std::span<const uint8_t>{}}; // over `data`
    gfx::Typeface* typeface = nullptr;                    // made from the stream
};

// Reads the files in their load order; a file that cannot be read or is no face is left out and the rest move up.
// Without any, labels draw with the built-in font. Always succeeds.
EFI_STATUS LoadSetupFonts();
// Frees every record: the face, the stream, then the data.
void ReleaseSetupFonts();
std::span<const SETUP_FONT_RECORD> SetupFontRecords();
std::span<const LabelFont> SetupFonts();

// The glyph caches may keep up to `bytes`; 0 empties every cache of the faces still alive and of the width tables.
void SetFontCacheUsed(size_t bytes);
