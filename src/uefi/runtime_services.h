// The runtime services table.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID EFI_GLOBAL_VARIABLE = "8BE4DF61-93CA-11D2-AA0D-00E098032B8C"_guid;

constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 0x01;
constexpr uint32_t EFI_VARIABLE_BOOTSERVICE_ACCESS = 0x02;
constexpr uint32_t EFI_VARIABLE_RUNTIME_ACCESS = 0x04;
constexpr uint32_t EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS = 0x20;
constexpr uint32_t EFI_VARIABLE_APPEND_WRITE = 0x40;

enum EFI_RESET_TYPE : uint32_t { EfiResetCold, EfiResetWarm, EfiResetShutdown };

struct EFI_RUNTIME_SERVICES {
    EFI_TABLE_HEADER Hdr;
    EFI_STATUS (*GetTime)(EFI_TIME* time, void* capabilities);
    EFI_STATUS (*SetTime)(const EFI_TIME* time);
    EFI_STATUS (*GetWakeupTime)(bool* enabled, bool* pending, EFI_TIME* time);
    EFI_STATUS (*SetWakeupTime)(bool enable, const EFI_TIME* time);
    void* SetVirtualAddressMap;
    void* ConvertPointer;
    EFI_STATUS (*GetVariable)(const char16_t* name, const EFI_GUID*, uint32_t* attributes, size_t* size, void* data);
    EFI_STATUS (*GetNextVariableName)(size_t* nameSize, char16_t* name, EFI_GUID*);
    EFI_STATUS(*SetVariable)
    (const char16_t* name, const EFI_GUID*, uint32_t attributes, size_t size, const void* data);
    void* GetNextHighMonotonicCount;
    void (*ResetSystem)(EFI_RESET_TYPE, EFI_STATUS, size_t dataSize, const void* data);
    void* UpdateCapsule;
    void* QueryCapsuleCapabilities;
    EFI_STATUS (*QueryVariableInfo)(uint32_t attributes, uint64_t* storage, uint64_t* remaining, uint64_t* largest);
};
static_assert(sizeof(EFI_RUNTIME_SERVICES) == 136);
