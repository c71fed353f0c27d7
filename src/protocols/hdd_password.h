// The platform's interface to one drive with the ATA security feature set, and the protocols that announce drives.
#pragma once

#include "uefi/base.h"

constexpr size_t HddPasswordBytes = 33; // 32 characters and a NUL

struct HDD_PASSWORD_PROTOCOL {
    static constexpr EFI_GUID Guid = "F4F63529-281E-4040-A313-C1D6766384BE"_guid;

    enum SecurityBit : uint16_t {
        SecuritySupported = 0x1,
        SecurityEnabled = 0x2,
        SecurityLocked = 0x4,
        SecurityFrozen = 0x8,
        SecurityCountExpired = 0x10,
    };
    enum Kind : uint32_t { User = 0, Master = 1 };
    enum FlagBit : uint32_t { MasterPasswordUsable = 1u << 16, PasswordChangeAllowed = 1u << 17 };
    enum BusKind : uint32_t { BusOther = 0, BusWithPort = 1, BusNamedOnly = 2 };

    EFI_STATUS (*GetSecurityStatus)(HDD_PASSWORD_PROTOCOL* This, uint16_t* status);
    EFI_STATUS (*SetPassword)(HDD_PASSWORD_PROTOCOL* This, uint32_t kind, const uint8_t* password, size_t reserved);
    EFI_STATUS (*Unlock)(HDD_PASSWORD_PROTOCOL* This, uint32_t kind, const uint8_t* password);
    EFI_STATUS (*DisablePassword)(HDD_PASSWORD_PROTOCOL* This, uint32_t kind, const uint8_t* password);
    EFI_STATUS (*FreezeLock)(HDD_PASSWORD_PROTOCOL* This);
    void* Reserved5;
    EFI_STATUS (*GetPasswordFlags)(HDD_PASSWORD_PROTOCOL* This, uint32_t* flags);
    uint32_t busKind;
    uint32_t reserved;
    uint16_t* driveCount; // filled by the engine
    void* driveRecords;   // filled by the engine
    char modelNumber[40]; // from the drive's identify data, as ASCII
};
static_assert(offsetof(HDD_PASSWORD_PROTOCOL, busKind) == 56 && offsetof(HDD_PASSWORD_PROTOCOL, modelNumber) == 80);

// Tells the port of a drive on a bus of kind 1.
struct HDD_PORT_PROTOCOL {
    static constexpr EFI_GUID Guid = "D432A67F-14DC-484B-B3BB-3F0291849327"_guid;

    EFI_STATUS (*GetPortNumber)(HDD_PORT_PROTOCOL* This, uint16_t* port);
};

// Installed on each drive once its security state is known.
constexpr EFI_GUID DRIVE_SECURITY_PROTOCOL_GUID = "AD77AE29-4C20-4FDD-8504-8176619B676A"_guid;
