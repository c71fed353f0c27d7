// A platform driver's own boot picture, shown for the boot-flow request that asks for it.
#pragma once

#include "uefi/base.h"

struct EXTERNAL_LOGO_PROTOCOL {
    static constexpr EFI_GUID Guid = "8FE545E5-DCA9-4D52-BFCD-8F13E717015F"_guid;

    // Called once the picture is on the screen.
    EFI_STATUS (*PictureShown)(EXTERNAL_LOGO_PROTOCOL*);
    // Where the picture goes, and the picture as a BMP file that the protocol keeps.
    EFI_STATUS (*GetPicture)(EXTERNAL_LOGO_PROTOCOL*, uint64_t* x, uint64_t* y, const void** image, size_t* size);
};
