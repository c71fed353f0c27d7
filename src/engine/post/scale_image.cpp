#include "engine/post/scale_image.h"

#include <algorithm>

void ScaleImageBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* source, uint32_t sourceWidth, uint32_t sourceHeight,
                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL* destination, uint32_t destinationWidth,
                        uint32_t destinationHeight)
{
    if (destinationWidth == 0 || destinationHeight == 0 || sourceWidth == 0 || sourceHeight == 0)
        return;
    const uint64_t stepX = uint64_t{sourceWidth} * 256 / destinationWidth;
    const uint64_t stepY = uint64_t{sourceHeight} * 256 / destinationHeight;
    const auto at = [&](uint64_t x, uint64_t y) -> const EFI_GRAPHICS_OUTPUT_BLT_PIXEL& {
        return source[std::min<uint64_t>(y, sourceHeight - 1) * sourceWidth + std::min<uint64_t>(x, sourceWidth - 1)];
    };
    for (uint32_t dy = 0; dy < destinationHeight; ++dy) {
        const uint64_t fy = dy * stepY;
        const uint64_t y = fy >> 8;
        const uint64_t wy = fy & 0xFF;
        for (uint32_t dx = 0; dx < destinationWidth; ++dx) {
            const uint64_t fx = dx * stepX;
            const uint64_t x = fx >> 8;
            const uint64_t wx = fx & 0xFF;
            const auto& a = at(x, y);
            const auto& b = at(x + 1, y);
            const auto& c = at(x, y + 1);
            const auto& d = at(x + 1, y + 1);
            const auto mix = [&](uint8_t EFI_GRAPHICS_OUTPUT_BLT_PIXEL::*channel) {
                const uint64_t top = a.*channel * (256 - wx) + b.*channel * wx;
                const uint64_t bottom = c.*channel * (256 - wx) + d.*channel * wx;
                return static_cast<uint8_t>((top * (256 - wy) + bottom * wy) >> 16);
            };
            EFI_GRAPHICS_OUTPUT_BLT_PIXEL& out = destination[size_t{dy} * destinationWidth + dx];
            out.Blue = mix(&EFI_GRAPHICS_OUTPUT_BLT_PIXEL::Blue);
            out.Green = mix(&EFI_GRAPHICS_OUTPUT_BLT_PIXEL::Green);
            out.Red = mix(&EFI_GRAPHICS_OUTPUT_BLT_PIXEL::Red);
        }
    }
}
