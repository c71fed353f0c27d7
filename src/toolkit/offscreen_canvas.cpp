#include "toolkit/offscreen_canvas.h"

COffscreenCanvas* COffscreenCanvas::Create(int32_t width, int32_t height, bool opaque, gfx::Bitmap::Fill fill)
{
    auto* created = new COffscreenCanvas;
    if (!created)
        return nullptr;
    created->bitmap.SetOpaque(opaque);
    if (!created->bitmap.Allocate(width, height, fill) || !created->canvas.SetBitmap(created->bitmap)) {
        delete created;
        return nullptr;
    }
    return created;
}
