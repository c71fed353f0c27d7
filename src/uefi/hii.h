// Handles, ids and package headers of the Human Interface Infrastructure.
#pragma once

#include "uefi/base.h"

using EFI_HII_HANDLE = void*;
using EFI_STRING_ID = uint16_t;
using EFI_QUESTION_ID = uint16_t;
using EFI_FORM_ID = uint16_t;

constexpr EFI_GUID EFI_HII_PACKAGE_LIST_PROTOCOL_GUID = "6A1EE763-D47A-43B4-AABE-EF1DE2AB56FC"_guid;
constexpr EFI_GUID EFI_HII_PLATFORM_SETUP_FORMSET_GUID = "93039971-8545-4B04-B45E-32EB8326040E"_guid;
constexpr EFI_GUID EFI_HII_DRIVER_HEALTH_FORMSET_GUID = "F22FC20C-8CF4-45EB-8E06-AD4E50B95DD3"_guid;

enum : uint8_t {
    EFI_HII_PACKAGE_TYPE_ALL = 0x00,
    EFI_HII_PACKAGE_FORMS = 0x02,
    EFI_HII_PACKAGE_STRINGS = 0x04,
    EFI_HII_PACKAGE_IMAGES = 0x06,
    EFI_HII_PACKAGE_SIMPLE_FONTS = 0x07,
    EFI_HII_PACKAGE_DEVICE_PATH = 0x08,
    EFI_HII_PACKAGE_END = 0xDF,
};

struct [[gnu::packed]] EFI_HII_PACKAGE_HEADER {
    uint32_t Length : 24;
    uint32_t Type : 8;
};
static_assert(sizeof(EFI_HII_PACKAGE_HEADER) == 4);

struct [[gnu::packed]] EFI_HII_PACKAGE_LIST_HEADER {
    EFI_GUID PackageListGuid;
    uint32_t PackageLength;
};
