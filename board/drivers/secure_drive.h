// A drive with the ATA security feature set, as a SATA port of the board would show one. Its passwords are kept as
// digests in a variable of the board, as a real drive keeps them on its own media: with no user password stored
// the drive is open, with one it is locked at every power-on until it is given again.
#pragma once

#include "uefi/base.h"

#include <cstdint>

namespace board {

constexpr EFI_GUID SecureDriveVendor = "2F6C0B1E-7A4D-4E58-9C3B-81D5E6A2F407"_guid;

// "SecureDrive": what the drive keeps of its passwords, the digests of the 33 bytes that set them.
struct SECURE_DRIVE_STATE {
    enum Flag : uint8_t { UserSet = 0x01, MasterSet = 0x02 };

    uint8_t flags;
    uint8_t userDigest[32];
    uint8_t masterDigest[32];
};
static_assert(sizeof(SECURE_DRIVE_STATE) == 65);

// The drive, its port and its arrival, on one handle below the SATA controller; only where "SecureDrive" exists.
EFI_STATUS InstallSecureDrive();

} // namespace board
