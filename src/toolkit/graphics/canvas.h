// Drawing into a bitmap: a state stack of matrix and clip, shapes, bitmaps and glyphs.
#pragma once

#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/geometry.h"
#include "toolkit/graphics/paint.h"

#include <span>

struct _cairo;

namespace gfx {

// A 4 x 5 matrix over straight red, green, blue and alpha (0-255); the fifth column is added.
using ColorMatrix = float[20];

class Canvas {
public:
    Canvas() = default;
    explicit Canvas(Bitmap& bitmap) { SetBitmap(bitmap); }
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Draws into the bitmap from now on; false (and no device) when the bitmap has no pixels.
    bool SetBitmap(Bitmap& bitmap);
    bool HasDevice() const { return context != nullptr; }
    Bitmap* Target() const { return target; }

    void Save();
    void Restore();
    void ClipRect(const Rect& rect);
    void ClipPolygon(std::span<const Point> points);
    void Translate(float dx, float dy);
    void Scale(float sx, float sy);
    void Rotate(float degrees, float centerX, float centerY);

    // Every pixel inside the clip becomes the colour, without blending.
    void Clear(Color color);
    void DrawRect(const Rect& rect, const Paint& paint);
    void DrawRoundRect(const Rect& rect, float radiusX, float radiusY, const Paint& paint);
    void DrawLine(float x0, float y0, float x1, float y1, const Paint& paint);
    void DrawPolyline(std::span<const Point> points, const Paint& paint);

    // The source area of the bitmap stretched over the destination, with a constant alpha and an optional filter.
    void DrawBitmap(const Bitmap& bitmap, const PixelRect& source, const Rect& destination, uint8_t alpha = 255,
                    const float* colorMatrix = nullptr);
    void DrawBitmap(const Bitmap& bitmap, float x, float y, uint8_t alpha = 255);

    // One character with its pen at (x, baseline), in the paint's face, size and colour.
    void DrawGlyph(uint32_t character, float x, float baseline, const Paint& paint);

private:
    template <typename Path>
    void DrawShape(const Paint& paint, Path path);

    _cairo* context = nullptr;
    Bitmap* target = nullptr;
};

// Blurs a bitmap in place with a box of 21 x 21 pixels (radius 10), making it opaque. False when it lacks the
// memory, and the bitmap is then unchanged.
bool BoxBlur(Bitmap& bitmap, int32_t width, int32_t height);

} // namespace gfx
