// The storage page: its layout and styles, the running firmware's facts, the drive and folder lists and the way in.
#include "common/debug.h"
#include "common/format.h"
#include "common/hob_list.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/files/volume_list.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/profiles/profile_paths.h"
#include "frontend/style_list.h"
#include "frontend/widget_events.h"
#include "toolkit/application.h"
#include "toolkit/image_cache.h"
#include "toolkit/widgets/theme.h"
#include "update/utility/update_strings.h"
#include "update/utility/update_utility.h"

#include <algorithm>
#include <cstring>

FLASH_UTILITY_STATE FlashUtility{};

namespace {

constexpr EFI_GUID BoardItemControlVendor = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr EFI_GUID EnterUpdateVendor = "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid;
constexpr size_t HideStoragePictureByte = 9;
constexpr size_t OfferInternetByte = 24;
constexpr uint32_t NonVolatileBootAccess = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint16_t EscScanCode = 0x17;
constexpr char16_t CapsulePatternLower[] = u".cap";
constexpr char16_t CapsulePatternUpper[] = u".CAP";

enum : uint32_t {
    StoragePictureId = 700418,
    InternetFrameId = 700429,
    SeparatorId = 700431,
};

using V = ItemValueKind;
constexpr V NoText = V::ITEM_VALUE_NONE;
constexpr V Text = V::ITEM_VALUE_TEXT;
constexpr V List = V::ITEM_VALUE_OPTION;
constexpr V Count = V::ITEM_VALUE_INT64;

#define ROW(OWN, PARENT, TYPE, STRING, KIND)                                                                           \
    {                                                                                                                  \
        nullptr, STRING, KIND, TYPE, PARENT, OWN, FlashLookupBase + (OWN)                                              \
    }
constexpr PAGE_LAYOUT_ROW StorageRows[] = {
    ROW(700416, 0, 2001, 0, NoText),
    ROW(700417, 700416, 1005, 0, NoText),
    ROW(700418, 700416, 1005, 0, NoText),
    ROW(700419, 700416, 1005, 0, NoText),
    ROW(700420, 700416, 1001, UtilityTitleText, Text),
    ROW(700421, 700416, 1005, 0, NoText),
    ROW(700422, 700416, 1001, FlashHeadingText, Text),
    ROW(700423, 700416, 1001, CurrentModelLine, Text),
    ROW(700424, 700416, 1001, CurrentVersionLine, Text),
    ROW(700425, 700416, 1001, CurrentDateLine, Text),
    ROW(700426, 700416, 1001, PathLine, Text),
    ROW(700427, 700416, 1001, DriveHeadingText, Text),
    ROW(700428, 700416, 1001, FolderHeadingText, Text),
    ROW(700429, 700416, 2001, 0, NoText),
    ROW(700430, 700429, 1002, InternetButtonText, Text),
    ROW(700431, 700416, 1018, 0, NoText),
    ROW(700432, 700416, 2001, 0, NoText),
    ROW(700433, 700432, 1005, 0, NoText),
    ROW(700434, 700432, 1001, StorageHeadingText, Text),
    ROW(700435, 700416, 2001, 0, NoText),
    ROW(700436, 700416, 2001, 0, NoText),
    ROW(700437, 700435, 1004, 0, List),
    ROW(700438, 700436, 1004, 0, List),
    ROW(700439, 700416, 2001, 0, NoText),
    ROW(700440, 700439, 1005, 0, NoText),
    ROW(700441, 700439, 1001, FileHeadingText, Text),
    ROW(700442, 700439, 1001, ImageModelLine, Text),
    ROW(700443, 700439, 1001, ImageVersionLine, Text),
    ROW(700444, 700439, 1001, ImageDateLine, Text),
    ROW(700445, 700416, 2001, 0, NoText),
    ROW(700446, 700445, 1005, 0, NoText),
    ROW(700447, 700445, 1001, HelpHeadingText, Text),
    ROW(700448, 700445, 1001, HelpKeysText, Text),
    ROW(700449, 700416, 1001, StatusLine, Text),
    ROW(700450, 700416, 1012, 0, Count),
    ROW(700451, 700416, 2001, 0, NoText),
    ROW(700452, 700451, 1002, ExitButtonText, Text),
};
#undef ROW
static_assert(std::size(StorageRows) == 37);

using enum LayoutAttr;

// A button's label sits at the top of its box; this brings it to the middle of the 40-pixel buttons.
constexpr int32_t ButtonLabelDrop = 9;

#define AT(OWN) (FlashLookupBase + (OWN))
#define BOX(OWN, X, Y, W, H)                                                                                           \
    StyleRow(AT(OWN), LAYOUT_ATTR_X, X), StyleRow(AT(OWN), LAYOUT_ATTR_Y, Y), StyleRow(AT(OWN), LAYOUT_ATTR_WIDTH, W), \
        StyleRow(AT(OWN), LAYOUT_ATTR_HEIGHT, H)
#define FILLED(OWN, COLOUR)                                                                                            \
    StyleRow(AT(OWN), LAYOUT_ATTR_BACKGROUND_COLOR, COLOUR), StyleRow(AT(OWN), LAYOUT_ATTR_FILL, 1)
#define FRAMED(OWN)                                                                                                    \
    FILLED(OWN, Theme::Panel), StyleRow(AT(OWN), LAYOUT_ATTR_BORDER, 1),                                               \
        StyleRow(AT(OWN), LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line)
#define LABEL(OWN, COLOUR, SIZE)                                                                                       \
    StyleRow(AT(OWN), LAYOUT_ATTR_FOREGROUND_COLOR, COLOUR), StyleRow(AT(OWN), LAYOUT_ATTR_FONT_SIZE, SIZE)
#define BUTTON(OWN)                                                                                                    \
    StyleRow(AT(OWN), LAYOUT_ATTR_ALIGNMENT, 1u), StyleRow(AT(OWN), LAYOUT_ATTR_AUTO_SIZE, 0u),                        \
        StyleRow(AT(OWN), LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),                                                \
        StyleRow(AT(OWN), LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),                                              \
        StyleRow(AT(OWN), LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),                                                \
        StyleRow(AT(OWN), LAYOUT_ATTR_TEXT_FOCUSED, Theme::Background),                                                \
        StyleRow(AT(OWN), LAYOUT_ATTR_OFFSET_Y, ButtonLabelDrop)
#define PICTURE(OWN, ID)                                                                                               \
    StyleRow(AT(OWN), LAYOUT_ATTR_STATE_IMAGE_PACKAGE, CImageCache::FrontEndPackage),                                  \
        StyleRow(AT(OWN), LAYOUT_ATTR_STATE_IMAGE_ID, uint32_t{ID})
#define END(OWN) StyleEnd(AT(OWN))

// A title bar over three columns: the running firmware and the chosen file on the left, the drive list and the folder
// list beside them; the keys, the status and the progress bar along the bottom, Exit at the bottom right.
constexpr STYLE_TABLE_ROW StorageStyles[] = {
    BOX(700416, 0, 0, 1024, 768),
    FILLED(700416, Theme::Background),
    END(700416),
    // The title bar with the utility's mark, the stick that the board can hide, and the card of the running firmware.
    BOX(700417, 0, 0, 1024, 66),
    PICTURE(700417, UpdateBannerPicture),
    END(700417),
    BOX(700418, 952, 72, 40, 40),
    PICTURE(700418, UpdateStickPicture),
    END(700418),
    BOX(700419, 24, 88, 280, 176),
    PICTURE(700419, UpdateCardPicture),
    END(700419),
    BOX(700420, 72, 12, 660, 40),
    LABEL(700420, Theme::Text, Theme::TitleSize),
    END(700420),
    BOX(700421, 40, 100, 20, 20),
    PICTURE(700421, UpdateChipPicture),
    END(700421),
    BOX(700422, 68, 96, 176, 32),
    LABEL(700422, Theme::Accent, Theme::TitleSize),
    END(700422),
    BOX(700423, 40, 144, 248, 28),
    LABEL(700423, Theme::Text, Theme::TextSize),
    END(700423),
    BOX(700424, 40, 176, 248, 28),
    LABEL(700424, Theme::Text, Theme::TextSize),
    END(700424),
    BOX(700425, 40, 208, 248, 28),
    LABEL(700425, Theme::Text, Theme::TextSize),
    END(700425),
    BOX(700426, 328, 120, 672, 24),
    LABEL(700426, Theme::Dim, Theme::LabelSize),
    END(700426),
    BOX(700427, 328, 148, 200, 24),
    LABEL(700427, Theme::Accent, Theme::TextSize),
    END(700427),
    BOX(700428, 544, 148, 456, 24),
    LABEL(700428, Theme::Accent, Theme::TextSize),
    END(700428),
    // The Internet button sits in the title bar; the separator underlines the storage heading.
    BOX(700429, 760, 12, 240, 40),
    END(700429),
    BOX(700430, 0, 0, 240, 40),
    LABEL(700430, Theme::Text, Theme::TextSize),
    BUTTON(700430),
    END(700430),
    BOX(700431, 328, 112, 672, 1),
    FILLED(700431, Theme::Line),
    END(700431),
    BOX(700432, 328, 76, 672, 36),
    END(700432),
    BOX(700433, 0, 6, 20, 20),
    PICTURE(700433, UpdateDrivePicture),
    END(700433),
    BOX(700434, 28, 2, 400, 32),
    LABEL(700434, Theme::Text, Theme::TextSize),
    END(700434),
    BOX(700435, 328, 176, 200, 312),
    FRAMED(700435),
    END(700435),
    BOX(700436, 544, 176, 456, 312),
    FRAMED(700436),
    END(700436),
    BOX(700437, 8, 8, 184, 296),
    LABEL(700437, Theme::Text, Theme::LabelSize),
    END(700437),
    BOX(700438, 8, 8, 440, 296),
    LABEL(700438, Theme::Text, Theme::LabelSize),
    END(700438),
    // The chosen file's facts.
    BOX(700439, 24, 280, 280, 208),
    FRAMED(700439),
    END(700439),
    BOX(700440, 16, 12, 20, 20),
    PICTURE(700440, UpdateFilePicture),
    END(700440),
    BOX(700441, 44, 8, 220, 32),
    LABEL(700441, Theme::Accent, Theme::TitleSize),
    END(700441),
    BOX(700442, 16, 56, 248, 28),
    LABEL(700442, Theme::Text, Theme::TextSize),
    END(700442),
    BOX(700443, 16, 88, 248, 28),
    LABEL(700443, Theme::Text, Theme::TextSize),
    END(700443),
    BOX(700444, 16, 120, 248, 28),
    LABEL(700444, Theme::Text, Theme::TextSize),
    END(700444),
    // Keys, status, progress and Exit.
    BOX(700445, 24, 512, 976, 96),
    FRAMED(700445),
    END(700445),
    BOX(700446, 16, 10, 20, 20),
    PICTURE(700446, UpdateHelpPicture),
    END(700446),
    BOX(700447, 44, 8, 400, 32),
    LABEL(700447, Theme::Accent, Theme::TextSize),
    END(700447),
    BOX(700448, 16, 56, 944, 28),
    LABEL(700448, Theme::Dim, Theme::LabelSize),
    END(700448),
    BOX(700449, 24, 624, 976, 28),
    LABEL(700449, Theme::Text, Theme::TextSize),
    END(700449),
    BOX(700450, 24, 660, 976, 20),
    END(700450),
    BOX(700451, 0, 688, 1024, 80),
    END(700451),
    BOX(700452, 880, 20, 120, 40),
    LABEL(700452, Theme::Text, Theme::TextSize),
    BUTTON(700452),
    END(700452),
    StyleEnd(0),
};
#undef AT
#undef BOX
#undef FILLED
#undef FRAMED
#undef LABEL
#undef BUTTON
#undef END
#undef PICTURE

BuiltPage storagePage;

void OnStorageKey(PAGE_ITEM*, void*)
{
    OnFlashUtilityKey();
}

void OnDriveList(PAGE_ITEM* item, void* request)
{
    OnDriveListSelect(item, request);
}

void OnFolderList(PAGE_ITEM* item, void* request)
{
    OnFileListSelect(item, request);
}

// Only a press opens the page: the pointer entering and leaving the button reports with data.
void OnInternetButton(PAGE_ITEM*, void* data)
{
    if (!data && InternetModeAvailable())
        OpenInternetPage();
}

void OnExit(PAGE_ITEM*, void*)
{
    OnExitButton();
}

LIST_ITEM_PAYLOAD* ListPayload(uint32_t ownId)
{
    PAGE_NODE* node = FlashUtility.StoragePage ? FindNodeByOwnId(FlashUtility.StoragePage, ownId) : nullptr;
    if (!node || !node->HasItem() || node->item->classCode != ItemClass::CancelList)
        return nullptr;
    return static_cast<LIST_ITEM_PAYLOAD*>(node->item->payload);
}

void FreeStoragePage()
{
    for (const uint32_t ownId : {FlashDriveListId, FlashFolderListId})
        if (LIST_ITEM_PAYLOAD* list = ListPayload(ownId))
            FreeListEntries(*list);
    if (FlashUtility.StoragePage)
        ReleaseDialogPage(FlashUtility.StoragePage);
    FreeBuiltPage(storagePage);
    FlashUtility.StoragePage = nullptr;
    FlashStoragePageRoot = nullptr;
}

bool GiveListPayload(PAGE_NODE* root, uint32_t ownId, ItemDataAction callback)
{
    PAGE_NODE* list = FindNodeByOwnId(root, ownId);
    if (!list)
        return true;
    auto* payload = static_cast<LIST_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LIST_ITEM_PAYLOAD)));
    if (!payload)
        return false;
    payload->layout.second = callback;
    FreePoolBuffer(list->item->payload);
    list->item->payload = payload;
    list->item->classCode = ItemClass::CancelList;
    list->actionFlag = 1;
    return true;
}

void SetPathLine()
{
    WideString label = GetHiiString(OwnPackageList(), PathLabelText);
    SetFlashText(PathLine, u"%s%s", label ? label.Data() : u"", FlashUtility.CurrentPath);
}

void ReadBoardItemControl()
{
    Bytes control = ReadVariableToPool(u"SIBoardItemControl", BoardItemControlVendor);
    FlashUtility.HideStoragePicture = control.size() > HideStoragePictureByte ? control[HideStoragePictureByte] : 0;
    FlashUtility.OfferInternet = control.size() > OfferInternetByte ? control[OfferInternetByte] : 0;
}

void ClearUpdateRequest()
{
    uint8_t request = 0;
    ReadVariableExactly(u"EnterNimbUpdate", EnterUpdateVendor, WritableBytesOf(request));
    request = 0;
    WriteVariable(u"EnterNimbUpdate", EnterUpdateVendor, NonVolatileBootAccess, BytesOf(request));
}

} // namespace

void RefreshFlashNode(PAGE_NODE* page, uint32_t lookupId)
{
    PAGE_NODE* node = page ? FindPageNode(page, lookupId) : nullptr;
    if (!node)
        return;
    MarkPageForRefresh(node);
    node->Raise(DirtyRebuild);
    if (node->widget || node->plain)
        SyncPageWidgets(node);
}

uint32_t FlashBootMode()
{
    const EFI_HOB_HANDOFF_INFO_TABLE* handoff = FindHobList();
    return handoff ? static_cast<uint32_t>(handoff->BootMode) : 0;
}

void BuildFlashStoragePage()
{
    FreeStoragePage();
    // The optional rows are left out of a copy, so that the next entry finds them all again.
    PAGE_LAYOUT_ROW rows[std::size(StorageRows)];
    size_t count = 0;
    for (const PAGE_LAYOUT_ROW& row : StorageRows) {
        const bool internet = row.ownId >= InternetFrameId && row.ownId <= SeparatorId;
        const bool offerInternet = FlashUtility.OfferInternet && InternetModeAvailable();
        const bool list = row.ownId == FlashDriveListId || row.ownId == FlashFolderListId;
        if ((internet && !offerInternet) || (list && FlashUtility.VolumesAvailable != 1) ||
            (row.ownId == StoragePictureId && FlashUtility.HideStoragePicture))
            continue;
        rows[count++] = row;
    }
    storagePage = BuildPageFromRows(std::span{rows, count}, ItemClass::PlainText, nullptr);
    PAGE_NODE* root = storagePage.Root();
    if (!root)
        return;
    for (size_t i = 0; i < storagePage.count; ++i) {
        PAGE_NODE& node = storagePage.nodes[i];
        node.layoutKind = LayoutKind::OptionArray;
        node.dirty = DirtyValue;
        if (!node.HasItem())
            continue;
        const LAYOUT_ITEM_PAYLOAD* payload = node.item->Layout();
        if (!payload || payload->stringId == 0)
            node.item->classCode = ItemClass::None;
    }
    root->item->classCode = ItemClass::EscKeys1;
    root->actionFlag = 1;
    SetNodeValueAction(root, FlashStorageRootId, OnStorageKey);
    if (PAGE_NODE* exit = FindNodeByOwnId(root, FlashExitId)) {
        exit->item->classCode = ItemClass::TextWithValue;
        exit->actionFlag = 1;
        SetNodeValueAction(root, FlashExitId, OnExit);
    }
    if (PAGE_NODE* bar = FindNodeByOwnId(root, FlashProgressBarId)) {
        bar->item->classCode = ItemClass::ProgressText;
        bar->layoutKind = static_cast<LayoutKind>(212);
    }
    if (PAGE_NODE* internet = FindNodeByOwnId(root, FlashInternetButtonId)) {
        internet->item->classCode = ItemClass::HoverReporter;
        internet->actionFlag = 1;
        SetNodeValueAction(root, FlashInternetButtonId, OnInternetButton);
    }
    if (!GiveListPayload(root, FlashDriveListId, OnDriveList) ||
        !GiveListPayload(root, FlashFolderListId, OnFolderList)) {
        FreeBuiltPage(storagePage);
        return;
    }
    ApplyStyleTable(root, StorageStyles);
    FlashUtility.StoragePage = root;
    FlashStoragePageRoot = root;
}

void ShowCurrentBiosInfo()
{
    auto* service = LocateProtocol<FW_UPDATE_PROTOCOL>();
    if (!service || !service->Info)
        return;
    const EFI_HII_HANDLE package = OwnPackageList();
    WideString model = GetHiiString(package, ModelLabelText);
    WideString version = GetHiiString(package, VersionLabelText);
    WideString date = GetHiiString(package, DateLabelText);
    const char* modelName = service->Info->ModelName;
    SetFlashText(CurrentModelLine, u"%s %a", model ? model.Data() : u"", modelName ? modelName : "");
    SetFlashText(CurrentVersionLine, u"%s %a%a", version ? version.Data() : u"", RunningFirmwareVersion1,
                 RunningFirmwareVersion2);
    SetFlashText(CurrentDateLine, u"%s%s", date ? date.Data() : u"", RunningFirmwareDate);
}

void ListDriveFolder()
{
    LIST_ITEM_PAYLOAD* list = ListPayload(FlashFolderListId);
    DIRECTORY_LISTING* listing =
        ReadVolumeDirectory(VolumeList, FlashUtility.CurrentPath, CapsulePatternLower, CapsulePatternUpper);
    if (!listing)
        return;
    const size_t count = std::min<uint64_t>(listing->Count, 0xFFFF);
    auto** texts = static_cast<char16_t**>(AllocZeroedPool((count ? count : 1) * sizeof(char16_t*)));
    if (!texts || !list) {
        FreePoolBuffer(texts);
        FreeDirectoryListing(listing);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        texts[i] = ProfileListLine(listing->Times[i], listing->IsFolder[i] != 0, listing->Sizes[i], listing->Names[i])
                       .Release();
    PrintDebugMessage("Setup: update utility lists %s: %d entries\n", FlashUtility.CurrentPath,
                      static_cast<uint32_t>(count));
    FreeDirectoryListing(listing);
    FreeListEntries(*list);
    list->texts = texts;
    list->count = static_cast<uint16_t>(count);
    list->selected = 0;
    FlashUtility.StoragePage->Raise(DirtyRebuild);
    PAGE_NODE* node = FindNodeByOwnId(FlashUtility.StoragePage, FlashFolderListId);
    if (node && (node->widget || node->plain)) {
        SetPathLine();
        ShowDialogPage(FlashUtility.StoragePage, node->item);
        ShowFlashProgressBar(2);
    }
}

int OnDriveListSelect(PAGE_ITEM* item, void* request)
{
    int32_t row = 0;
    if (!HasItem(item) || !request)
        return 0;
    std::memcpy(&row, request, sizeof(row));
    if (row == -1) {
        auto* list = static_cast<LIST_ITEM_PAYLOAD*>(item->payload);
        FreeListEntries(*list);
        const size_t count = VolumeList.SizedNames ? std::min<uint64_t>(VolumeList.Count, 0xFFFF) : 0;
        list->texts = static_cast<char16_t**>(AllocZeroedPool((count ? count : 1) * sizeof(char16_t*)));
        for (size_t i = 0; list->texts && i < count; ++i)
            list->texts[i] = WideString::Copy(ViewOf(VolumeList.SizedNames[i])).Release();
        list->count = list->texts ? static_cast<uint16_t>(count) : 0;
        list->selected = 0;
        return 0;
    }
    if (row == -2) {
        LeaveFlashUtility();
        return 0;
    }
    if (row < 0 || static_cast<uint64_t>(row) >= VolumeList.Count)
        return 0;
    FormatWideString(std::span{FlashUtility.CurrentPath}, u"fs%d:\\", static_cast<uint32_t>(row));
    ListDriveFolder();
    return 0;
}

void OnFlashUtilityKey()
{
    CApplication* application = CApplication::GetInstance();
    if (application && application->lastKey.Key.ScanCode == EscScanCode)
        LeaveFlashUtility();
}

void EnterFlashUtility()
{
    FlashUtility.VolumesAvailable = 1;
    if (EFI_ERROR(InitVolumeList()) || VolumeList.Count == 0) {
        FreeVolumeList();
        FlashUtility.VolumesAvailable = 0;
    }
    ReadBoardItemControl();
    std::memset(FlashUtility.CurrentPath, 0, sizeof(FlashUtility.CurrentPath));
    FormatWideString(std::span{FlashUtility.CurrentPath}, u"%s", u"fs0:\\");
    SetPathLine();
    BuildFlashStoragePage();
    if (!FlashUtility.StoragePage)
        return;
    if (FlashUtility.OfferInternet == 1 && InternetModeAvailable()) {
        WideString offline = GetHiiString(OwnPackageList(), InternetOfflineText);
        SetFlashText(InternetButtonText, u"%s", offline ? offline.Data() : u"");
        RefreshFlashNode(FlashUtility.StoragePage, FlashLookupBase + FlashInternetButtonId);
    }
    ShowCurrentBiosInfo();
    if (FlashUtility.VolumesAvailable)
        ListDriveFolder();
    FlashUtility.SavedPageRoot = CurrentPageRoot;
    FlashUtility.SavedItem = CurrentItem;
    ShowDialogPage(FlashUtility.StoragePage, nullptr);
    ShowFlashProgressBar(2);
    CurrentPageRoot = FlashUtility.StoragePage;
    PrintDebugMessage("Setup: update utility shown\n");
    FlashCapsuleOnBoot();
    const uint32_t bootMode = FlashBootMode();
    if (FlashUtility.OfferInternet && InternetModeAvailable() && bootMode != BOOT_ON_FLASH_UPDATE &&
        bootMode != BOOT_IN_RECOVERY_MODE) {
        BuildUpdateMethodPage();
        if (FlashUtility.MethodPage) {
            ShowDialogPage(FlashUtility.MethodPage, nullptr);
            PrintDebugMessage("Setup: update method page shown\n");
        }
    }
    ClearUpdateRequest();
}

void LaunchFlashUtility()
{
    EnterFlashUtility();
}
