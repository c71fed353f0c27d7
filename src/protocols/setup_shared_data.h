// Another driver's way to take over the engine's POST display services. The engine never installs it: it hands the
// driver its shared items and forwards the boxes, menus and the progress bar whenever it is there.
#pragma once

#include "protocols/post_manager.h"

struct SETUP_SHARED_DATA_PROTOCOL {
    static constexpr EFI_GUID Guid = "113FD31A-BE8B-418B-B034-7EAFE5C60C99"_guid;

    enum SharedItem : size_t {
        ItemHiiHandle = 0,
        ItemLanguages = 3,
        ItemGraphicsOutput = 4,
        ItemPostStatus = 5,
        ItemQuietBoot = 6,
        ItemLogoPlacement = 7,
        ItemBootDisabledMarker = 8,
        ItemDriverDisabledMarker = 9,
        ItemLogoTable = 12,
        ItemLogoTableKey = 13,
    };

    decltype(POST_MANAGER_PROTOCOL::ShowPostMessageBox) MessageBox;
    decltype(POST_MANAGER_PROTOCOL::StartProgressBar) StartProgress;
    decltype(POST_MANAGER_PROTOCOL::StepProgressBar) StepProgress;
    void* Reserved3;
    decltype(POST_MANAGER_PROTOCOL::ShowTimedInfoBox) InfoBox;
    decltype(POST_MANAGER_PROTOCOL::ShowPostMenu) Menu;
    decltype(POST_MANAGER_PROTOCOL::ShowButtonBox) ButtonBox;
    decltype(POST_MANAGER_PROTOCOL::ShowPostProgressBox) ProgressBox;
    decltype(POST_MANAGER_PROTOCOL::ShowTextEntryBox) TextEntryBox;
    void* PasswordEntry;
    void* PasswordBox;
    void* PasswordMessage;
    EFI_STATUS (*Initialize)(EFI_HANDLE image, void* systemTable);
    void* Reserved13;
    EFI_STATUS (*SetSharedItem)(size_t index, uint8_t direction, void* item, void* sizeOrItem);
    void* PasswordPrompt;
};
static_assert(offsetof(SETUP_SHARED_DATA_PROTOCOL, SetSharedItem) == 14 * sizeof(void*));
