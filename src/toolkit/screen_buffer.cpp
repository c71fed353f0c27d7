#include "toolkit/screen_buffer.h"

#include <algorithm>

CScreenBuffer* CScreenBuffer::GetInstance()
{
    // Set up before the image runs, so that it is there even when the pool is full.
    static constinit CScreenBuffer instance;
    return &instance;
}

void CScreenBuffer::Capture()
{
    if (!graphicsOutput || !graphicsOutput->Mode || !graphicsOutput->Mode->Info)
        return;
    const uint32_t width = graphicsOutput->Mode->Info->HorizontalResolution;
    const uint32_t height = graphicsOutput->Mode->Info->VerticalResolution;
    FreePoolAndNull(saved);
    if (width == 0 || height == 0)
        return;
    saved = static_cast<uint32_t*>(AllocPoolBuffer(size_t(width) * height * 4));
    if (!saved)
        return;
    savedWidth = width;
    savedHeight = height;
    if (EFI_ERROR(graphicsOutput->Blt(graphicsOutput, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(saved),
                                      EfiBltVideoToBltBuffer, 0, 0, 0, 0, width, height, size_t(width) * 4)))
        FreePoolAndNull(saved);
}

void CScreenBuffer::Restore()
{
    if (saved && graphicsOutput)
        graphicsOutput->Blt(graphicsOutput, reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(saved),
                            EfiBltBufferToVideo, 0, 0, 0, 0, savedWidth, savedHeight, size_t(savedWidth) * 4);
}

void CScreenBuffer::BlitRectangles(uint32_t count, const gfx::Rect* rectangles, const uint32_t* pixels)
{
    if (!graphicsOutput || !pixels)
        return;
    auto* buffer = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(const_cast<uint32_t*>(pixels));
    for (uint32_t i = 0; i < count; ++i) {
        const gfx::Rect& r = rectangles[i];
        const int64_t left = std::max<int64_t>(0, int64_t(r.left));
        const int64_t top = std::max<int64_t>(0, int64_t(r.top));
        const int64_t width = std::min<int64_t>(int64_t(r.right - r.left), int64_t(screenWidth) - left);
        const int64_t height = std::min<int64_t>(int64_t(r.bottom - r.top), int64_t(screenHeight) - top);
        if (width <= 0 || height <= 0)
            continue;
        graphicsOutput->Blt(graphicsOutput, buffer, EfiBltBufferToVideo, size_t(left), size_t(top), size_t(left),
                            size_t(top), size_t(width), size_t(height), size_t(screenWidth) * 4);
    }
}
