// The graphics output: a frame buffer, and a record of what was sent to it.
#pragma once

#include "uefi/graphics_output.h"

#include <vector>

namespace sim {

struct Resolution {
    uint32_t width;
    uint32_t height;
};

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels; // by rows, as the driver wrote them

    // As opaque 0xAARRGGBB.
    uint32_t At(size_t x, size_t y) const { return pixels.at(y * width + x) | 0xFF000000; }
};

// A Blt that changed the screen.
struct BltRecord {
    size_t x;
    size_t y;
    size_t width;
    size_t height;
};

void InstallDisplay();

EFI_GRAPHICS_OUTPUT_PROTOCOL& GraphicsOutput();
EFI_HANDLE DisplayHandle();

// Replaces the mode list, and selects its first mode.
void SetDisplayModes(std::vector<Resolution> modes);

const Picture& Screen();
std::vector<BltRecord>& Blts();

} // namespace sim
