// The display behind the compositor: copies dirty areas of the screen bitmap to Graphics Output, and saves and
// restores the whole screen around the graphical setup.
#pragma once

#include "common/pool.h"
#include "toolkit/graphics/geometry.h"
#include "uefi/graphics_output.h"

class CScreenBuffer : public PoolObject {
public:
    static CScreenBuffer* GetInstance();

    EFI_GRAPHICS_OUTPUT_PROTOCOL* graphicsOutput = nullptr;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;

    void Capture();
    void Restore();
    bool HasSavedScreen() const { return saved != nullptr; }
    // Each non-empty rectangle, in whole pixels and inside the screen, from a full-screen buffer.
    void BlitRectangles(uint32_t count, const gfx::Rect* rectangles, const uint32_t* pixels);

private:
    uint32_t* saved = nullptr;
    uint32_t savedWidth = 0;
    uint32_t savedHeight = 0;
};
