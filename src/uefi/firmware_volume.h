// Files and sections of a firmware volume.
#pragma once

#include "uefi/base.h"

enum : uint8_t {
    EFI_FV_FILETYPE_ALL = 0x00,
    EFI_FV_FILETYPE_RAW = 0x01,
    EFI_FV_FILETYPE_FREEFORM = 0x02,
    EFI_FV_FILETYPE_DRIVER = 0x07,
    EFI_FV_FILETYPE_APPLICATION = 0x09,
    EFI_FV_FILETYPE_FIRMWARE_VOLUME_IMAGE = 0x0B,
    EFI_FV_FILETYPE_FFS_PAD = 0xF0,
};

enum : uint8_t {
    EFI_SECTION_COMPRESSION = 0x01,
    EFI_SECTION_GUID_DEFINED = 0x02,
    EFI_SECTION_PE32 = 0x10,
    EFI_SECTION_DXE_DEPEX = 0x13,
    EFI_SECTION_USER_INTERFACE = 0x15,
    EFI_SECTION_FIRMWARE_VOLUME_IMAGE = 0x17,
    EFI_SECTION_FREEFORM_SUBTYPE_GUID = 0x18,
    EFI_SECTION_RAW = 0x19,
};

struct EFI_FIRMWARE_VOLUME2_PROTOCOL {
    static constexpr EFI_GUID Guid = "220E73B6-6BDB-4413-8405-B974B108619A"_guid;

    void* GetVolumeAttributes;
    void* SetVolumeAttributes;
    EFI_STATUS(*ReadFile)
    (const EFI_FIRMWARE_VOLUME2_PROTOCOL*, const EFI_GUID* name, void** buffer, size_t* size, uint8_t* type,
     uint32_t* attributes, uint32_t* authentication);
    EFI_STATUS(*ReadSection)
    (const EFI_FIRMWARE_VOLUME2_PROTOCOL*, const EFI_GUID* name, uint8_t sectionType, size_t instance, void** buffer,
     size_t* size, uint32_t* authentication);
    void* WriteFile;
    EFI_STATUS(*GetNextFile)
    (const EFI_FIRMWARE_VOLUME2_PROTOCOL*, void* key, uint8_t* type, EFI_GUID* name, uint32_t* attributes,
     size_t* size);
    uint32_t KeySize;
    EFI_HANDLE ParentHandle;
    void* GetInfo;
    void* SetInfo;
};
