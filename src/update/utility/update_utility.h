// The firmware update utility: a storage page that lists the drives and the capsule files on them, the image check
// through the update driver that the chosen image carries, the flash with its progress bar and the reset after it,
// the unattended flash of a capsule at a flash-update boot, and the method page that asks between storage devices
// and the Internet. The Internet mode builds on the check and flash path declared here.
#pragma once

#include "common/format.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/page_tree.h"
#include "frontend/update_entry.h"
#include "protocols/fw_update.h"

constexpr size_t FlashPathCharacters = 350; // 349 and the terminator
constexpr size_t FlashMessageCharacters = 256;
constexpr size_t FlashTextCharacters = 1024;

struct FLASH_UTILITY_STATE {
    uint8_t VolumesAvailable;
    uint8_t HideStoragePicture;
    uint8_t OfferInternet;
    char16_t CurrentPath[FlashPathCharacters];
    PAGE_NODE* StoragePage;
    PAGE_NODE* MethodPage;
    PAGE_NODE* InternetPage;
    PAGE_NODE* SavedPageRoot;
    PAGE_ITEM* SavedItem;
    uint64_t MethodChoice;
    uint32_t FlashStartCount;
    uint32_t* RemainingCounter;
};
extern FLASH_UTILITY_STATE FlashUtility;

// The utility's pictures in the front end's image package (resources/pictures).
enum UpdatePicture : uint32_t {
    UpdateBannerPicture = 2640,
    UpdateChipPicture = 2641,
    UpdateDrivePicture = 2642,
    UpdateFilePicture = 2643,
    UpdateHelpPicture = 2644,
    UpdateCardPicture = 2645,
    UpdateStickPicture = 2646,
    UpdateChoicePicture = 2647,
    UpdateDownloadPicture = 2648,
};

enum FlashMethod : uint64_t {
    NoMethodChosen = 0,
    MethodStorageDevices = 1,
    MethodInternet = 2,
};

// Ids of the storage page's nodes that the Internet mode refreshes.
enum : uint32_t {
    FlashLookupBase = 2048,
    FlashStorageRootId = 700416,
    FlashPathLineId = 700426,
    FlashInternetButtonId = 700430,
    FlashDriveListId = 700437,
    FlashFolderListId = 700438,
    FlashImageInfoId = 700439,
    FlashHelpPanelId = 700445,
    FlashStatusLineId = 700449,
    FlashProgressBarId = 700450,
    FlashExitId = 700452,
    FlashMethodRootId = 700453,
};

// The utility's pages name their nodes by own id; the lookup id that styles them lies a fixed step above it.
constexpr uint32_t FlashLookup(uint32_t ownId)
{
    return FlashLookupBase + ownId;
}

// A row of one of the utility's page tables: the node, its parent (0 for the root), its widget type, its text and
// what its value holds.
constexpr PAGE_LAYOUT_ROW FlashRow(uint32_t ownId, uint32_t parentId, uint32_t widgetType, EFI_STRING_ID stringId,
                                   ItemValueKind kind)
{
    return {nullptr, stringId, kind, widgetType, parentId, ownId, FlashLookup(ownId)};
}

// At a flash-update boot: flashes the capsule that came with it and resets; returns when there is none or it fails.
void FlashCapsuleOnBoot();

// Readies a page of the utility just built from its rows: every value to be drawn, and the nodes without a text
// (panels, lines, lists) of no item class until the page gives them one.
void PrepareFlashNodes(BuiltPage& page);
void BuildFlashStoragePage();
void ShowCurrentBiosInfo();
void ShowImageBiosInfo();
void ListDriveFolder();
int OnDriveListSelect(PAGE_ITEM* item, void* request);
int OnFileListSelect(PAGE_ITEM* item, void* request);
void OnFlashUtilityKey();

// Starts the update driver that the file's image carries, after the platform verified it; it then serves as the
// update service for that image.
EFI_STATUS LoadImageUpdateDriver(const void* file, uint64_t size);
// The image behind a capsule header, or the whole file.
const uint8_t* CapsuleImage(const void* file, uint64_t size, uint64_t* imageSize);
// EFI_UNSUPPORTED when the service refuses the image, else the status given.
EFI_STATUS CheckImageWithUpdateDriver(const void* image, EFI_STATUS status, FW_UPDATE_PROTOCOL* service);
// On failure the message holds what to show, at most FlashMessageCharacters with the terminator.
EFI_STATUS FlashImage(const void* image, char16_t* message);
void FlashProgressCallback();
// Mode 2 hides the bar, anything else shows it in front.
void ShowFlashProgressBar(uint32_t mode);
void ShowProcessingState();
void ResetAfterFlashNotify(EFI_EVENT event, void* context);
// Copies the text of one string into another and refreshes that node of the Internet page.
void ShowPageStatusText(EFI_STRING_ID target, EFI_STRING_ID source, uint32_t lookupId);

// The check of an image in memory, as for a chosen file: its driver started, its service's check, its facts shown and
// the user asked. Success when the user wants it flashed; every refusal has been shown.
EFI_STATUS CheckUpdateImage(const void* file, uint64_t size, const void** image);
// After a successful flash: the message, and the reset five seconds later or at the user's OK. Does not return.
[[noreturn]] void ResetAfterFlash();

// Set by the Internet mode when it is part of the firmware: the preparation of the network (false when it was
// refused), and the opening of its page. Without them the utility offers storage devices alone.
extern bool (*PrepareInternetUpdate)();
extern void (*OpenInternetPage)();
bool InternetModeAvailable();

// A run-time text of the utility, formatted, under its fixed id in every language.
template <typename... Arguments>
void SetFlashText(EFI_STRING_ID id, WideView format, const Arguments&... arguments)
{
    char16_t text[FlashTextCharacters + 1] = {};
    FormatWideString(std::span{text}, format, arguments...);
    SetDialogString(id, text);
}

// A node of a page refreshed: its subtree marked for a rebuild, and synced when it is on screen.
void RefreshFlashNode(PAGE_NODE* page, uint32_t lookupId);
// The boot mode of the hand-off block; 0 without one.
uint32_t FlashBootMode();

// The method page and the way out.
void BuildUpdateMethodPage();
int OnViaStorageDevices();
int OnViaInternet();
int OnUpdateMethodEnter();
void LeaveFlashUtility();
int OnExitButton();
