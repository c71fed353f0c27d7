// The Internet mode's download of a newer release, with its progress box, and the switch that turns the platform's
// network stack on before the first use.
#include "common/debug.h"
#include "common/format.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/text.h"
#include "common/variables.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "update/utility/internet_update.h"
#include "update/utility/update_utility.h"

#include <cstring>

namespace {

const char* InfoFact(size_t offset)
{
    auto* service = LocateProtocol<FW_UPDATE_PROTOCOL>();
    if (!service || !service->Info)
        return nullptr;
    switch (offset) {
    case ImageVersionPart1:
        return service->Info->VersionPart1;
    case ImageVersionPart2:
        return service->Info->VersionPart2;
    case ImageReleaseDate:
        return service->Info->ReleaseDate;
    case ImageModelName:
        return service->Info->ModelName;
    default:
        return nullptr;
    }
}

} // namespace

UPDATE_IMAGE_ROUTES UpdateImageRoutes{
    .loadUpdateDriver = [](void* image, size_t size) { return LoadImageUpdateDriver(image, size); },
    .checkImage =
        [](void* file, size_t size) {
            uint64_t imageSize = 0;
            const uint8_t* image = CapsuleImage(file, size, &imageSize);
            auto* service = LocateProtocol<FW_UPDATE_PROTOCOL>();
            return service && image ? CheckImageWithUpdateDriver(image, EFI_SUCCESS, service) : EFI_NOT_FOUND;
        },
    .showImageInfo = ShowImageBiosInfo,
    .imageFact = InfoFact,
    .flashImage =
        [](void* file, size_t size, char16_t* message) {
            uint64_t imageSize = 0;
            const uint8_t* image = CapsuleImage(file, size, &imageSize);
            return image ? FlashImage(image, message) : EFI_INVALID_PARAMETER;
        },
    .resetAfterFlash = [] { ResetAfterFlash(); },
    .showStoragePage =
        [] {
            if (FlashUtility.StoragePage)
                ShowDialogPage(FlashUtility.StoragePage, nullptr);
        },
};

namespace {

enum : EFI_STRING_ID {
    UpdateQuestion = 556,
    NotUefiImage = 557,
    FlashTitle = 591,
    EnableTitle = 636,
    EnableQuestion = 637,
};

constexpr EFI_GUID NetworkStackVendor = "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid;
constexpr EFI_GUID SetupVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID EnterUpdateVendor = "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid;
constexpr size_t NetworkStackSize = 8;
constexpr size_t SetupSize = 455;
// "Setup": when the first is 1, the second must be 6 for the Internet mode.
constexpr size_t SetupNetworkGate = 438;
constexpr size_t SetupNetworkMode = 444;
constexpr uint8_t InternetNetworkMode = 6;

constexpr uint64_t ProgressPeriod = 1'000'000; // 100 ms in units of 100 ns
constexpr size_t QuestionCharacters = 100;
constexpr size_t FlashMessageBytes = 512;

// A variable, with what it held when it was read: its bytes padded with zeros, or none.
struct ReadBack {
    Bytes bytes;
    uint32_t attributes = 0;
    bool read = false;

    ReadBack(const char16_t* name, const EFI_GUID& vendor, size_t size)
    {
        Bytes stored;
        read = !EFI_ERROR(ReadVariableGrowBuffer(name, vendor, stored, &attributes));
        if (!bytes.Resize(size))
            return;
        std::fill(bytes.begin(), bytes.end(), uint8_t{0});
        if (read)
            std::copy_n(stored.begin(), std::min(stored.size(), size), bytes.begin());
    }

    uint8_t At(size_t offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
};

const char* Fact(size_t offset)
{
    const char* fact = UpdateImageRoutes.imageFact ? UpdateImageRoutes.imageFact(offset) : nullptr;
    return fact ? fact : "";
}

void ShowFlashFailure(const char16_t* text)
{
    ShowMessageBoxByTexts(GetHiiString(OwnPackageList(), FlashTitle).CStr(), text, MessageBoxOk, nullptr);
}

// The checks and the flash of a downloaded image, as for a file chosen on a drive.
void CheckAndFlash(void* image, size_t size)
{
    const UPDATE_IMAGE_ROUTES& routes = UpdateImageRoutes;
    if (!routes.loadUpdateDriver || EFI_ERROR(routes.loadUpdateDriver(image, size))) {
        ShowFlashFailure(GetHiiString(OwnPackageList(), NotUefiImage).CStr());
        return;
    }
    if (!routes.checkImage || EFI_ERROR(routes.checkImage(image, size))) {
        ShowFlashFailure(GetHiiString(OwnPackageList(), Str::FlashNotProperBios).CStr());
        return;
    }
    if (routes.showImageInfo)
        routes.showImageInfo();
    char16_t question[QuestionCharacters + 1] = {};
    const WideString facts = GetHiiString(OwnPackageList(), Str::DownloadedImageFacts);
    const WideString done = GetHiiString(OwnPackageList(), Str::DownloadSucceeded);
    const WideString heading = GetHiiString(OwnPackageList(), Str::FlashBiosInformation);
    FormatWideString(std::span{question}, facts.View(), done.CStr(), heading.CStr(), Fact(ImageModelName),
                     Fact(ImageVersionPart1), Fact(ImageVersionPart2), Fact(ImageReleaseDate));
    uint8_t answer = 1;
    ShowMessageBoxByIdAndText(UpdateQuestion, question, MessageBoxYesNo, &answer);
    if (answer != 0)
        return;
    if (routes.showStoragePage)
        routes.showStoragePage();
    RepaintOnce();
    auto* message = static_cast<char16_t*>(AllocZeroedPool(FlashMessageBytes));
    if (!message)
        return;
    const EFI_STATUS status = routes.flashImage ? routes.flashImage(image, size, message) : EFI_NOT_STARTED;
    if (!EFI_ERROR(status)) {
        FreePoolBuffer(message);
        if (routes.resetAfterFlash)
            routes.resetAfterFlash();
        return;
    }
    ShowMessageBoxByIdAndText(Str::FlashFailedTitle, message, MessageBoxOk, nullptr);
    FreePoolBuffer(message);
    RepaintOnce();
}

void ArmProgressTimer(DOWNLOAD_PROGRESS_BOX& box)
{
    // Armed anew after each pass: a repaint slower than the period must not leave the transfer no time.
    BootServices->SetTimer(box.timer, TimerRelative, ProgressPeriod);
}

} // namespace

void RepaintOnce()
{
    CApplication* application = CApplication::GetInstance();
    if (!application)
        return;
    SinglePassModal = 1;
    application->RunModal();
    SinglePassModal = 0;
}

bool EnableNetworkForUpdate()
{
    ReadBack stack(u"NetworkStackVar", NetworkStackVendor, NetworkStackSize);
    ReadBack setup(u"Setup", SetupVendor, SetupSize);
    if (stack.bytes.size() != NetworkStackSize || setup.bytes.size() != SetupSize)
        return false;
    const bool gated = setup.At(SetupNetworkGate) == 1 && setup.At(SetupNetworkMode) != InternetNetworkMode;
    if (stack.At(0) == 1 && !gated)
        return true;
    uint8_t answer = 1;
    ShowMessageBoxByIds(EnableTitle, EnableQuestion, MessageBoxYesNo, &answer);
    if (answer != 0)
        return false;
    stack.bytes[0] = 1;
    // A "Setup" that could not be read is not written: zeros would stand for every setting.
    if (EFI_ERROR(WriteVariable(u"NetworkStackVar", NetworkStackVendor, stack.read ? stack.attributes : StoredVariable,
                                stack.bytes)))
        return false;
    if (setup.read) {
        setup.bytes[SetupNetworkMode] = InternetNetworkMode;
        if (EFI_ERROR(WriteVariable(u"Setup", SetupVendor, setup.attributes, setup.bytes)))
            return false;
    }
    const uint8_t enter = 1;
    if (EFI_ERROR(WriteVariable(u"EnterNimbUpdate", EnterUpdateVendor, StoredVariable, BytesOf(enter))))
        return false;
    PrintDebugMessage("Internet update: network stack switched on, resetting\n");
    RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
    return false;
}

int OnDownloadAndUpdate(PAGE_ITEM*, void*)
{
    INTERNET_UPDATE_STATE& state = InternetUpdate;
    ShowPageNode(DownloadingText);
    SetNodeText(627, GetHiiString(OwnPackageList(), 627).CStr(), InternetPage, DownloadingText);
    RepaintOnce();
    char path[DownloadPathCharacters] = {};
    for (size_t i = 0; i + 1 < DownloadPathCharacters && state.downloadPath[i]; ++i)
        path[i] = state.downloadPath[i] == u'\\' ? '/' : static_cast<char>(state.downloadPath[i]);
    // The progress box repaints while the transfer runs; what the user presses then must not act on the pages.
    CApplication* application = CApplication::GetInstance();
    const bool held = application && application->inputHeld;
    if (application)
        application->inputHeld = true;
    ShowDownloadProgressBox(true);
    void* image = nullptr;
    size_t size = 0;
    EFI_STATUS status =
        state.download && state.download->Download_File
            ? state.download->Download_File(state.download, state.updateHost, path, true, true, &image, &size)
            : EFI_NOT_STARTED;
    ShowDownloadProgressBox(false);
    if (application)
        application->inputHeld = held;
    PrintDebugMessage("Internet update: download of %a: %r, %lu bytes\n", path, status, static_cast<uint64_t>(size));
    if (EFI_ERROR(status) || !image || size == 0) {
        ReportNetworkFailure(NetworkFailure::DownloadFailed);
        return 0;
    }
    CheckAndFlash(image, size);
    ShowDialogPage(CurrentPageRoot);
    return 0;
}

EFI_STATUS ShowDownloadProgressBox(bool open)
{
    DOWNLOAD_PROGRESS_BOX& box = InternetUpdate.progress;
    if (open == (box.open != 0))
        return EFI_INVALID_PARAMETER;
    if (open) {
        box.postManager = LocateProtocol<POST_MANAGER_PROTOCOL>();
        if (!box.postManager)
            return EFI_NOT_FOUND;
        box.title = GetHiiString(OwnPackageList(), Str::DownloadBoxTitle);
        box.message = GetHiiString(OwnPackageList(), Str::DownloadBoxMessage);
        box.percent = 0;
        box.slots[0] = box.slots[1] = nullptr;
        box.postManager->ShowPostProgressBox(ProgressOpen, box.title.CStr(), box.message.CStr(), nullptr, 0,
                                             &box.slots[0], static_cast<BOX_KEY*>(box.slots[1]));
        EFI_STATUS status = BootServices->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
                                                      DownloadProgressNotify, &box, &box.timer);
        if (EFI_ERROR(status)) {
            box.postManager->ShowPostProgressBox(ProgressClose, box.title.CStr(), box.message.CStr(), nullptr, 0,
                                                 &box.slots[0], nullptr);
            return status;
        }
        box.open = 1;
        ArmProgressTimer(box);
        return EFI_SUCCESS;
    }
    // The timer goes first: its pass could otherwise draw the box again after it closed.
    box.open = 0;
    BootServices->CloseEvent(std::exchange(box.timer, nullptr));
    box.postManager->ShowPostProgressBox(ProgressClose, box.title.CStr(), box.message.CStr(), nullptr, 0, &box.slots[0],
                                         nullptr);
    box.title = {};
    box.message = {};
    return EFI_SUCCESS;
}

void DownloadProgressNotify(EFI_EVENT, void* context)
{
    auto& box = *static_cast<DOWNLOAD_PROGRESS_BOX*>(context);
    if (!box.open)
        return;
    VELK_DOWNLOAD_PROTOCOL* download = InternetUpdate.download;
    uint64_t total = 0, received = 0;
    if (download && download->GetProgress && !EFI_ERROR(download->GetProgress(download, &total, &received)) &&
        total != 0)
        box.percent = received * 100 / total;
    box.postManager->ShowPostProgressBox(ProgressUpdate, box.title.CStr(), box.message.CStr(), nullptr,
                                         static_cast<uint8_t>(box.percent > 100 ? 100 : box.percent), &box.slots[0],
                                         nullptr);
    if (box.open)
        ArmProgressTimer(box);
}
