// The frosted-glass blur: two passes of a running 21-pixel box, with division by a table.
#include "toolkit/graphics/canvas.h"

#include "common/vector.h"

namespace gfx {

bool BoxBlur(Bitmap& bitmap, int32_t width, int32_t height)
{
    constexpr int32_t radius = 10;
    constexpr int32_t window = 2 * radius + 1;
    width = std::min(width, bitmap.Width());
    height = std::min(height, bitmap.Height());
    if (!bitmap.HasPixels() || width <= 0 || height <= 0)
        return false;
    const size_t area = size_t(width) * size_t(height);
    Vector<int32_t> red, green, blue, first, last, divide;
    if (!red.Resize(area) || !green.Resize(area) || !blue.Resize(area) ||
        !first.Resize(size_t(std::max(width, height))) || !last.Resize(size_t(std::max(width, height))) ||
        !divide.Resize(256 * window))
        return false;
    for (int32_t i = 0; i < 256 * window; ++i)
        divide[size_t(i)] = i / window;
    bitmap.MarkChanged();
    const auto clampTo = [](int32_t value, int32_t limit) { return std::clamp(value, 0, limit - 1); };

    for (int32_t x = 0; x < width; ++x) {
        first[size_t(x)] = clampTo(x - radius, width);
        last[size_t(x)] = clampTo(x + radius + 1, width);
    }
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = bitmap.Row(y);
        int32_t r = 0, g = 0, b = 0;
        for (int32_t i = -radius; i <= radius; ++i) {
            const uint32_t pixel = row[clampTo(i, width)];
            r += RedOf(pixel), g += GreenOf(pixel), b += BlueOf(pixel);
        }
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = size_t(y) * size_t(width) + size_t(x);
            red[at] = divide[size_t(r)], green[at] = divide[size_t(g)], blue[at] = divide[size_t(b)];
            const uint32_t in = row[last[size_t(x)]];
            const uint32_t out = row[first[size_t(x)]];
            r += RedOf(in) - RedOf(out), g += GreenOf(in) - GreenOf(out), b += BlueOf(in) - BlueOf(out);
        }
    }

    // Rows are clamped at both ends, so that a bitmap lower than the window reads only its own rows.
    for (int32_t y = 0; y < height; ++y) {
        first[size_t(y)] = clampTo(y - radius, height) * width;
        last[size_t(y)] = clampTo(y + radius + 1, height) * width;
    }
    for (int32_t x = 0; x < width; ++x) {
        int32_t r = 0, g = 0, b = 0;
        for (int32_t i = -radius; i <= radius; ++i) {
            const size_t at = size_t(clampTo(i, height)) * size_t(width) + size_t(x);
            r += red[at], g += green[at], b += blue[at];
        }
        for (int32_t y = 0; y < height; ++y) {
            bitmap.Row(y)[x] = 0xFF000000 | uint32_t(divide[size_t(r)]) << 16 | uint32_t(divide[size_t(g)]) << 8 |
                               uint32_t(divide[size_t(b)]);
            const size_t in = size_t(last[size_t(y)]) + size_t(x);
            const size_t out = size_t(first[size_t(y)]) + size_t(x);
            r += red[in] - red[out], g += green[in] - green[out], b += blue[in] - blue[out];
        }
    }
    bitmap.MarkChanged();
    return true;
}

} // namespace gfx
