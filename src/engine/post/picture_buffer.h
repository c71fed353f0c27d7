// The pixel buffer that the picture decoders fill: 32-bit pixels, blue, green, red and a byte they do not write, by
// rows from the top, as Graphics Output Blt takes them.
#pragma once

#include "common/pool.h"
#include "uefi/graphics_output.h"

// A caller either hands in a buffer of `size` bytes, or null, and the decoder allocates one and reports its size.
// A caller's buffer that is too small gives EFI_BUFFER_TOO_SMALL with the size needed.
struct PictureBuffer {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels = nullptr;
    size_t size = 0;
};

// A decoded picture that owns its pixels.
struct DecodedPicture {
    Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The largest picture that the decoders take: width x height stays below 2^30 pixels.
constexpr uint64_t PictureMaxPixels = uint64_t{1} << 30;

// Makes the buffer ready for `needed` bytes. `allocated` tells whether the decoder now owns it.
inline EFI_STATUS ProvidePictureBuffer(PictureBuffer& buffer, uint64_t needed, bool& allocated)
{
    allocated = false;
    if (buffer.pixels) {
        if (buffer.size < needed) {
            buffer.size = static_cast<size_t>(needed);
            return EFI_BUFFER_TOO_SMALL;
        }
        return EFI_SUCCESS;
    }
    buffer.pixels = static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(AllocZeroedPool(static_cast<size_t>(needed)));
    if (!buffer.pixels)
        return EFI_OUT_OF_RESOURCES;
    buffer.size = static_cast<size_t>(needed);
    allocated = true;
    return EFI_SUCCESS;
}

// Frees a buffer that the decoder allocated, when it fails after all.
inline EFI_STATUS DropPictureBuffer(PictureBuffer& buffer, bool allocated, EFI_STATUS status)
{
    if (allocated) {
        FreePoolAndNull(buffer.pixels);
        buffer.size = 0;
    }
    return status;
}
