// The platform's pointer: position and buttons of the mouse or tablet within an area of the screen. The graphical
// setup does not start without it. Every member takes the interface first, except the per-round call, which takes
// the toolkit's pointer source.
#pragma once

#include "uefi/base.h"

struct POINTER_SERVICE_PROTOCOL {
    static constexpr EFI_GUID Guid = "C7A7030C-C3D8-45EE-BED9-5D9E76762953"_guid;

    using Self = POINTER_SERVICE_PROTOCOL*;

    uint64_t Revision;
    EFI_STATUS (*Refresh)(Self);
    EFI_STATUS (*SetArea)(Self, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height);
    EFI_STATUS (*Show)(Self); // brings the pointer back after a boot option returned
    EFI_STATUS (*Hide)(Self); // withdraws it before a boot option starts
    void* Reserved40;
    EFI_STATUS (*GetPosition)(Self, uint32_t* x, uint32_t* y, uint32_t* z);
    void* Reserved56;
    EFI_STATUS (*SetMode)(Self, uint32_t mode);
    // Bit 0 primary, bit 1 secondary, bit 2 third button; bits 3 and 4 a wheel step up and down since the last read.
    EFI_STATUS (*GetButtonCode)(Self, uint32_t* code);
    void* Reserved80;
    void* Reserved88;
    EFI_STATUS (*Stop)(Self);
    void* Reserved104;
    void* Reserved112;
    void* Reserved120;
    EFI_STATUS (*SetOption)(Self, uint32_t option);
    void* Reserved136;
    void* Reserved144;
    bool (*IsBusy)(Self);
    // Once per round of the toolkit's main loop, with the toolkit's pointer source.
    EFI_STATUS (*PollRound)(void* pointerSource);
};
static_assert(offsetof(POINTER_SERVICE_PROTOCOL, GetPosition) == 48 &&
              offsetof(POINTER_SERVICE_PROTOCOL, GetButtonCode) == 72 &&
              offsetof(POINTER_SERVICE_PROTOCOL, Stop) == 96 && offsetof(POINTER_SERVICE_PROTOCOL, SetOption) == 128 &&
              offsetof(POINTER_SERVICE_PROTOCOL, IsBusy) == 152 &&
              offsetof(POINTER_SERVICE_PROTOCOL, PollRound) == 160);

constexpr uint32_t POINTER_BUTTON_PRIMARY = 0x01;
constexpr uint32_t POINTER_BUTTON_SECONDARY = 0x02;
constexpr uint32_t POINTER_BUTTON_THIRD = 0x04;
constexpr uint32_t POINTER_WHEEL_UP = 0x08;
constexpr uint32_t POINTER_WHEEL_DOWN = 0x10;
constexpr EFI_GUID POINTER_SERVICE_PROTOCOL_GUID = "C7A7030C-C3D8-45EE-BED9-5D9E76762953"_guid;
