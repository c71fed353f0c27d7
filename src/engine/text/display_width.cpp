#include "engine/text/display_width.h"

#include "common/pool.h"
#include "common/services.h"
#include "uefi/hii_font.h"

namespace {

// The width in pixels of each glyph once measured; 0 while it is not.
uint8_t* GlyphWidths;

// Measures a glyph into the cache. False when the font cannot tell, which ends a measurement.
bool MeasureGlyph(const EFI_HII_FONT_PROTOCOL& font, char16_t character)
{
    EFI_IMAGE_OUTPUT* image = nullptr;
    size_t baseline = 0;
    if (EFI_ERROR(font.GetGlyph(&font, character, nullptr, &image, &baseline)))
        return false;
    if (!image) {
        // No glyph of its own: it is measured as a space, which is what the console shows.
        if (character == u' ' || EFI_ERROR(font.GetGlyph(&font, u' ', nullptr, &image, &baseline)) || !image)
            return false;
        character = u' ';
    }
    GlyphWidths[character] = static_cast<uint8_t>(image->Width);
    FreePoolBuffer(image->Image.Bitmap);
    FreePoolBuffer(image);
    return true;
}

} // namespace

uint32_t GetStringDisplayWidth(WideView text)
{
    if (text.empty())
        return 0;
    if (!GlyphWidths && !(GlyphWidths = static_cast<uint8_t*>(AllocZeroedPool(0x10000))))
        return 0;
    const auto* font = LocateProtocol<EFI_HII_FONT_PROTOCOL>();
    uint32_t pixels = 0;
    for (const char16_t character : text) {
        if (GlyphWidths[character] == 0 && (!font || !MeasureGlyph(*font, character)))
            break;
        // A character measured as a space has no entry of its own.
        pixels += GlyphWidths[character] != 0 ? GlyphWidths[character] : GlyphWidths[u' '];
    }
    return static_cast<uint32_t>(pixels / EFI_GLYPH_WIDTH * DisplayUnitsPerCell);
}

bool IsWideChar(char16_t character)
{
    return GetTextColumns(WideView{&character, 1}) == 2;
}
