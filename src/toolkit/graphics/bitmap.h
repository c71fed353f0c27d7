// A 32-bit picture in memory: premultiplied alpha, red, green and blue, blue first in memory, as Graphics Output
// takes its pixels. It owns its pixels or lies over memory that someone else owns.
#pragma once

#include "common/pool.h"
#include "toolkit/graphics/color.h"

#include <algorithm>
#include <cstdint>

struct _cairo_surface;

namespace gfx {

class Bitmap : public PoolObject {
public:
    Bitmap() = default;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    ~Bitmap();

    // Own pixels, zero-filled unless the caller fills every one of them itself. False for a size of 0 or less, one
    // too large to address, or no memory.
    enum class Fill : uint8_t { Zero, Caller };
    [[nodiscard]] bool Allocate(int32_t width, int32_t height, Fill fill = Fill::Zero);
    // Pixels that stay the caller's; `rowBytes` is at least width x 4.
    [[nodiscard]] bool Wrap(uint32_t* pixels, int32_t width, int32_t height, int32_t rowBytes);
    void Reset();
    void Swap(Bitmap& other);

    bool HasPixels() const { return pixels != nullptr; }
    uint32_t* Pixels() { return pixels; }
    const uint32_t* Pixels() const { return pixels; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    int32_t RowBytes() const { return rowBytes; }
    uint32_t* Row(int32_t y) { return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(pixels) + y * rowBytes); }
    const uint32_t* Row(int32_t y) const
    {
        return reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * rowBytes);
    }

    // Opaque pictures are drawn without blending; their alpha is taken as 255.
    bool IsOpaque() const { return opaque; }
    void SetOpaque(bool value);

    // Every pixel becomes the colour.
    void Erase(Color color);
    // After the pixels were written directly rather than drawn.
    void MarkChanged();
    // The straight colour at a pixel; 0 outside.
    Color At(int32_t x, int32_t y) const;

    // For the drawing code only.
    _cairo_surface* Surface() const;

private:
    bool MakeSurface();

    uint32_t* pixels = nullptr;
    bool ownsPixels = false;
    size_t pixelBytes = 0; // of the block that owned pixels lie in

    bool opaque = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    _cairo_surface* surface = nullptr;
};

} // namespace gfx
