#include "engine/hooks/boot_hooks.h"

#include "common/device_path.h"
#include "common/format.h"
#include "common/hardware.h"
#include "common/hob_list.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/legacy_groups.h"
#include "engine/post/post_state.h"
#include "protocols/board_boot_notify.h"
#include "protocols/board_boot_target.h"
#include "protocols/board_legacy_copy.h"
#include "protocols/board_post_key.h"
#include "protocols/board_reset_request.h"
#include "uefi/block_io.h"
#include "uefi/hob.h"
#include "uefi/legacy_bios.h"
#include "uefi/simple_file_system.h"
#include "uefi/simple_text_input.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr EFI_GUID ConsoleInReadyGroup = "1BB13967-8B24-411B-9828-18D285A9CC4D"_guid;
constexpr EFI_GUID LoaderStartingGuid = "3677770F-EFB2-43B2-B8AE-B302E9604882"_guid;
constexpr EFI_GUID ExitFlagVendor = "01FA319E-C36C-4F19-9D9D-D0290DBEE928"_guid;
constexpr EFI_GUID SetupVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID Acpi20Table = "8868E871-E4F1-11D3-BC22-0080C73C8881"_guid;
constexpr EFI_GUID Acpi10Table = "EB9D2D30-2D88-11D3-9A16-0090273FC14D"_guid;
constexpr EFI_GUID SmbiosTable = "EB9D2D31-2D88-11D3-9A16-0090273FC14D"_guid;

constexpr size_t SetupSize = 455;
constexpr size_t ClearLegacyCopyByte = 438;
constexpr uint32_t SysCfgMsr = 0xC0010010;
constexpr uint64_t SysCfgFixedRangeDram = (1ull << 18) | (1ull << 19);
constexpr uint32_t FixedRangeMtrrs[] = {0x26C, 0x26D, 0x26E, 0x26F};
constexpr uint64_t FixedRangeReadWriteDram = 0x1818181818181818;

struct BootHookState {
    const void* rsdp = nullptr;
    BOARD_LEGACY_COPY_PROTOCOL::Placed rsdpCopy{};
    uint64_t savedMtrrs[std::size(FixedRangeMtrrs)] = {};
    bool consoleInSignalled = false;
    Event consoleInWait;
};

BootHookState State;

void NoOperation(EFI_EVENT, void*) {}

void SignalGroup(const EFI_GUID& group)
{
    EFI_EVENT event = nullptr;
    if (EFI_ERROR(BootServices->CreateEventEx(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, NoOperation, nullptr, &group, &event)))
        return;
    BootServices->SignalEvent(event);
    BootServices->CloseEvent(event);
}

void WaitConsoleInReady(EFI_EVENT, void*)
{
    if (State.consoleInSignalled)
        return;
    if (SystemTable->ConIn) {
        SignalGroup(ConsoleInReadyGroup);
        State.consoleInSignalled = true;
        State.consoleInWait.Close();
        return;
    }
    if (!State.consoleInWait)
        State.consoleInWait.CreateProtocolNotify(EFI_SIMPLE_TEXT_INPUT_PROTOCOL::Guid, WaitConsoleInReady);
}

bool IsFixedMedia(EFI_HANDLE handle)
{
    const auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
    return blocks && blocks->Media && !blocks->Media->RemovableMedia;
}

bool FileExists(EFI_HANDLE handle, const char16_t* path)
{
    auto* fileSystem = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle);
    EFI_FILE_PROTOCOL* root = nullptr;
    if (!fileSystem || EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root)))
        return false;
    EFI_FILE_PROTOCOL* file = nullptr;
    const bool found = !EFI_ERROR(root->Open(root, &file, path, EFI_FILE_MODE_READ, 0));
    if (found)
        file->Close(file);
    root->Close(root);
    return found;
}

} // namespace

void ResetOnPendingRequest()
{
    auto* request = LocateProtocol<BOARD_RESET_REQUEST_PROTOCOL>();
    if (!request || request->pending == 0)
        return;
    request->pending = 0;
    RuntimeServices->ResetSystem(static_cast<EFI_RESET_TYPE>(request->resetType), EFI_SUCCESS, 0, nullptr);
}

void SignalConsoleInReady()
{
    if (SystemTable->ConIn)
        SignalGroup(ConsoleInReadyGroup);
    else
        WaitConsoleInReady(nullptr, nullptr);
}

void NotifyPostKeyProtocol()
{
    if (auto* board = LocateProtocol<BOARD_POST_KEY_PROTOCOL>())
        board->PostKeysRead(board, 0);
}

void NotifySetupEntryProtocol()
{
    if (auto* board = LocateProtocol<BOARD_BOOT_TARGET_PROTOCOL>())
        board->SetupEntered();
}

void SetLegacyRegionWritable(bool writable)
{
    const uint64_t sysCfg = hardware::ReadMsr(SysCfgMsr);
    hardware::WriteMsr(SysCfgMsr, sysCfg | SysCfgFixedRangeDram);
    for (size_t i = 0; i < std::size(FixedRangeMtrrs); i++) {
        if (writable) {
            State.savedMtrrs[i] = hardware::ReadMsr(FixedRangeMtrrs[i]);
            hardware::WriteMsr(FixedRangeMtrrs[i], FixedRangeReadWriteDram);
        } else {
            hardware::WriteMsr(FixedRangeMtrrs[i], State.savedMtrrs[i]);
        }
    }
    hardware::WriteMsr(SysCfgMsr, sysCfg);
}

void ClearMemoryBeforeLegacyBoot()
{
    if (State.rsdpCopy.address == 0)
        return;
    uint8_t setup[SetupSize];
    if (!ReadVariableExactly(u"Setup", SetupVendor, setup) || setup[ClearLegacyCopyByte] != 1)
        return;
    SetLegacyRegionWritable(true);
    for (uint64_t i = 0; i < State.rsdpCopy.size; i++)
        hardware::WriteMemory8(State.rsdpCopy.address + i, 0);
    SetLegacyRegionWritable(false);
}

EFI_STATUS PrepareAcpiBeforeBoot()
{
    State.rsdp = FindConfigurationTable(Acpi20Table);
    if (!State.rsdp)
        State.rsdp = FindConfigurationTable(Acpi10Table);
    if (!State.rsdp)
        return EFI_NOT_FOUND;
    auto* copy = LocateProtocol<BOARD_LEGACY_COPY_PROTOCOL>();
    if (!copy)
        return EFI_SUCCESS;
    uint8_t exitFlag = 0;
    if (ReadVariableExactly(u"Exitflag", ExitFlagVendor, WritableBytesOf(exitFlag)))
        return EFI_SUCCESS;
    constexpr size_t RsdpSize = 36;
    constexpr size_t SmbiosEntrySize = 31;
    constexpr char Marker[] = "IFE$";
    EFI_STATUS status = copy->Copy(State.rsdp, 16, RsdpSize, &State.rsdpCopy);
    status = copy->Copy(Marker, 16, sizeof(Marker), nullptr);
    if (const void* smbios = FindConfigurationTable(SmbiosTable))
        status = copy->Copy(smbios, 16, SmbiosEntrySize, nullptr);
    return status;
}

EFI_STATUS NotifyBeforeBoot()
{
    auto* board = LocateProtocol<BOARD_BOOT_NOTIFY_PROTOCOL>();
    return board ? board->BeforeBoot() : EFI_SUCCESS;
}

EFI_STATUS NotifyAfterBoot()
{
    auto* board = LocateProtocol<BOARD_BOOT_NOTIFY_PROTOCOL>();
    return board ? board->AfterBoot() : EFI_SUCCESS;
}

EFI_STATUS LaunchOsLoader()
{
    auto* board = LocateProtocol<BOARD_BOOT_TARGET_PROTOCOL>();
    if (!board)
        return EFI_SUCCESS;
    BOARD_BOOT_TARGET_RECORD record{};
    board->GetRecord(&record);
    if (record.bootLoader != 1 || board->LoaderWanted() == 0)
        return EFI_SUCCESS;
    // The name ends inside the record, whatever the board left there.
    char16_t folderText[sizeof(BOARD_BOOT_TARGET_RECORD::folder) / sizeof(char16_t)];
    std::memcpy(folderText, reinterpret_cast<const uint8_t*>(&record) + offsetof(BOARD_BOOT_TARGET_RECORD, folder),
                sizeof(folderText));
    const WideView folder = ViewOf(folderText, std::size(folderText));
    const WideString path = FormatText(u"EFI\\%s\\Boot\\bootmgfw.efi", WideString::Copy(folder).CStr());
    if (!path)
        return EFI_OUT_OF_RESOURCES;
    EFI_STATUS status = EFI_NOT_FOUND;
    for (const EFI_HANDLE device : LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid)) {
        if (!IsFixedMedia(device) || !FileExists(device, path.CStr()))
            continue;
        const OwnedDevicePath file = BuildFileDevicePath(device, path.View());
        if (!file)
            continue;
        EFI_HANDLE image = nullptr;
        status = BootServices->LoadImage(true, ImageHandle, file.get(), nullptr, 0, &image);
        if (EFI_ERROR(status))
            continue;
        SignalProtocolGuid(LoaderStartingGuid);
        status = BootServices->StartImage(image, nullptr, nullptr);
    }
    return status;
}

void LegacyBootCurrentOption()
{
    auto* legacy = LocateProtocol<EFI_LEGACY_BIOS_PROTOCOL>();
    if (!legacy)
        return;
    uint16_t hddCount = 0;
    uint16_t bbsCount = 0;
    void* hddInfo = nullptr;
    BBS_TABLE* bbs = nullptr;
    if (EFI_ERROR(legacy->GetBbsInfo(legacy, &hddCount, &hddInfo, &bbsCount, &bbs)))
        return;
    uint16_t current = 0;
    if (!ReadVariableExactly(u"BootCurrent", EFI_GLOBAL_VARIABLE, WritableBytesOf(current)))
        return;
    const BOOT_OPTION* option = FindBootOption(current);
    if (!option || !NodeAs<BBS_BBS_DEVICE_PATH>(option->Path()))
        return;
    for (uint16_t i = 1; i < option->deviceCount; i++)
        legacy->LegacyBoot(legacy, option->Path(), 0, nullptr);
}

void ResetOnFlashUpdateBoot()
{
    const auto* handOff = static_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(FindConfigurationTable(EFI_HOB_LIST_GUID));
    if (handOff && handOff->BootMode == BOOT_ON_FLASH_UPDATE)
        RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

void CancelBootTimer()
{
    if (!SetupTimer)
        return;
    SetupTimer.SetTimer(TimerCancel, 0);
    SetupTimer.Close();
}
