#include "engine/boot/boot_launch.h"

#include "common/debug.h"
#include "common/event.h"
#include "common/scope.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/legacy_priorities.h"
#include "engine/boot/usb_boot.h"
#include "engine/hooks.h"
#include "engine/post/post_display.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/post/program_strings.h"
#include "engine/security/drive_passwords.h"
#include "engine/security/driver_health.h"
#include "protocols/board_services.h"
#include "uefi/block_io.h"
#include "uefi/firmware_volume.h"
#include "uefi/loaded_image.h"
#include "uefi/simple_file_system.h"

namespace {

constexpr EFI_GUID SIGNAL_BEFORE_IMAGE_START = "3677770F-EFB2-43B2-B8AE-B302E9604882"_guid;
constexpr EFI_GUID SIGNAL_AFTER_BOOT = "8C12A959-70BC-4362-B437-B80514A1916E"_guid;
constexpr EFI_GUID ShellProtocol = "6302D008-7F9B-4F30-87AC-60C9FEF5DA4E"_guid;
constexpr EFI_GUID ShellInterfaceProtocol = "47C7B223-C42A-11D2-8E57-00A0C969723B"_guid;

enum BootStatusCode : uint32_t {
    ReadyToBootCode = 0x03051001,
    BootOptionLoadError = 0x03051002,
    BootOptionFailed = 0x03051003,
};
constexpr uint32_t BootErrorType = EFI_ERROR_CODE | 0x80000000;

// The text screen that the engine draws at POST, and that a returning image must find again.
constexpr size_t PostTextRows = 31;
constexpr size_t PostTextColumns = 100;

struct ShellWatch {
    Event shell;
    Event shellInterface;
    void* registrations[2];
};

ShellWatch Shells;

void OnShellStarted(EFI_EVENT, void*)
{
    ClearBootLogoStatus();
    ClearGraphicsScreen();
    auto* console = SystemTable->ConOut;
    if (console)
        console->ClearScreen(console);
    Shells.shell.Close();
    Shells.shellInterface.Close();
    if (console) {
        console->EnableCursor(console, true);
        console->SetMode(console, 3);
    }
}

void CloseShellStartNotify()
{
    Shells.shell.Close();
    Shells.shellInterface.Close();
}

void ArmShellStartNotify()
{
    Shells.shell.CreateProtocolNotify(ShellProtocol, OnShellStarted, nullptr, &Shells.registrations[0]);
    Shells.shellInterface.CreateProtocolNotify(ShellInterfaceProtocol, OnShellStarted, nullptr,
                                               &Shells.registrations[1]);
}

EFI_STATUS SignalReadyToBoot()
{
    Event readyToBoot;
    if (const EFI_STATUS status = readyToBoot.CreateInGroup(EFI_EVENT_GROUP_READY_TO_BOOT, [](EFI_EVENT, void*) {});
        EFI_ERROR(status))
        return status;
    readyToBoot.Signal();
    return EFI_SUCCESS;
}

void DisableCursor()
{
    if (auto* console = SystemTable->ConOut)
        console->EnableCursor(console, false);
}

// The Simple File System of a path that names a whole device.
EFI_HANDLE FileSystemOf(const DevicePath* path)
{
    EFI_HANDLE handle = nullptr;
    const DevicePath* rest = path;
    if (EFI_ERROR(BootServices->LocateDevicePath(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, &rest, &handle)) ||
        !IsEndNode(rest))
        return nullptr;
    return handle;
}

bool IsUsbPath(const DevicePath* path)
{
    return path && path->Type == MESSAGING_DEVICE_PATH &&
           (path->SubType == MSG_USB_CLASS_DP || path->SubType == MSG_USB_WWID_DP);
}

EFI_HANDLE LoadRemovableMediaFile(const DevicePath* path)
{
    const EFI_HANDLE device = IsUsbPath(path) ? FindUsbBootHandle(path) : FileSystemOf(path);
    if (!device)
        return nullptr;
    const OwnedDevicePath file = BuildFileDevicePath(device, RemovableMediaBootFile);
    if (!file)
        return nullptr;
    // Some media report their change only once they are read.
    if (auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(device)) {
        if (void* block = AllocPoolBuffer(blocks->Media->BlockSize)) {
            blocks->ReadBlocks(blocks, blocks->Media->MediaId, 0, blocks->Media->BlockSize, block);
            FreePoolBuffer(block);
        }
    }
    EFI_HANDLE image = nullptr;
    if (const EFI_STATUS status = BootServices->LoadImage(true, ImageHandle, file.get(), nullptr, 0, &image);
        EFI_ERROR(status)) {
        ShowImageLoadDenied(status);
        return nullptr;
    }
    return image;
}

EFI_HANDLE LoadBootImage(const DevicePath* path)
{
    EFI_HANDLE image = nullptr;
    EFI_STATUS status = BootServices->LoadImage(true, ImageHandle, path, nullptr, 0, &image);
    if (!EFI_ERROR(status))
        return image;
    ShowImageLoadDenied(status);
    // A device whose driver could mend it is tried once more.
    if (!EFI_ERROR(CheckBootDeviceHealth(path))) {
        status = BootServices->LoadImage(true, ImageHandle, path, nullptr, 0, &image);
        if (!EFI_ERROR(status))
            return image;
        ShowImageLoadDenied(status);
    }
    return LoadRemovableMediaFile(path);
}

EFI_STATUS StartBootImage(EFI_HANDLE image, ByteSpan loadOptions, bool report)
{
    DisableCursor();
    if (auto* loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image)) {
        loaded->LoadOptions = const_cast<uint8_t*>(loadOptions.data());
        loaded->LoadOptionsSize = static_cast<uint32_t>(loadOptions.size());
    }
    RunHook(HOOK_BEFORE_EFI_BOOT);
    SetPostGraphicsMode();
    SignalProtocolGuid(SIGNAL_BEFORE_IMAGE_START);
    ArmShellStartNotify();
    PrintDebugMessage("Setup: starting the boot image\n");
    const EFI_STATUS status = BootServices->StartImage(image, nullptr, nullptr);
    CloseShellStartNotify();
    RunHook(HOOK_AFTER_EFI_BOOT);
    SignalProtocolGuid(SIGNAL_AFTER_BOOT);
    ClearGraphicsScreen();
    if (EFI_ERROR(status)) {
        if (report)
            ReportStatusCodeValue(BootErrorType, BootOptionFailed);
        ResetTextScreen(0x0F);
    } else {
        ClearBootLogoStatus();
    }
    return status;
}

EFI_STATUS LaunchEfiImage(const DevicePath* path, ByteSpan loadOptions, bool report)
{
    const EFI_TPL callerTpl = ForceApplicationTpl();
    OwnedDevicePath expanded;
    if (NodeAs<HARDDRIVE_DEVICE_PATH>(path))
        expanded = ExpandHardDrivePath(path);
    const EFI_HANDLE image = LoadBootImage(expanded ? expanded.get() : path);
    EFI_STATUS status = EFI_NOT_FOUND;
    if (!image) {
        if (report)
            ReportStatusCodeValue(BootErrorType, BootOptionLoadError);
    } else {
        status = StartBootImage(image, loadOptions, report);
    }
    if (callerTpl > TPL_APPLICATION)
        BootServices->RaiseTPL(callerTpl);
    return status;
}

EFI_STATUS LaunchLegacy(const DevicePath* path)
{
    ClearBootLogoStatus();
    RunHook(HOOK_BEFORE_LEGACY_BOOT);
    RemoveBootLogoTable();
    const EFI_STATUS status = LegacyBoot(path);
    if (EFI_ERROR(status))
        ShowSecureBootViolation(status);
    RunHook(HOOK_AFTER_LEGACY_BOOT);
    return status;
}

// With a single boot asked for, the board boots in its own way.
EFI_STATUS LaunchThroughBoard(const DevicePath* path)
{
    if (NodeAs<BBS_BBS_DEVICE_PATH>(path)) {
        RunHook(HOOK_BEFORE_LEGACY_BOOT);
        RemoveBootLogoTable();
    } else {
        RunHook(HOOK_BEFORE_EFI_BOOT);
        CloseShellStartNotify();
        SetPostGraphicsMode();
        SignalProtocolGuid(SIGNAL_BEFORE_IMAGE_START);
        ArmShellStartNotify();
    }
    const auto* launch = LocateProtocol<BOOT_FLOW_LAUNCH_PROTOCOL>();
    return launch ? launch->Launch() : EFI_UNSUPPORTED;
}

EFI_STATUS WriteBootCurrent(uint16_t number)
{
    return WriteVariable(u"BootCurrent", EFI_GLOBAL_VARIABLE, VolatileRuntimeVariable, BytesOf(number));
}

void DeleteBootCurrent()
{
    DeleteVariable(u"BootCurrent", EFI_GLOBAL_VARIABLE);
}

// The box that tells why an image was refused, with the given title and message.
void ShowRefusal()
{
    RestoreTextMode();
    ResetTextScreen(0x07);
    const WideString title = GetProgramString(Str::SecureBootViolationTitle);
    const WideString message = GetProgramString(Str::SecureBootViolationMessage);
    constexpr uint16_t okButton = 0x38;
    uint8_t answer = 0;
    ShowButtonBox(title.CStr(), message.CStr(), nullptr, 5, 4, &okButton, 1, nullptr, 0, &answer, nullptr);
}

} // namespace

EFI_STATUS LaunchBootImage(const DevicePath* path, ByteSpan loadOptions, bool report)
{
    ScopedValue booting{POST_STATUS, PostPhase::Booting};
    // The POST hot keys end here: a timer left from a console that came late, or from setup, would read the keys
    // that the booted image waits for.
    ClosePostKeyTimer();
    if (const EFI_STATUS status = SignalReadyToBoot(); EFI_ERROR(status))
        return status;
    ReportStatusCodeValue(EFI_PROGRESS_CODE, ReadyToBootCode);
    // Nothing that starts from here may change a drive's passwords.
    FreezeHddSecurity();

    if (BootFlowValue == BootFlowSingleBoot) {
        const EFI_STATUS status = LaunchThroughBoard(path);
        SignalProtocolGuid(SIGNAL_AFTER_BOOT);
        return status;
    }
    SetTextScreenSize(PostTextRows, PostTextColumns);
    if (NodeAs<BBS_BBS_DEVICE_PATH>(path)) {
        const EFI_STATUS status = LaunchLegacy(path);
        SignalProtocolGuid(SIGNAL_AFTER_BOOT);
        return status;
    }
    return LaunchEfiImage(path, loadOptions, report);
}

EFI_STATUS LaunchBootOption(uint16_t number, std::span<const uint16_t> remaining)
{
    const BOOT_OPTION* option = FindBootOption(number);
    if (!option)
        return EFI_NOT_FOUND;
    WriteBootCurrent(number);
    if (BootFlowValue != BootFlowSingleBoot)
        SetLegacyPrioritiesForOption(*option, remaining);
    PrintDebugMessage("Setup: booting Boot%04X\n", number);
    const EFI_STATUS status = LaunchBootImage(option->Path(), option->optionalData, true);
    DeleteBootCurrent();
    PrintDebugMessage("Setup: Boot%04X returned %r\n", number, status);
    return status;
}

EFI_STATUS LaunchBootEntry(size_t index)
{
    RunHook(HOOK_BEFORE_BOOT_NOW);
    if (BootOptions.empty())
        return EFI_NOT_FOUND;
    const auto entry = FindBootEntry(index);
    if (!entry)
        return EFI_OUT_OF_RESOURCES;
    const BOOT_OPTION& option = *entry->option;
    if (option.IsLegacy() && EFI_ERROR(SetLegacyPrioritiesForEntry(option, entry->device)))
        return EFI_UNSUPPORTED;
    WriteBootCurrent(option.number);
    EFI_HANDLE marker = nullptr;
    InstallProtocol(marker, BOOT_IN_PROGRESS_PROTOCOL::Guid, nullptr);
    PrintDebugMessage("Setup: booting entry %d, Boot%04X\n", index, option.number);
    const EFI_STATUS status = LaunchBootImage(option.Path(), option.optionalData, true);
    if (marker)
        UninstallProtocol(marker, BOOT_IN_PROGRESS_PROTOCOL::Guid, nullptr);
    DeleteBootCurrent();
    return status;
}

EFI_STATUS LaunchFirmwareVolumeFile(const EFI_GUID& file)
{
    const Vector<EFI_HANDLE> volumes = LocateHandles(EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid);
    if (volumes.empty())
        return EFI_UNSUPPORTED;
    EFI_STATUS status = EFI_NOT_FOUND;
    for (const EFI_HANDLE volume : volumes) {
        MEDIA_FW_VOL_FILEPATH_DEVICE_PATH node{NodeHeader<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>(), file};
        const OwnedDevicePath path = JoinDevicePathNode(HandleProtocol<DevicePath>(volume), node.Header);
        if (!path)
            continue;
        status = LaunchBootImage(path.get(), {}, false);
        if (!EFI_ERROR(status))
            break;
    }
    return status;
}

EFI_STATUS LaunchFileOnDevices(WideView path)
{
    const Vector<EFI_HANDLE> fileSystems = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid);
    if (fileSystems.empty())
        return EFI_UNSUPPORTED;
    EFI_STATUS status = EFI_NOT_FOUND;
    for (const EFI_HANDLE device : fileSystems) {
        const OwnedDevicePath file = BuildFileDevicePath(device, path);
        if (!file)
            continue;
        status = LaunchBootImage(file.get(), {}, false);
        if (!EFI_ERROR(status))
            break;
    }
    return status;
}

OwnedDevicePath ExpandHardDrivePath(const DevicePath* path)
{
    const auto* wanted = NodeAs<HARDDRIVE_DEVICE_PATH>(path);
    if (!wanted)
        return nullptr;
    for (const EFI_HANDLE handle : LocateHandles(EFI_BLOCK_IO_PROTOCOL::Guid)) {
        const auto* blocks = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle);
        const auto* devicePath = HandleProtocol<DevicePath>(handle);
        if (!blocks || !blocks->Media->LogicalPartition || !devicePath)
            continue;
        const auto* partition = NodeAs<HARDDRIVE_DEVICE_PATH>(LastNode(devicePath));
        if (partition && partition->PartitionNumber == wanted->PartitionNumber &&
            partition->SignatureType == wanted->SignatureType &&
            std::ranges::equal(partition->Signature, wanted->Signature))
            return JoinDevicePaths(devicePath, NextNode(path));
    }
    return nullptr;
}

void ShowSecureBootViolation(EFI_STATUS status)
{
    if (status == EFI_SECURITY_VIOLATION)
        ShowRefusal();
}

void ShowImageLoadDenied(EFI_STATUS status)
{
    if (status != EFI_SECURITY_VIOLATION && status != EFI_ACCESS_DENIED)
        return;
    {
        ScopedValue showing{POST_STATUS, PostPhase::GraphicalSetup};
        ShowRefusal();
    }
    ClearBootLogoStatus();
}
