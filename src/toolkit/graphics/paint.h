// How a shape or a glyph is drawn: colour or gradient, fill or stroke, blur, and for text the face and its size.
#pragma once

#include "toolkit/graphics/color.h"

#include <cstdint>

namespace gfx {

class Typeface;

enum class PaintStyle : uint8_t { Fill, Stroke };

// How a blurred mask is kept: all of it, or only what lies outside the shape.
enum class BlurStyle : uint8_t { Normal, Solid, Outer, Inner };

struct RadialGradient {
    float centerX = 0;
    float centerY = 0;
    float radius = 0;
    Color inner = 0;
    Color outer = 0;
};

struct Paint {
    Color color = 0xFF000000;
    PaintStyle style = PaintStyle::Fill;
    float strokeWidth = 0; // 0: a hairline of one pixel
    bool antiAlias = false;
    bool hasGradient = false;
    RadialGradient gradient;
    float blurRadius = 0; // 0: no blur
    BlurStyle blurStyle = BlurStyle::Normal;
    const Typeface* typeface = nullptr;
    float textSize = 12;

    void SetGradient(const RadialGradient& value)
    {
        gradient = value;
        hasGradient = true;
    }
};

} // namespace gfx
