// Inside the drawing layer: coverage masks for blurred shapes and glyphs, and the colour-matrix filter.
#pragma once

#include "common/vector.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/geometry.h"
#include "toolkit/graphics/paint.h"
#include "toolkit/graphics/typeface.h"

namespace gfx {

// Pixels a blur of that radius spreads beyond a shape.
int32_t BlurMargin(float radius);

// An 8-bit mask placed at (X, Y) in the coordinates it is drawn in.
class CoverageMask {
public:
    CoverageMask() = default;
    ~CoverageMask();
    CoverageMask(const CoverageMask&) = delete;
    CoverageMask& operator=(const CoverageMask&) = delete;

    bool Allocate(int32_t x, int32_t y, int32_t width, int32_t height);
    // A copy of a glyph's coverage with room for a blur around it.
    bool Wrap(const GlyphImage& glyph, int32_t x, int32_t y, int32_t margin);
    // Keeps the blurred coverage as the style says; skipped when it lacks the memory.
    void Blur(float radius, BlurStyle style);

    int32_t X() const { return x; }
    int32_t Y() const { return y; }
    _cairo_surface* Surface() const { return surface; }

private:
    Bytes coverage;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    _cairo_surface* surface = nullptr;
};

// The source area through the matrix into a new bitmap of its size.
bool ApplyColorMatrix(const Bitmap& bitmap, const PixelRect& source, const float* matrix, Bitmap& result);

} // namespace gfx
