// Pictures of a package list. The program only checks that the protocol is there.
#pragma once

#include "uefi/hii.h"

struct EFI_HII_IMAGE_PROTOCOL {
    static constexpr EFI_GUID Guid = "31A6406A-6BDF-4E46-B2A2-EBAA89C40920"_guid;

    void* NewImage;
    void* GetImage;
    void* SetImage;
    void* DrawImage;
    void* DrawImageId;
};
