// The drawing surface of one widget: a canvas over a 32-bit bitmap whose pixels it owns.
#pragma once

#include "common/pool.h"
#include "toolkit/graphics/canvas.h"

class COffscreenCanvas : public PoolObject {
public:
    // Null for a size of 0 or less, one too large, or no memory. A new canvas is fully transparent, unless its maker
    // fills every pixel itself.
    static COffscreenCanvas* Create(int32_t width, int32_t height, bool opaque = false,
                                    gfx::Bitmap::Fill fill = gfx::Bitmap::Fill::Zero);

    gfx::Canvas& Canvas() { return canvas; }
    gfx::Bitmap& Bitmap() { return bitmap; }
    uint32_t* Pixels() { return bitmap.Pixels(); }
    int32_t Width() const { return bitmap.Width(); }
    int32_t Height() const { return bitmap.Height(); }

private:
    gfx::Bitmap bitmap;
    gfx::Canvas canvas;
};
