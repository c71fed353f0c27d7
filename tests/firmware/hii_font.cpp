// The HII font: the stock firmware's narrow 8 x 19 glyphs for Latin and Cyrillic, and the board's wide 16 x 19 ones
// for the East Asian scripts. Other characters have no glyph.
#include "uefi/hii_font.h"
#include "common/services.h"
#include "tests/firmware/memory.h"

#include <vector>

namespace sim {
namespace {

using Self = const EFI_HII_FONT_PROTOCOL*;

uint16_t GlyphWidth(char16_t c)
{
    if (c >= 0x20 && c < 0x7F)
        return EFI_GLYPH_WIDTH;
    if ((c >= 0xA0 && c < 0x250) || (c >= 0x400 && c < 0x530) || (c >= 0x2190 && c < 0x2200))
        return EFI_GLYPH_WIDTH;
    if ((c >= 0x3000 && c < 0xA000) || (c >= 0xAC00 && c < 0xD7A4) || (c >= 0xFF00 && c < 0xFF61))
        return 2 * EFI_GLYPH_WIDTH;
    return 0;
}

EFI_STATUS GetGlyph(Self, char16_t c, const EFI_FONT_DISPLAY_INFO*, EFI_IMAGE_OUTPUT** image, size_t* baseline)
{
    if (!image || *image)
        return EFI_INVALID_PARAMETER;
    const uint16_t width = GlyphWidth(c);
    if (width == 0)
        return EFI_WARN_UNKNOWN_GLYPH;
    EFI_IMAGE_OUTPUT output{width, EFI_GLYPH_HEIGHT, {}};
    const std::vector<uint8_t> pixels(size_t{width} * EFI_GLYPH_HEIGHT * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
    output.Image.Bitmap = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(CopyToPool(pixels));
    *image = static_cast<EFI_IMAGE_OUTPUT*>(CopyToPool(BytesOf(output)));
    if (baseline)
        *baseline = 4;
    return *image && output.Image.Bitmap ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_HII_FONT_PROTOCOL Font{nullptr, nullptr, GetGlyph, nullptr};

} // namespace

void InstallHiiFont(EFI_HANDLE handle)
{
    InstallProtocol(handle, EFI_HII_FONT_PROTOCOL::Guid, &Font);
}

} // namespace sim
