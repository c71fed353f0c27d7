// The platform's firmware update service: it checks, describes and writes one firmware image. The running
// firmware's update driver installs one; an image carries the driver that installs the service for itself, and the
// update utility starts that driver before it asks anything of the image.
#pragma once

#include "uefi/base.h"

#include <cstddef>

// Called again and again from inside Check and Flash while the service works.
using FW_UPDATE_PROGRESS = void (*)();

// The value the utility stores in the flag word before every check and every flash, and the last argument of both.
constexpr uint32_t FwUpdateStandardFlags = 0x40101;
constexpr uint64_t FwUpdateStandardMode = 16;

// The service's description of its image. A packed block whose fields are pointers at odd offsets; the bytes between
// them are the service's own.
struct [[gnu::packed]] FW_UPDATE_INFO {
    uint8_t Reserved1[25];
    const char* VersionPart1;
    const char* VersionPart2;
    uint8_t Reserved2[8];
    const char* ReleaseDate;
    uint8_t Reserved3[4];
    uint32_t* UpdateFlags;
    uint32_t* Remaining;
    const char* ModelName;
    const char* ErrorText;
};
static_assert(offsetof(FW_UPDATE_INFO, VersionPart1) == 25);
static_assert(offsetof(FW_UPDATE_INFO, VersionPart2) == 33);
static_assert(offsetof(FW_UPDATE_INFO, ReleaseDate) == 49);
static_assert(offsetof(FW_UPDATE_INFO, UpdateFlags) == 61);
static_assert(offsetof(FW_UPDATE_INFO, Remaining) == 69);
static_assert(offsetof(FW_UPDATE_INFO, ModelName) == 77);
static_assert(offsetof(FW_UPDATE_INFO, ErrorText) == 85);
static_assert(sizeof(FW_UPDATE_INFO) == 93);

struct FW_UPDATE_PROTOCOL {
    static constexpr EFI_GUID Guid = "87D4C966-0B3D-486B-8D53-E5D1C9D82E40"_guid;

    uint64_t Revision;
    FW_UPDATE_INFO* Info;
    // Both return 0 on success.
    uint32_t (*Flash)(const void* image, FW_UPDATE_PROGRESS progress, uint64_t mode);
    uint32_t (*Check)(const void* image, FW_UPDATE_PROGRESS progress, uint64_t mode);
};
static_assert(offsetof(FW_UPDATE_PROTOCOL, Flash) == 16);
static_assert(offsetof(FW_UPDATE_PROTOCOL, Check) == 24);
