// Pictures of an image package by id: single images, and numbered frames of an image set. The data stays the
// protocol's.
#pragma once

#include "uefi/base.h"

struct IMAGE_RESOURCE_PROTOCOL {
    static constexpr EFI_GUID Guid = "DE97C321-8C29-4AA7-8543-18F4C3949A18"_guid;

    using Self = IMAGE_RESOURCE_PROTOCOL*;

    uint64_t Revision;
    void* Reserved[15];
    // Makes the package's images available.
    EFI_STATUS (*OpenPackage)(Self, const EFI_GUID* package);
    EFI_STATUS (*GetImage)(Self, const EFI_GUID* package, uint16_t imageId, const void** data, size_t* size);
    // Ends what OpenPackage began; the package's data may go.
    EFI_STATUS (*ClosePackage)(Self, const EFI_GUID* package);
    // Frame `index` of the set of `frameCount` frames that `imageId` belongs to.
    EFI_STATUS(*GetImageFrame)
    (Self, const EFI_GUID* package, uint16_t imageId, uint32_t frameCount, uint32_t index, const void** data,
     size_t* size);
};
static_assert(offsetof(IMAGE_RESOURCE_PROTOCOL, OpenPackage) == 128 &&
              offsetof(IMAGE_RESOURCE_PROTOCOL, GetImage) == 136 &&
              offsetof(IMAGE_RESOURCE_PROTOCOL, ClosePackage) == 144 &&
              offsetof(IMAGE_RESOURCE_PROTOCOL, GetImageFrame) == 152);
