// File systems, their files and the information records of both.
#pragma once

#include "uefi/base.h"

constexpr uint64_t EFI_FILE_MODE_READ = 0x01;
constexpr uint64_t EFI_FILE_MODE_WRITE = 0x02;
constexpr uint64_t EFI_FILE_MODE_CREATE = uint64_t{1} << 63;

constexpr uint64_t EFI_FILE_READ_ONLY = 0x01;
constexpr uint64_t EFI_FILE_HIDDEN = 0x02;
constexpr uint64_t EFI_FILE_SYSTEM = 0x04;
constexpr uint64_t EFI_FILE_DIRECTORY = 0x10;
constexpr uint64_t EFI_FILE_ARCHIVE = 0x20;

struct EFI_FILE_INFO {
    static constexpr EFI_GUID Guid = "09576E92-6D3F-11D2-8E39-00A0C969723B"_guid;

    uint64_t Size;
    uint64_t FileSize;
    uint64_t PhysicalSize;
    EFI_TIME CreateTime;
    EFI_TIME LastAccessTime;
    EFI_TIME ModificationTime;
    uint64_t Attribute;
    char16_t FileName[];
};

struct EFI_FILE_SYSTEM_INFO {
    static constexpr EFI_GUID Guid = "09576E93-6D3F-11D2-8E39-00A0C969723B"_guid;

    uint64_t Size;
    bool ReadOnly;
    uint64_t VolumeSize;
    uint64_t FreeSpace;
    uint32_t BlockSize;
    char16_t VolumeLabel[];
};

struct EFI_FILE_PROTOCOL {
    uint64_t Revision;
    EFI_STATUS(*Open)
    (EFI_FILE_PROTOCOL*, EFI_FILE_PROTOCOL** file, const char16_t* name, uint64_t mode, uint64_t attributes);
    EFI_STATUS (*Close)(EFI_FILE_PROTOCOL*);
    EFI_STATUS (*Delete)(EFI_FILE_PROTOCOL*);
    EFI_STATUS (*Read)(EFI_FILE_PROTOCOL*, size_t* size, void* buffer);
    EFI_STATUS (*Write)(EFI_FILE_PROTOCOL*, size_t* size, const void* buffer);
    EFI_STATUS (*GetPosition)(EFI_FILE_PROTOCOL*, uint64_t* position);
    EFI_STATUS (*SetPosition)(EFI_FILE_PROTOCOL*, uint64_t position);
    EFI_STATUS (*GetInfo)(EFI_FILE_PROTOCOL*, const EFI_GUID* type, size_t* size, void* buffer);
    EFI_STATUS (*SetInfo)(EFI_FILE_PROTOCOL*, const EFI_GUID* type, size_t size, const void* buffer);
    EFI_STATUS (*Flush)(EFI_FILE_PROTOCOL*);
};

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
    static constexpr EFI_GUID Guid = "964E5B22-6459-11D2-8E39-00A0C969723B"_guid;

    uint64_t Revision;
    EFI_STATUS (*OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*, EFI_FILE_PROTOCOL** root);
};
