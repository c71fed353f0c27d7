// Colours are straight 0xAARRGGBB wherever the toolkit keeps them; bitmaps hold them premultiplied.
#pragma once

#include <cstdint>

namespace gfx {

using Color = uint32_t;

constexpr uint8_t AlphaOf(Color color)
{
    return static_cast<uint8_t>(color >> 24);
}

constexpr uint8_t RedOf(Color color)
{
    return static_cast<uint8_t>(color >> 16);
}

constexpr uint8_t GreenOf(Color color)
{
    return static_cast<uint8_t>(color >> 8);
}

constexpr uint8_t BlueOf(Color color)
{
    return static_cast<uint8_t>(color);
}

constexpr Color MakeColor(uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue)
{
    return Color{alpha} << 24 | Color{red} << 16 | Color{green} << 8 | blue;
}

// The pixel that a bitmap stores for a colour, and back.
Color Premultiply(Color color);
Color Unpremultiply(uint32_t pixel);

} // namespace gfx
