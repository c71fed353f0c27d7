// The boot graphics resource table: the logo as the operating system finds it, a 24-bit BMP of the area that the
// logos cover, and whether it is still on the screen.
#pragma once

#include "common/pool.h"
#include "uefi/base.h"

struct [[gnu::packed]] BOOT_LOGO_TABLE {
    char Signature[4];
    uint32_t Length;
    uint8_t Revision;
    uint8_t Checksum;
    char OemId[6];
    char OemTableId[8];
    uint32_t OemRevision;
    char CreatorId[4];
    uint32_t CreatorRevision;
    uint16_t Version;
    uint8_t Status;    // bit 0: displayed
    uint8_t ImageType; // 0: BMP
    uint64_t ImageAddress;
    uint32_t ImageOffsetX;
    uint32_t ImageOffsetY;
};
static_assert(sizeof(BOOT_LOGO_TABLE) == 56);

struct BOOT_LOGO_STATE {
    Owned<BOOT_LOGO_TABLE> table; // as installed
    size_t key = 0;
    Owned<uint8_t> image; // the BMP that the table names
};

extern BOOT_LOGO_STATE BootLogo;

// The platform's ids in the table; build constants.
constexpr char BootLogoOemId[] = "VELK";
constexpr char BootLogoOemTableId[] = "VELKLOGO";

Owned<BOOT_LOGO_TABLE> BuildBootLogoTable(uint64_t imageAddress, uint32_t x, uint32_t y, bool shown);

// Installs a table for the BMP, which it then owns; a failed install keeps the table before.
EFI_STATUS PublishBootLogoTable(Owned<uint8_t> image, uint32_t x, uint32_t y, bool shown);

// The logo has been drawn over: the table says so from now on.
void ClearBootLogoStatus();

// Takes the table away and frees it with its BMP.
void RemoveBootLogoTable();

uint8_t BootLogoChecksum(const BOOT_LOGO_TABLE& table);
