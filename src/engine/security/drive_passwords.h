// Drives with the ATA security feature set: the list of them, the unlock prompts at POST, the services of the setup
// page that shows a drive's security state and changes its passwords, and the freeze before an operating system
// starts.
#pragma once

#include "common/text.h"
#include "uefi/hii.h"

#include <cstdint>

struct HDD_PASSWORD_PROTOCOL;

struct HDD_DRIVE_RECORD {
    HDD_PASSWORD_PROTOCOL* interface;
    EFI_HII_HANDLE hiiHandle;
    EFI_STRING_ID modelId;
    EFI_STRING_ID nameId;
    uint8_t locked;
    uint8_t unlockedWithMaster;
    uint8_t prompted;
    uint8_t lastPassword[33]; // the password that unlocked the drive, until the freeze wipes it
    EFI_HANDLE controller;
};
static_assert(sizeof(HDD_DRIVE_RECORD) == 64 && offsetof(HDD_DRIVE_RECORD, controller) == 56);

// "IDESecDev": the state of the drive that the setup page shows.
struct HDD_SECURITY_STATUS {
    uint16_t driveCount;
    uint16_t supported;
    uint16_t enabled;
    uint16_t locked;
    uint16_t frozen;
    uint16_t changeAllowed;     // password flag bit 17
    uint16_t masterUsable;      // password flag bit 16
    uint16_t changeBlocked;     // locked, unlocked with the master password, or bit 17 clear
    uint16_t boardMasterUsable; // the bit-16 field, when the board asks for it
    uint8_t reserved[128];
};
static_assert(sizeof(HDD_SECURITY_STATUS) == 146);

uint8_t StartDrivePasswordUnlock();
uint16_t EnumerateHddDrives();
HDD_DRIVE_RECORD* GetHddDrive(size_t index);
EFI_STRING_ID AddStringToOwnPackage(WideView text);
EFI_STRING_ID AddStringPerLanguage(EFI_HII_HANDLE packages, WideView text);

// 1 when the drive took the change.
uint8_t SetHddPassword(size_t index, const char16_t* text, bool user);
EFI_STATUS UnlockHddDrive(const char16_t* text, HDD_DRIVE_RECORD& record, bool user);
void GetHddSecurityStatus(HDD_SECURITY_STATUS& status, size_t index);
// The drive that the setup page showed last.
size_t ShownHddDriveIndex();
EFI_STRING_ID UpdateIdeSecDevVariable(size_t index);
void UnlockDriveAtPost(const char16_t* title, HDD_DRIVE_RECORD& record);
void RunDriveUnlockPrompts();
EFI_STATUS FreezeHddSecurity();

// Forgets every drive; for a driver that stops.
void FreeHddDrives();
