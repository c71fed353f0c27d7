// The HII font: a system font of 8 x 19 cells in which East Asian characters take two cells. Glyphs are solid
// blocks in the foreground colour, so a picture of a text shows where each character lies.
#include "tests/firmware/hii_font.h"

#include "common/pool.h"
#include "common/services.h"
#include "tests/firmware/memory.h"
#include "uefi/hii_font.h"

#include <cstring>
#include <vector>

namespace sim {
namespace {

EFI_IMAGE_OUTPUT* NewImage(uint16_t width, uint16_t height)
{
    // The structure is copied from zeroed bytes, so its members start out as zero.
    auto* image = static_cast<EFI_IMAGE_OUTPUT*>(CopyToPool(std::vector<uint8_t>(sizeof(EFI_IMAGE_OUTPUT))));
    if (!image)
        return nullptr;
    image->Width = width;
    image->Height = height;
    // The additional byte keeps the size above zero for an empty text, whose width is zero. Width
    // is widened to size_t first so that the product is not computed in int.
    image->Image.Bitmap = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(
        CopyToPool(std::vector<uint8_t>(size_t{width} * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL) + 1)));
    // Callers get a complete image or null, never one without a bitmap.
    if (!image->Image.Bitmap) {
        FreePoolBuffer(image);
        return nullptr;
    }
    return image;
}

// The bitmap is freed first because its address is read from the image. The caller's pointer is
// cleared, so it does not keep the freed address.
void FreeImage(EFI_IMAGE_OUTPUT*& image)
{
    FreePoolBuffer(image->Image.Bitmap);
    FreePoolBuffer(image);
    image = nullptr;
}

EFI_STATUS GetGlyph(const EFI_HII_FONT_PROTOCOL*, char16_t character, const EFI_FONT_DISPLAY_INFO*,
                    EFI_IMAGE_OUTPUT** image, size_t* baseline)
{
    // The caller's pointer must be null on entry, so an image it already holds is not overwritten
    // and lost.
    if (!image || *image)
        return EFI_INVALID_PARAMETER;
    if (!HasGlyph(character)) {
        // As the firmware does: no image, and a warning.
        return EFI_WARN_UNKNOWN_GLYPH;
    }
    *image = NewImage(static_cast<uint16_t>(GlyphCells(character) * EFI_GLYPH_WIDTH), EFI_GLYPH_HEIGHT);
    if (baseline)
        *baseline = 15;
    return *image ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS StringToImage(const EFI_HII_FONT_PROTOCOL*, uint32_t flags, const char16_t* text,
                         const EFI_FONT_DISPLAY_INFO* display, EFI_IMAGE_OUTPUT** image, size_t x, size_t y,
                         EFI_HII_ROW_INFO** rows, size_t* rowCount, size_t*)
{
    if (!text || !image)
        return EFI_INVALID_PARAMETER;
    size_t width = 0;
    for (const char16_t c : std::u16string_view{text})
        width += GlyphCells(c) * EFI_GLYPH_WIDTH;
    // Remembers who owns the image. One made here is freed again if the row information fails,
    // while one passed in by the caller is drawn into and never freed.
    const bool made = !*image;
    if (made) {
        *image = NewImage(static_cast<uint16_t>(width), EFI_GLYPH_HEIGHT);
        if (!*image)
            return EFI_OUT_OF_RESOURCES;
        // A new image is exactly as large as the text, so a position is used only with the
        // caller's own image.
        x = y = 0;
    }
    EFI_IMAGE_OUTPUT& out = **image;
    if (flags & EFI_HII_DIRECT_TO_SCREEN)
        return EFI_UNSUPPORTED;
    const EFI_GRAPHICS_OUTPUT_BLT_PIXEL foreground =
        display ? display->ForegroundColor : EFI_GRAPHICS_OUTPUT_BLT_PIXEL{};
    const EFI_GRAPHICS_OUTPUT_BLT_PIXEL background =
        display ? display->BackgroundColor : EFI_GRAPHICS_OUTPUT_BLT_PIXEL{};
    size_t column = x;
    for (const char16_t c : std::u16string_view{text}) {
        const size_t glyphWidth = GlyphCells(c) * EFI_GLYPH_WIDTH;
        // Rows and columns outside the image are left out, so a text may run over the right or
        // lower edge without writing outside the bitmap.
        for (size_t row = 0; row < EFI_GLYPH_HEIGHT && y + row < out.Height; ++row) {
            for (size_t i = 0; i < glyphWidth && column + i < out.Width; ++i) {
                // Ink fills rows 4 to 14 and columns 1 to 6 of each cell, which leaves a gap
                // between neighbours. The remainder repeats this for the second cell of a wide
                // character, where columns 7 and 8 are background. A space is background
                // throughout.
                const bool ink =
                    c != u' ' && row >= 4 && row < 15 && i % EFI_GLYPH_WIDTH >= 1 && i % EFI_GLYPH_WIDTH < 7;
                out.Image.Bitmap[(y + row) * out.Width + column + i] = ink ? foreground : background;
            }
        }
        column += glyphWidth;
    }
    // The text is a single row whatever its length. For "ab" it runs from index 0 to 1 and is 16
    // pixels wide, and the width is that of the whole text even if the image cut it off.
    if (rows && rowCount) {
        *rows = static_cast<EFI_HII_ROW_INFO*>(CopyToPool(std::vector<uint8_t>(sizeof(EFI_HII_ROW_INFO))));
        if (!*rows) {
            // As the firmware does: nothing handed over when a part of the result cannot be had.
            if (made)
                FreeImage(*image);
            return EFI_OUT_OF_RESOURCES;
        }
        **rows = {0, std::u16string_view{text}.size() - 1, EFI_GLYPH_HEIGHT, width, 15};
        *rowCount = 1;
    }
    return EFI_SUCCESS;
}

// Filled by position; the null members are not served.
EFI_HII_FONT_PROTOCOL Font{StringToImage, nullptr, GetGlyph, nullptr};

} // namespace

bool HasGlyph(char16_t character)
{
    // Control characters, delete and the two width markers have no glyph, and GetGlyph answers
    // them with its warning.
    return character >= 0x20 && character != 0x7F && character != NARROW_CHAR && character != WIDE_CHAR;
}

size_t GlyphCells(char16_t c)
{
    // The ranges hold Hangul, the CJK blocks and the full-width forms. Half-width katakana, from
    // 0xFF61, lie outside and take one cell. "A" followed by 0x4E2D takes three cells, or 24
    // pixels.
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
    return wide ? 2 : 1;
}

void InstallHiiFont(EFI_HANDLE handle)
{
    InstallProtocol(handle, EFI_HII_FONT_PROTOCOL::Guid, &Font);
}

} // namespace sim
