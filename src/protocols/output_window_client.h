// A driver that draws into a floating window of the graphical setup, through the graphics output and the pointer
// that the setup hands it. Every member takes the interface first.
#pragma once

#include "protocols/pointer_service.h"
#include "uefi/graphics_output.h"

struct OUTPUT_WINDOW_CLIENT_PROTOCOL {
    static constexpr EFI_GUID Guid = "96FD60F3-0BC8-4A11-84F1-2EB1CB5BA5A3"_guid;

    using Self = OUTPUT_WINDOW_CLIENT_PROTOCOL*;

    EFI_STATUS (*Start)(Self);
    void* Reserved8;
    void* Reserved16;
    EFI_STATUS (*Show)(Self);
    EFI_STATUS (*Hide)(Self);
    void* Reserved40;
    void* Reserved48;
    EFI_STATUS (*SetInputMode)(Self, uint32_t mode); // 0 off, 1 decimal, 3 hexadecimal, text and password
    EFI_STATUS (*GetSize)(Self, uint32_t* width, uint32_t* height);
    EFI_STATUS (*SetPosition)(Self, uint32_t reserved, uint32_t top, uint32_t left);
    EFI_STATUS (*GetPosition)(Self, uint32_t reserved, uint32_t* top, uint32_t* left);
    EFI_STATUS (*SetPointer)(Self, POINTER_SERVICE_PROTOCOL* pointer);
    uint8_t Shown;
    uint8_t Padding[7];
    EFI_STATUS (*Close)(Self);
    EFI_STATUS (*SetGraphicsOutput)(Self, EFI_GRAPHICS_OUTPUT_PROTOCOL* output, uint8_t enable);
    void* Reserved120;
    // Fills the buffer that the argument points at with the window's width x height pixels.
    EFI_STATUS (*CopyPixels)(Self, uint32_t** buffer);
};
static_assert(offsetof(OUTPUT_WINDOW_CLIENT_PROTOCOL, SetInputMode) == 56 &&
              offsetof(OUTPUT_WINDOW_CLIENT_PROTOCOL, SetPointer) == 88 &&
              offsetof(OUTPUT_WINDOW_CLIENT_PROTOCOL, Shown) == 96 &&
              offsetof(OUTPUT_WINDOW_CLIENT_PROTOCOL, SetGraphicsOutput) == 112 &&
              offsetof(OUTPUT_WINDOW_CLIENT_PROTOCOL, CopyPixels) == 128);
