// Bilinear scaling of 32-bit pixels, in 8.8 fixed point.
#pragma once

#include "uefi/graphics_output.h"

// Fills every destination pixel from the four nearest source pixels; the fourth byte is not written. The last source
// column and row stand in for those beyond the edge.
void ScaleImageBilinear(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* source, uint32_t sourceWidth, uint32_t sourceHeight,
                        EFI_GRAPHICS_OUTPUT_BLT_PIXEL* destination, uint32_t destinationWidth,
                        uint32_t destinationHeight);
