#include "frontend/dialogs/dialog_services.h"

#include "common/services.h"
#include "engine/setup_services.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/edit_box.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/dialogs/password_dialog.h"
#include "frontend/dialogs/popup_list.h"
#include "frontend/dialogs/progress_box.h"
#include "frontend/files/volume_list.h"
#include "frontend/widget_events.h"
#include "toolkit/widgets/edit_services.h"

PAGE_NODE* (*BuildOcProfilePopup)(void* handler) = nullptr;

namespace {

constexpr EFI_STRING_ID NoProfileVolumeTitle = 6144;
constexpr EFI_STRING_ID NoProfileVolumeText = 6145;

PAGE_NODE* profilePopup = nullptr;

EFI_STATUS PostProgressBox(uint8_t state, const char16_t* title, const char16_t* message, const char16_t* legend,
                           uint8_t percentage, void** box, BOX_KEY*)
{
    return ProgressBoxService(state, title, message, legend, percentage, box);
}

EFI_STATUS PostMessageBox(const char16_t* title, const char16_t* message, uint32_t type, uint8_t* answer)
{
    return ShowMessageBoxByTexts(title, message, type, answer);
}

EFI_STATUS PostMenu(EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID help, MENU_ITEM* items, size_t count,
                    uint16_t* selection)
{
    return ShowPopupList(handle, title, help, items, count, selection);
}

uint64_t InputFlags()
{
    return TextInputFlags;
}

// The progress bar of the text screen has no place over the graphical setup.
EFI_STATUS NoProgressBar(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t)
{
    return EFI_SUCCESS;
}

EFI_STATUS NoProgressStep()
{
    return EFI_SUCCESS;
}

// The engine's own five members while the graphical ones serve.
struct EngineMembers {
    POST_MANAGER_PROTOCOL* manager = nullptr;
    decltype(POST_MANAGER_PROTOCOL::ShowPostMenu) menu = nullptr;
    decltype(POST_MANAGER_PROTOCOL::ShowPostMessageBox) messageBox = nullptr;
    decltype(POST_MANAGER_PROTOCOL::ShowPostProgressBox) progressBox = nullptr;
    decltype(POST_MANAGER_PROTOCOL::StartProgressBar) startBar = nullptr;
    decltype(POST_MANAGER_PROTOCOL::StepProgressBar) stepBar = nullptr;
};
EngineMembers Replaced;

} // namespace

EFI_STATUS StartDialogs()
{
    ServicesFrontEnd.textInputFlags = InputFlags;
    ServicesFrontEnd.showEditBox = ShowEditBox;
    ServicesFrontEnd.launchOcProfile = LaunchOcProfilePopup;
    if (!MessageBoxPage && EFI_ERROR(BuildMessageBoxPage()))
        return EFI_OUT_OF_RESOURCES;
    if (!PopupListPage && EFI_ERROR(BuildPopupListPage()))
        return EFI_OUT_OF_RESOURCES;
    if (!ProgressPage && EFI_ERROR(BuildProgressPage()))
        return EFI_OUT_OF_RESOURCES;
    return EFI_SUCCESS;
}

void StopDialogs()
{
    FreeMessageBoxPage();
    FreePopupListPage();
    FreeProgressPage();
    FreeEditBoxPage();
    FreePasswordPage();
    ServicesFrontEnd = {};
}

void ServeDialogMembers(POST_MANAGER_PROTOCOL& manager)
{
    // Served already: what is kept are the engine's own, not ours.
    if (Replaced.manager != &manager) {
        RestoreDialogMembers();
        Replaced = {&manager,
                    manager.ShowPostMenu,
                    manager.ShowPostMessageBox,
                    manager.ShowPostProgressBox,
                    manager.StartProgressBar,
                    manager.StepProgressBar};
    }
    manager.ShowPostMenu = PostMenu;
    manager.ShowPostMessageBox = PostMessageBox;
    manager.ShowPostProgressBox = PostProgressBox;
    manager.StartProgressBar = NoProgressBar;
    manager.StepProgressBar = NoProgressStep;
}

void RestoreDialogMembers()
{
    if (POST_MANAGER_PROTOCOL* manager = Replaced.manager) {
        manager->ShowPostMenu = Replaced.menu;
        manager->ShowPostMessageBox = Replaced.messageBox;
        manager->ShowPostProgressBox = Replaced.progressBox;
        manager->StartProgressBar = Replaced.startBar;
        manager->StepProgressBar = Replaced.stepBar;
    }
    Replaced = {};
}

EFI_STATUS LaunchOcProfilePopup(void* handler)
{
    // Profiles live on USB drives only: a disk's volume is no place for them.
    if (EFI_ERROR(InitVolumeList()) || VolumeList.UsbCount == 0) {
        FreeVolumeList();
        ShowMessageBoxByIds(NoProfileVolumeTitle, NoProfileVolumeText, MessageBoxOk, nullptr);
        return EFI_LOAD_ERROR;
    }
    if (!BuildOcProfilePopup)
        return EFI_UNSUPPORTED;
    // A popup left from an earlier call goes first.
    if (profilePopup) {
        ReleaseDialogPage(profilePopup);
        FreeItemTree(profilePopup);
        profilePopup = nullptr;
    }
    profilePopup = BuildOcProfilePopup(handler);
    if (!profilePopup)
        return EFI_OUT_OF_RESOURCES;
    PAGE_NODE* page = CurrentPageRoot;
    PAGE_ITEM* item = CurrentItem;
    CurrentPageRoot = profilePopup;
    ShowDialogPage(profilePopup);
    RunDialogLoop();
    CurrentPageRoot = page;
    CurrentItem = item;
    ReturnToPage(ReturnFocus::CurrentItem);
    return EFI_SUCCESS;
}
