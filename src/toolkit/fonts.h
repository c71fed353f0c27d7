// The faces that text labels draw with: the front end's font records, each a font file GUID with its face, and
// the built-in font for labels that name none, or when the front end found none.
#pragma once

#include "toolkit/graphics/typeface.h"
#include "uefi/base.h"

#include <span>

struct LabelFont {
    EFI_GUID file;
    const gfx::Typeface* typeface;
};

constexpr size_t MaxLabelFonts = 3;

// The front end hands over its records when it has loaded them; the toolkit keeps the span, not a copy.
void SetLabelFonts(std::span<const LabelFont> fonts);
std::span<const LabelFont> LabelFonts();

// The first record whose GUID matches, else the first record, else the built-in font; null only when even that
// cannot be read.
const gfx::Typeface* FindLabelTypeface(const EFI_GUID* font);
const gfx::Typeface* BuiltInTypeface();
