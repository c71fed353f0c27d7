#include "board/platform/staged_boot.h"

#include "common/debug.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/variables.h"
#include "uefi/simple_file_system.h"

#include <cstring>

namespace board {
namespace {

// The POST flow's request variable, and the request that opens the update utility.
constexpr EFI_GUID BootFlowVendor = "EF152FB4-7B2F-427D-BDB4-7E0A05826E64"_guid;
constexpr uint32_t UpdateUtilityFlow = 0xA002;

// More than any list the early phase leaves; a longer walk is a list gone wrong.
constexpr size_t LargestHobList = 1 << 20;
constexpr size_t LargestCapsule = 32 << 20;

size_t HobListLength(const EFI_HOB_HANDOFF_INFO_TABLE* hobs)
{
    const auto* start = reinterpret_cast<const uint8_t*>(hobs);
    size_t length = 0;
    while (length <= LargestHobList - sizeof(EFI_HOB_GENERIC_HEADER)) {
        EFI_HOB_GENERIC_HEADER header;
        std::memcpy(&header, start + length, sizeof(header));
        if (header.HobType == EFI_HOB_TYPE_END_OF_HOB_LIST)
            return length;
        if (header.HobLength < sizeof(header) || header.HobLength % 8 != 0)
            return 0;
        length += header.HobLength;
    }
    return 0;
}

Bytes ReadWhole(EFI_FILE_PROTOCOL* file, uint64_t size)
{
    Bytes data;
    if (size == 0 || size > LargestCapsule || !data.Resize(static_cast<size_t>(size)))
        return {};
    size_t read = data.size();
    if (EFI_ERROR(file->Read(file, &read, data.data())) || read != data.size())
        return {};
    return data;
}

// The first file of the capsule folder of one volume.
Bytes ReadStagedCapsule(EFI_HANDLE volume)
{
    auto* fileSystem = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(volume);
    EFI_FILE_PROTOCOL* root = nullptr;
    if (!fileSystem || EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root)))
        return {};
    Bytes capsule;
    EFI_FILE_PROTOCOL* folder = nullptr;
    if (!EFI_ERROR(root->Open(root, &folder, StagedCapsuleFolder, EFI_FILE_MODE_READ, 0))) {
        alignas(8) uint8_t entry[sizeof(EFI_FILE_INFO) + 512];
        for (;;) {
            size_t size = sizeof(entry);
            if (EFI_ERROR(folder->Read(folder, &size, entry)) || size < sizeof(EFI_FILE_INFO))
                break;
            const auto* info = reinterpret_cast<const EFI_FILE_INFO*>(entry);
            if (info->Attribute & EFI_FILE_DIRECTORY)
                continue;
            // The name ends within the entry that the folder filled.
            const size_t nameRoom = (size - offsetof(EFI_FILE_INFO, FileName)) / sizeof(char16_t);
            if (nameRoom == 0 || info->FileName[nameRoom - 1] != u'\0')
                break;
            EFI_FILE_PROTOCOL* file = nullptr;
            if (!EFI_ERROR(folder->Open(folder, &file, info->FileName, EFI_FILE_MODE_READ, 0))) {
                capsule = ReadWhole(file, info->FileSize);
                file->Close(file);
            }
            PrintDebugMessage("Board: staged capsule %s, %d bytes\n", info->FileName,
                              static_cast<uint32_t>(capsule.size()));
            break;
        }
        folder->Close(folder);
    }
    root->Close(root);
    return capsule;
}

} // namespace

EFI_BOOT_MODE TakeStagedBootMode()
{
    uint32_t mode = 0;
    if (!ReadVariableExactly(u"StagedBootMode", StagedBootVendor, WritableBytesOf(mode)))
        return BOOT_WITH_FULL_CONFIGURATION;
    // Once only: the boot after this one is an ordinary one again, whatever this one does.
    DeleteVariable(u"StagedBootMode", StagedBootVendor);
    if (mode != BOOT_ON_FLASH_UPDATE && mode != BOOT_IN_RECOVERY_MODE)
        return BOOT_WITH_FULL_CONFIGURATION;
    return static_cast<EFI_BOOT_MODE>(mode);
}

EFI_HOB_HANDOFF_INFO_TABLE* StageHobList(const EFI_HOB_HANDOFF_INFO_TABLE* hobs, EFI_BOOT_MODE mode, ByteSpan capsule)
{
    const size_t length = hobs ? HobListLength(hobs) : 0;
    if (length < sizeof(EFI_HOB_HANDOFF_INFO_TABLE) || hobs->Header.HobType != EFI_HOB_TYPE_HANDOFF)
        return nullptr;
    const size_t extra = capsule.empty() ? 0 : sizeof(EFI_HOB_UEFI_CAPSULE);
    auto* copy = static_cast<uint8_t*>(AllocPoolBuffer(length + extra + sizeof(EFI_HOB_GENERIC_HEADER)));
    if (!copy)
        return nullptr;
    std::memcpy(copy, hobs, length);
    if (!capsule.empty()) {
        EFI_HOB_UEFI_CAPSULE hob{};
        hob.Header = {EFI_HOB_TYPE_UEFI_CAPSULE, sizeof(EFI_HOB_UEFI_CAPSULE), 0};
        hob.BaseAddress = reinterpret_cast<uintptr_t>(capsule.data());
        hob.Length = capsule.size();
        std::memcpy(copy + length, &hob, sizeof(hob));
    }
    const EFI_HOB_GENERIC_HEADER end{EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER), 0};
    std::memcpy(copy + length + extra, &end, sizeof(end));
    auto* handOff = reinterpret_cast<EFI_HOB_HANDOFF_INFO_TABLE*>(copy);
    handOff->BootMode = mode;
    handOff->EndOfHobList = reinterpret_cast<uintptr_t>(copy + length + extra);
    return handOff;
}

void EnterStagedBoot()
{
    const EFI_BOOT_MODE mode = TakeStagedBootMode();
    if (mode == BOOT_WITH_FULL_CONFIGURATION)
        return;
    // At a flash-update boot the capsule lies where the early phase would have left it: in memory, for the boot.
    Bytes capsule;
    if (mode == BOOT_ON_FLASH_UPDATE) {
        for (const EFI_HANDLE volume : LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid)) {
            capsule = ReadStagedCapsule(volume);
            if (!capsule.empty())
                break;
        }
    }
    const auto* hobs = static_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(FindConfigurationTable(EFI_HOB_LIST_GUID));
    EFI_HOB_HANDOFF_INFO_TABLE* staged = StageHobList(hobs, mode, BytesOfRange(capsule));
    if (!staged || EFI_ERROR(BootServices->InstallConfigurationTable(&EFI_HOB_LIST_GUID, staged))) {
        FreePoolBuffer(staged);
        PrintDebugMessage("Board: boot mode %d could not be staged\n", static_cast<uint32_t>(mode));
        return;
    }
    static_cast<void>(capsule.Release());
    WriteVariable(u"BootFlow", BootFlowVendor, VolatileVariable, BytesOf(UpdateUtilityFlow));
    PrintDebugMessage("Board: boot mode %d staged\n", static_cast<uint32_t>(mode));
}

} // namespace board
