/*
 * Loads the setup's font files into typefaces for the labels and drops them again. Records and
 * Labels are filled side by side, so one index means the same font in both, and FontCount is their
 * shared length. ReleaseSetupFonts takes the labels away from the toolkit before it deletes the
 * faces.
 */
#include "frontend/setup_fonts.h"

#include "common/firmware_files.h"
#include "engine/forms/hii_access.h"

namespace {

// The font files, the default first.
constexpr EFI_GUID FontFiles[MaxLabelFonts] = {
    "10131007-9EDD-469F-A07A-6D875C1FF85F"_guid,
    "5C617E2E-B148-41C2-A6BA-886BC6A09420"_guid,
    "F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1"_guid,
};

SETUP_FONT_RECORD Records[MaxLabelFonts];
LabelFont Labels[MaxLabelFonts];
size_t FontCount;

bool TakeFont(const EFI_GUID& file, Bytes data)
{
    SETUP_FONT_RECORD& record = Records[FontCount];
    record.data = std::move(data);
    // Made only after the data has moved into the record, since the stream covers the record's own
    // bytes.
    record.stream = gfx::MemoryStream({record.data.data(), record.data.size()});
    record.typeface = gfx::Typeface::CreateTypefaceFromStream(record.stream);
    if (!record.typeface) {
        // FontCount stays, so the next file takes this slot.
        record = {};
        return false;
    }
    record.file = file;
    Labels[FontCount] = {file, record.typeface};
    ++FontCount;
    return true;
}

} // namespace

EFI_STATUS LoadSetupFonts()
{
    // A repeated call does nothing once a font is loaded, but tries again if none was.
    if (FontCount != 0)
        return EFI_SUCCESS;
    for (const EFI_GUID& file : FontFiles) {
        Bytes data = ReadFvRawSection(file);
        if (!data.empty())
            TakeFont(file, std::move(data));
    }
    SetLabelFonts({Labels, FontCount});
    return EFI_SUCCESS;
}

void ReleaseSetupFonts()
{
    SetLabelFonts({});
    for (size_t i = 0; i < FontCount; ++i) {
        // The face goes before its stream and data, which it reads in place.
        delete Records[i].typeface;
        Records[i] = {};
        Labels[i] = {};
    }
    FontCount = 0;
}

std::span<const SETUP_FONT_RECORD> SetupFontRecords()
{
    return {Records, FontCount};
}

std::span<const LabelFont> SetupFonts()
{
    return {Labels, FontCount};
}

void SetFontCacheUsed(size_t bytes)
{
    // The caches hold glyphs, not bytes: only a budget of nothing has a meaning of its own here.
    if (bytes != 0)
        return;
    for (size_t i = 0; i < FontCount; ++i)
        Records[i].typeface->PurgeCache();
    if (const gfx::Typeface* builtIn = BuiltInTypeface())
        builtIn->PurgeCache();
    FreeGlyphWidthCache();
}
