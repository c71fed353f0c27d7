// From a chosen file to a flashed firmware: the file read, the image's own update driver started once the platform
// has verified it, the image checked and described by that driver's service, the user asked, the flash with its
// progress bar, and the reset after it. A flash-update boot runs the same road on the capsule it came with.
#include "common/debug.h"
#include "common/format.h"
#include "common/hardware.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/text/strings.h"
#include "frontend/board_data/board_data.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/files/volume_list.h"
#include "frontend/page_display.h"
#include "frontend/profiles/profile_paths.h"
#include "generated/string_ids.h"
#include "protocols/setup_services.h"
#include "toolkit/application.h"
#include "toolkit/widget.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "uefi/console_control.h"
#include "uefi/firmware_volume.h"
#include "uefi/hob.h"
#include "update/utility/update_strings.h"
#include "update/utility/update_utility.h"
#include "update/volume/section_search.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr EFI_GUID CapsuleGuid = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"_guid;
constexpr EFI_GUID SetupVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
// The capsule header ends with the image's 16-bit offset, at 28.
constexpr uint64_t CapsuleHeaderBytes = 30;
constexpr size_t SetupBytes = 455;
constexpr size_t DiskEncryptionByte = 13;
constexpr size_t EncryptionNoticeShownByte = 18;
constexpr uint64_t ResetDelay100ns = 50'000'000;
constexpr size_t AfterFlashStallMicroseconds = 500'000;
constexpr size_t ConfirmCharacters = 101;
constexpr uint16_t PostCodePort = 0x80;

SETUP_SERVICES_PROTOCOL* setupServices;
EFI_EVENT resetTimer;

void NothingToShow() {}

// One pass of the loop: what changed is drawn, and the caller goes on.
void RepaintOnce()
{
    CApplication* application = CApplication::GetInstance();
    if (!application)
        return;
    SinglePassModal = 1;
    application->RunModal();
    SinglePassModal = 0;
}

void ShowStoragePage()
{
    if (FlashUtility.StoragePage)
        ShowDialogPage(FlashUtility.StoragePage, nullptr);
}

void ShowBox(EFI_STRING_ID title, const char16_t* text)
{
    PrintDebugMessage("Setup: update utility: %s\n", text);
    ShowMessageBoxByIdAndText(title, text, MessageBoxOk, nullptr);
}

bool AskYes(EFI_STRING_ID title, EFI_STRING_ID message)
{
    uint8_t answer = 1;
    ShowMessageBoxByIds(title, message, MessageBoxYesNo, &answer);
    return answer == 0;
}

const char* Field(const char* text)
{
    return text ? text : "";
}

void LockInput()
{
    if (auto* console = LocateProtocol<EFI_CONSOLE_CONTROL_PROTOCOL>(); console && console->LockStdIn)
        console->LockStdIn(console, FLASH_INPUT_LOCK_PASSWORD);
}

void ResetConsoleInput(bool extended)
{
    if (SystemTable && SystemTable->ConIn && SystemTable->ConIn->Reset)
        SystemTable->ConIn->Reset(SystemTable->ConIn, extended);
}

// Keys and clicks wait out the flash: the repaint passes would otherwise act on them.
void HoldInput(bool held)
{
    if (CApplication* application = CApplication::GetInstance())
        application->inputHeld = held;
}

struct HeldService {
    EFI_HANDLE handle;
    void* interface;
};

// A bitlocker notice when the disk is encrypted and it was not shown before; true to go on.
bool PassEncryptionNotice()
{
    uint8_t setup[SetupBytes] = {};
    if (!ReadVariableExactly(u"Setup", SetupVendor, std::span{setup}))
        return true;
    if (!setupServices)
        setupServices = LocateProtocol<SETUP_SERVICES_PROTOCOL>();
    void* cached = nullptr;
    size_t size = 0;
    if (!setupServices || !setupServices->FindCachedVariable ||
        EFI_ERROR(setupServices->FindCachedVariable(u"Setup", &SetupVendor, &cached, &size)) || !cached ||
        size <= EncryptionNoticeShownByte)
        return true;
    if (static_cast<const uint8_t*>(cached)[EncryptionNoticeShownByte] != 0 || setup[DiskEncryptionByte] != 1)
        return true;
    PrintDebugMessage("Setup: update utility: the disk encryption notice\n");
    return AskYes(NoticeTitleText, BitlockerNoticeText);
}

// The chosen file, read whole; the file is closed and the bytes are the caller's.
EFI_STATUS ReadChosenFile(const char16_t* path, uint8_t** bytes, uint64_t* size)
{
    EFI_FILE_PROTOCOL* file = OpenVolumeFile(VolumeList, path, EFI_FILE_MODE_READ);
    if (!file)
        return EFI_LOAD_ERROR;
    *bytes = nullptr;
    *size = 0;
    const bool read = ReadWholeFile(file, bytes, size, 0) != 0 && *bytes && *size != 0;
    file->Close(file);
    if (read)
        return EFI_SUCCESS;
    FreePoolAndNull(*bytes);
    WideString text = GetHiiString(OwnPackageList(), ReadFailedText);
    ShowBox(BoxTitleText, text ? text.Data() : u"");
    return EFI_LOAD_ERROR;
}

void FlashChosenImage(const void* image)
{
    char16_t message[FlashMessageCharacters] = {};
    if (!EFI_ERROR(FlashImage(image, message)))
        ResetAfterFlash();
    PrintDebugMessage("Setup: update utility: the flash failed: %s\n", message);
    ShowMessageBoxByIdAndText(Str::FlashFailedTitle, message, MessageBoxOk, nullptr);
    RepaintOnce();
}

// Steps of a chosen file after its name: read, checked, confirmed and flashed.
void ReadCheckAndFlash(const char16_t* path)
{
    PrintDebugMessage("Setup: update utility: %s chosen\n", path);
    if (!PassEncryptionNotice())
        return;
    PrintDebugMessage("Setup: update utility: the file to be read\n");
    if (!AskYes(BoxTitleText, ReadQuestionText))
        return;
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    if (EFI_ERROR(ReadChosenFile(path, &bytes, &size)))
        return;
    Owned<uint8_t> file{bytes};
    const void* image = nullptr;
    if (EFI_ERROR(CheckUpdateImage(file.get(), size, &image)))
        return;
    ShowStoragePage();
    RepaintOnce();
    const FW_UPDATE_INFO* info = LocateProtocol<FW_UPDATE_PROTOCOL>()->Info;
    WideString label = GetHiiString(OwnPackageList(), PathLabelText);
    SetFlashText(PathLine, u"%s%s%a-VELK-%a%a.CAP", label ? label.Data() : u"", FlashUtility.CurrentPath,
                 Field(info->ModelName), Field(info->VersionPart1), Field(info->VersionPart2));
    RefreshFlashNode(FlashUtility.StoragePage, FlashLookupBase + FlashPathLineId);
    FlashChosenImage(image);
}

} // namespace

const uint8_t* CapsuleImage(const void* file, uint64_t size, uint64_t* imageSize)
{
    const auto* bytes = static_cast<const uint8_t*>(file);
    *imageSize = size;
    if (!bytes || size < CapsuleHeaderBytes)
        return bytes;
    EFI_GUID guid;
    uint32_t capsuleSize = 0;
    uint16_t offset = 0;
    std::memcpy(&guid, bytes, sizeof(guid));
    std::memcpy(&capsuleSize, bytes + 24, sizeof(capsuleSize));
    std::memcpy(&offset, bytes + 28, sizeof(offset));
    if (guid != CapsuleGuid || capsuleSize != size)
        return bytes;
    // An image that would start at or past the end is no image.
    if (offset >= size) {
        *imageSize = 0;
        return nullptr;
    }
    *imageSize = size - offset;
    return bytes + offset;
}

EFI_STATUS LoadImageUpdateDriver(const void* file, uint64_t size)
{
    uint64_t imageSize = 0;
    const uint8_t* image = CapsuleImage(file, size, &imageSize);
    if (!image)
        return EFI_NOT_FOUND;
    const void* section = nullptr;
    uint32_t sectionSize = 0;
    EFI_STATUS status =
        FindFfsSection(image, imageSize, &UpdateDriverFileGuid, EFI_SECTION_PE32, &section, &sectionSize);
    if (EFI_ERROR(status))
        return status;
    const auto* bytes = static_cast<const uint8_t*>(section);
    const size_t header = (bytes[0] == 0xFF && bytes[1] == 0xFF && bytes[2] == 0xFF) ? 8 : 4;
    if (sectionSize <= header)
        return EFI_NOT_FOUND;
    // The platform verifies the driver as it loads it; a refused driver never runs, and the running service stays.
    EFI_HANDLE driver = nullptr;
    status = BootServices->LoadImage(false, ImageHandle, nullptr, bytes + header, sectionSize - header, &driver);
    if (EFI_ERROR(status)) {
        PrintDebugMessage("Setup: the image's update driver was refused: %r\n", status);
        if (driver)
            BootServices->UnloadImage(driver);
        return status;
    }
    Vector<EFI_HANDLE> handles = LocateHandles(FW_UPDATE_PROTOCOL::Guid);
    Vector<HeldService> held;
    for (EFI_HANDLE handle : handles) {
        void* interface = HandleProtocol<FW_UPDATE_PROTOCOL>(handle);
        // A service that could not be noted for its return stays where it is.
        if (interface && held.Append(HeldService{handle, interface}) &&
            EFI_ERROR(UninstallProtocol(handle, FW_UPDATE_PROTOCOL::Guid, interface)))
            held.RemoveAt(held.size() - 1);
    }
    status = BootServices->StartImage(driver, nullptr, nullptr);
    if (EFI_ERROR(status) || !LocateProtocol<FW_UPDATE_PROTOCOL>()) {
        PrintDebugMessage("Setup: the image's update driver did not start: %r\n", status);
        for (HeldService& service : held) {
            EFI_HANDLE handle = service.handle;
            InstallProtocol(handle, FW_UPDATE_PROTOCOL::Guid, service.interface);
        }
        return EFI_ERROR(status) ? status : EFI_NOT_STARTED;
    }
    return status;
}

EFI_STATUS CheckImageWithUpdateDriver(const void* image, EFI_STATUS status, FW_UPDATE_PROTOCOL* service)
{
    if (!service || !service->Info || !service->Check)
        return EFI_UNSUPPORTED;
    if (uint32_t* flags = service->Info->UpdateFlags)
        *flags = FwUpdateStandardFlags;
    if (service->Check(image, NothingToShow, FwUpdateStandardMode) != 0)
        return EFI_UNSUPPORTED;
    return status;
}

EFI_STATUS CheckUpdateImage(const void* file, uint64_t size, const void** image)
{
    *image = nullptr;
    if (EFI_ERROR(LoadImageUpdateDriver(file, size))) {
        WideString text = GetHiiString(OwnPackageList(), NotUefiImageText);
        ShowBox(BoxTitleText, text ? text.Data() : u"");
        return EFI_UNSUPPORTED;
    }
    uint64_t imageSize = 0;
    const uint8_t* bytes = CapsuleImage(file, size, &imageSize);
    auto* service = LocateProtocol<FW_UPDATE_PROTOCOL>();
    if (!service || EFI_ERROR(CheckImageWithUpdateDriver(bytes, EFI_SUCCESS, service))) {
        const WideString text = GetHiiString(OwnPackageList(), Str::FlashNotProperBios);
        ShowBox(BoxTitleText, text.CStr());
        return EFI_UNSUPPORTED;
    }
    ShowImageBiosInfo();
    const FW_UPDATE_INFO* info = service->Info;
    PrintDebugMessage("Setup: update utility: the image is %a %a%a\n", Field(info->ModelName),
                      Field(info->VersionPart1), Field(info->VersionPart2));
    char16_t question[ConfirmCharacters] = {};
    const WideString facts = GetHiiString(OwnPackageList(), Str::FlashImageFacts);
    const WideString heading = GetHiiString(OwnPackageList(), Str::FlashBiosInformation);
    FormatWideString(std::span{question}, facts.View(), heading.CStr(), Field(info->ModelName),
                     Field(info->VersionPart1), Field(info->VersionPart2), Field(info->ReleaseDate));
    uint8_t answer = 1;
    ShowMessageBoxByIdAndText(ConfirmFlashTitle, question, MessageBoxYesNo, &answer);
    if (answer != 0)
        return EFI_ABORTED;
    *image = bytes;
    return EFI_SUCCESS;
}

void ShowImageBiosInfo()
{
    auto* service = LocateProtocol<FW_UPDATE_PROTOCOL>();
    if (!service || !service->Info)
        return;
    const FW_UPDATE_INFO* info = service->Info;
    const EFI_HII_HANDLE package = OwnPackageList();
    WideString model = GetHiiString(package, ModelLabelText);
    WideString version = GetHiiString(package, VersionLabelText);
    WideString date = GetHiiString(package, DateLabelText);
    SetFlashText(ImageModelLine, u"%s%a", model ? model.Data() : u"", Field(info->ModelName));
    SetFlashText(ImageVersionLine, u"%s%a%a", version ? version.Data() : u"", Field(info->VersionPart1),
                 Field(info->VersionPart2));
    SetFlashText(ImageDateLine, u"%s%a", date ? date.Data() : u"", Field(info->ReleaseDate));
    RefreshFlashNode(FlashUtility.StoragePage, FlashLookupBase + FlashImageInfoId);
}

void ShowFlashProgressBar(uint32_t mode)
{
    PAGE_NODE* bar = FlashUtility.StoragePage ? FindNodeByOwnId(FlashUtility.StoragePage, FlashProgressBarId) : nullptr;
    CWidget* widget = bar ? NodeFrame(bar) : nullptr;
    if (!widget)
        return;
    if (mode == 2) {
        widget->SetVisible(false);
        widget->SendToBack();
    } else {
        widget->SetVisible(true);
        widget->BringToFront();
    }
}

void ShowProcessingState()
{
    WideString text = GetHiiString(OwnPackageList(), ProcessingText);
    SetFlashText(StatusLine, u"%s", text ? text.Data() : u"");
    RefreshFlashNode(FlashUtility.StoragePage, FlashLookupBase + FlashStatusLineId);
    if (PAGE_NODE* help = FlashUtility.StoragePage
                              ? FindPageNode(FlashUtility.StoragePage, FlashLookupBase + FlashHelpPanelId)
                              : nullptr)
        DetachPageWidgets(help);
    ShowFlashProgressBar(1);
    RepaintOnce();
}

EFI_STATUS FlashImage(const void* image, char16_t* message)
{
    const std::span<char16_t> text{message, FlashMessageCharacters};
    auto* service = LocateProtocol<FW_UPDATE_PROTOCOL>();
    if (!service || !service->Info || !service->Flash || !service->Info->Remaining) {
        const WideString failed = GetHiiString(OwnPackageList(), Str::FlashUpdatingFailed);
        FormatWideString(text, u"%s", failed.CStr());
        return EFI_NOT_FOUND;
    }
    LockInput();
    ResetConsoleInput(false);
    HoldInput(true);
    ShowProcessingState();
    FW_UPDATE_INFO* info = service->Info;
    FlashUtility.RemainingCounter = info->Remaining;
    FlashUtility.FlashStartCount = *FlashUtility.RemainingCounter;
    if (uint32_t* flags = info->UpdateFlags)
        *flags = FwUpdateStandardFlags;
    PrintDebugMessage("Setup: flashing %d units of work\n", FlashUtility.FlashStartCount);
    if (service->Flash(image, FlashProgressCallback, FwUpdateStandardMode) != 0) {
        FormatWideString(text, u"%a", Field(info->ErrorText));
        FlashUtility.RemainingCounter = nullptr;
        HoldInput(false);
        return EFI_UNSUPPORTED;
    }
    FlashUtility.RemainingCounter = nullptr;
    BootServices->Stall(AfterFlashStallMicroseconds);
    return EFI_SUCCESS;
}

void FlashProgressCallback()
{
    if (!FlashUtility.RemainingCounter)
        return;
    const uint32_t done = FlashUtility.FlashStartCount - *FlashUtility.RemainingCounter;
    if (done > FlashUtility.FlashStartCount)
        return;
    PAGE_NODE* bar = FlashUtility.StoragePage ? FindNodeByOwnId(FlashUtility.StoragePage, FlashProgressBarId) : nullptr;
    if (bar && bar->widget) {
        uint32_t value = done;
        bar->widget->SetValue(&value, FlashUtility.FlashStartCount);
    }
    RepaintOnce();
}

void ResetAfterFlashNotify(EFI_EVENT, void*)
{
    RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
}

void ResetAfterFlash()
{
    PrintDebugMessage("Setup: the firmware was updated; resetting\n");
    if (!resetTimer && !EFI_ERROR(BootServices->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_NOTIFY,
                                                            ResetAfterFlashNotify, nullptr, &resetTimer)))
        BootServices->SetTimer(resetTimer, TimerRelative, ResetDelay100ns);
    LockInput();
    ResetConsoleInput(true);
    HoldInput(false);
    ShowMessageBoxByIds(UntitledText, ResetNoticeText, MessageBoxOk, nullptr);
    RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
    for (;;)
        hardware::WritePort8(PostCodePort, 0x55);
}

void ShowPageStatusText(EFI_STRING_ID target, EFI_STRING_ID source, uint32_t lookupId)
{
    WideString text = GetHiiString(OwnPackageList(), source);
    SetFlashText(target, u"%s", text ? text.Data() : u"");
    RefreshFlashNode(FlashUtility.InternetPage, lookupId);
}

int OnFileListSelect(PAGE_ITEM* item, void* request)
{
    int32_t row = 0;
    if (!HasItem(item) || !request)
        return 0;
    std::memcpy(&row, request, sizeof(row));
    if (VolumeList.Count == 0)
        InitVolumeList();
    if (row == -1)
        return 0;
    if (row == -2) {
        LeaveFlashUtility();
        return 0;
    }
    DIRECTORY_LISTING* listing = ReadVolumeDirectory(VolumeList, FlashUtility.CurrentPath, u".cap", u".CAP");
    // The entry chosen must still be there, and the path to it must fit.
    if (!listing || row < 0 || static_cast<uint64_t>(row) >= listing->Count) {
        FreeDirectoryListing(listing);
        return 0;
    }
    char16_t path[FlashPathCharacters] = {};
    std::memcpy(path, FlashUtility.CurrentPath, ViewOf(FlashUtility.CurrentPath).size() * sizeof(char16_t));
    const char16_t* name = listing->Names[row];
    if (ViewOf(name) == WideView{u".."}) {
        FreeDirectoryListing(listing);
        if (LeaveProfileFolder(path)) {
            std::memcpy(FlashUtility.CurrentPath, path, sizeof(path));
            ListDriveFolder();
        }
        return 0;
    }
    const bool folder = listing->IsFolder[row] != 0;
    // A folder's path ends in a backslash after its name, a file's in its name; with the terminator it must fit.
    const WideView chosen = ViewOf(name);
    const size_t length = ViewOf(path).size();
    const size_t added = chosen.size() + (folder ? 1 : 0);
    const bool fits = !chosen.empty() && length + added < FlashPathCharacters;
    if (fits) {
        std::copy(chosen.begin(), chosen.end(), path + length);
        if (folder)
            path[length + chosen.size()] = u'\\';
    }
    FreeDirectoryListing(listing);
    if (!fits)
        return 0;
    if (folder) {
        std::memcpy(FlashUtility.CurrentPath, path, sizeof(path));
        ListDriveFolder();
        return 0;
    }
    ReadCheckAndFlash(path);
    ShowStoragePage();
    return 0;
}

void FlashCapsuleOnBoot()
{
    if (FlashBootMode() != BOOT_ON_FLASH_UPDATE)
        return;
    void* capsule = nullptr;
    uint64_t size = 0;
    FindUpdateCapsule(&capsule, &size);
    uint64_t imageSize = 0;
    const uint8_t* image = capsule ? CapsuleImage(capsule, size, &imageSize) : nullptr;
    if (image && !EFI_ERROR(LoadImageUpdateDriver(capsule, size))) {
        auto* service = LocateProtocol<FW_UPDATE_PROTOCOL>();
        char16_t message[FlashMessageCharacters] = {};
        if (service && !EFI_ERROR(CheckImageWithUpdateDriver(image, EFI_SUCCESS, service)) &&
            !EFI_ERROR(FlashImage(image, message)))
            ResetAfterFlash();
    }
    HoldInput(false);
    PrintDebugMessage("Setup: update utility: Update failed!\n");
    WideString title = GetHiiString(OwnPackageList(), UntitledText);
    WideString text = GetHiiString(OwnPackageList(), Str::FlashUpdateFailed);
    ShowMessageBoxByTexts(title.CStr(), text.CStr(), MessageBoxOk, nullptr);
}
