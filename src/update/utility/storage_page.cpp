// The storage page: its layout and styles, the running firmware's facts, the drive and folder lists and the way in.
#include "common/debug.h"
#include "common/format.h"
#include "common/hob_list.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_list.h"
#include "frontend/files/volume_list.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/profiles/profile_paths.h"
#include "frontend/style_groups.h"
#include "frontend/widget_events.h"
#include "toolkit/application.h"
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

constexpr PAGE_LAYOUT_ROW StorageRows[] = {
    FlashRow(700416, 0, 2001, 0, NoText),
    FlashRow(700417, 700416, 1005, 0, NoText),
    FlashRow(700418, 700416, 1005, 0, NoText),
    FlashRow(700419, 700416, 1005, 0, NoText),
    FlashRow(700420, 700416, 1001, UtilityTitleText, Text),
    FlashRow(700421, 700416, 1005, 0, NoText),
    FlashRow(700422, 700416, 1001, FlashHeadingText, Text),
    FlashRow(700423, 700416, 1001, CurrentModelLine, Text),
    FlashRow(700424, 700416, 1001, CurrentVersionLine, Text),
    FlashRow(700425, 700416, 1001, CurrentDateLine, Text),
    FlashRow(700426, 700416, 1001, PathLine, Text),
    FlashRow(700427, 700416, 1001, DriveHeadingText, Text),
    FlashRow(700428, 700416, 1001, FolderHeadingText, Text),
    FlashRow(700429, 700416, 2001, 0, NoText),
    FlashRow(700430, 700429, 1002, InternetButtonText, Text),
    FlashRow(700431, 700416, 1018, 0, NoText),
    FlashRow(700432, 700416, 2001, 0, NoText),
    FlashRow(700433, 700432, 1005, 0, NoText),
    FlashRow(700434, 700432, 1001, StorageHeadingText, Text),
    FlashRow(700435, 700416, 2001, 0, NoText),
    FlashRow(700436, 700416, 2001, 0, NoText),
    FlashRow(700437, 700435, 1004, 0, List),
    FlashRow(700438, 700436, 1004, 0, List),
    FlashRow(700439, 700416, 2001, 0, NoText),
    FlashRow(700440, 700439, 1005, 0, NoText),
    FlashRow(700441, 700439, 1001, FileHeadingText, Text),
    FlashRow(700442, 700439, 1001, ImageModelLine, Text),
    FlashRow(700443, 700439, 1001, ImageVersionLine, Text),
    FlashRow(700444, 700439, 1001, ImageDateLine, Text),
    FlashRow(700445, 700416, 2001, 0, NoText),
    FlashRow(700446, 700445, 1005, 0, NoText),
    FlashRow(700447, 700445, 1001, HelpHeadingText, Text),
    FlashRow(700448, 700445, 1001, HelpKeysText, Text),
    FlashRow(700449, 700416, 1001, StatusLine, Text),
    FlashRow(700450, 700416, 1012, 0, Count),
    FlashRow(700451, 700416, 2001, 0, NoText),
    FlashRow(700452, 700451, 1002, ExitButtonText, Text),
};
static_assert(std::size(StorageRows) == 37);

// A title bar over three columns: the running firmware and the chosen file on the left, the drive list and the folder
// list beside them; the keys, the status and the progress bar along the bottom, Exit at the bottom right.
constexpr STYLE_TABLE_ROW StorageStyles[] = {
    STYLE_BOX(FlashLookup(700416), 0, 0, 1024, 768),
    STYLE_FILLED(FlashLookup(700416), Theme::Background),
    StyleEnd(FlashLookup(700416)),
    // The title bar with the utility's mark, the stick that the board can hide, and the card of the running firmware.
    STYLE_BOX(FlashLookup(700417), 0, 0, 1024, 66),
    STYLE_PICTURE(FlashLookup(700417), UpdateBannerPicture),
    StyleEnd(FlashLookup(700417)),
    STYLE_BOX(FlashLookup(700418), 952, 72, 40, 40),
    STYLE_PICTURE(FlashLookup(700418), UpdateStickPicture),
    StyleEnd(FlashLookup(700418)),
    STYLE_BOX(FlashLookup(700419), 24, 88, 280, 176),
    STYLE_PICTURE(FlashLookup(700419), UpdateCardPicture),
    StyleEnd(FlashLookup(700419)),
    STYLE_BOX(FlashLookup(700420), 72, 12, 660, 40),
    STYLE_LABEL(FlashLookup(700420), Theme::Text, Theme::TitleSize),
    StyleEnd(FlashLookup(700420)),
    STYLE_BOX(FlashLookup(700421), 40, 100, 20, 20),
    STYLE_PICTURE(FlashLookup(700421), UpdateChipPicture),
    StyleEnd(FlashLookup(700421)),
    STYLE_BOX(FlashLookup(700422), 68, 96, 176, 32),
    STYLE_LABEL(FlashLookup(700422), Theme::Accent, Theme::TitleSize),
    StyleEnd(FlashLookup(700422)),
    STYLE_BOX(FlashLookup(700423), 40, 144, 248, 28),
    STYLE_LABEL(FlashLookup(700423), Theme::Text, Theme::TextSize),
    StyleEnd(FlashLookup(700423)),
    STYLE_BOX(FlashLookup(700424), 40, 176, 248, 28),
    STYLE_LABEL(FlashLookup(700424), Theme::Text, Theme::TextSize),
    StyleEnd(FlashLookup(700424)),
    STYLE_BOX(FlashLookup(700425), 40, 208, 248, 28),
    STYLE_LABEL(FlashLookup(700425), Theme::Text, Theme::TextSize),
    StyleEnd(FlashLookup(700425)),
    STYLE_BOX(FlashLookup(700426), 328, 120, 672, 24),
    STYLE_LABEL(FlashLookup(700426), Theme::Dim, Theme::LabelSize),
    StyleEnd(FlashLookup(700426)),
    STYLE_BOX(FlashLookup(700427), 328, 148, 200, 24),
    STYLE_LABEL(FlashLookup(700427), Theme::Accent, Theme::TextSize),
    StyleEnd(FlashLookup(700427)),
    STYLE_BOX(FlashLookup(700428), 544, 148, 456, 24),
    STYLE_LABEL(FlashLookup(700428), Theme::Accent, Theme::TextSize),
    StyleEnd(FlashLookup(700428)),
    // The Internet button sits in the title bar; the separator underlines the storage heading.
    STYLE_BOX(FlashLookup(700429), 760, 12, 240, 40),
    StyleEnd(FlashLookup(700429)),
    STYLE_BOX(FlashLookup(700430), 0, 0, 240, 40),
    STYLE_LABEL(FlashLookup(700430), Theme::Text, Theme::TextSize),
    STYLE_PUSH_BUTTON(FlashLookup(700430)),
    StyleEnd(FlashLookup(700430)),
    STYLE_BOX(FlashLookup(700431), 328, 112, 672, 1),
    STYLE_FILLED(FlashLookup(700431), Theme::Line),
    StyleEnd(FlashLookup(700431)),
    STYLE_BOX(FlashLookup(700432), 328, 76, 672, 36),
    StyleEnd(FlashLookup(700432)),
    STYLE_BOX(FlashLookup(700433), 0, 6, 20, 20),
    STYLE_PICTURE(FlashLookup(700433), UpdateDrivePicture),
    StyleEnd(FlashLookup(700433)),
    STYLE_BOX(FlashLookup(700434), 28, 2, 400, 32),
    STYLE_LABEL(FlashLookup(700434), Theme::Text, Theme::TextSize),
    StyleEnd(FlashLookup(700434)),
    STYLE_BOX(FlashLookup(700435), 328, 176, 200, 312),
    STYLE_FRAMED(FlashLookup(700435)),
    StyleEnd(FlashLookup(700435)),
    STYLE_BOX(FlashLookup(700436), 544, 176, 456, 312),
    STYLE_FRAMED(FlashLookup(700436)),
    StyleEnd(FlashLookup(700436)),
    STYLE_BOX(FlashLookup(700437), 8, 8, 184, 296),
    STYLE_LABEL(FlashLookup(700437), Theme::Text, Theme::LabelSize),
    StyleEnd(FlashLookup(700437)),
    STYLE_BOX(FlashLookup(700438), 8, 8, 440, 296),
    STYLE_LABEL(FlashLookup(700438), Theme::Text, Theme::LabelSize),
    StyleEnd(FlashLookup(700438)),
    // The chosen file's facts.
    STYLE_BOX(FlashLookup(700439), 24, 280, 280, 208),
    STYLE_FRAMED(FlashLookup(700439)),
    StyleEnd(FlashLookup(700439)),
    STYLE_BOX(FlashLookup(700440), 16, 12, 20, 20),
    STYLE_PICTURE(FlashLookup(700440), UpdateFilePicture),
    StyleEnd(FlashLookup(700440)),
    STYLE_BOX(FlashLookup(700441), 44, 8, 220, 32),
    STYLE_LABEL(FlashLookup(700441), Theme::Accent, Theme::TitleSize),
    StyleEnd(FlashLookup(700441)),
    STYLE_BOX(FlashLookup(700442), 16, 56, 248, 28),
    STYLE_LABEL(FlashLookup(700442), Theme::Text, Theme::TextSize),
    StyleEnd(FlashLookup(700442)),
    STYLE_BOX(FlashLookup(700443), 16, 88, 248, 28),
    STYLE_LABEL(FlashLookup(700443), Theme::Text, Theme::TextSize),
    StyleEnd(FlashLookup(700443)),
    STYLE_BOX(FlashLookup(700444), 16, 120, 248, 28),
    STYLE_LABEL(FlashLookup(700444), Theme::Text, Theme::TextSize),
    StyleEnd(FlashLookup(700444)),
    // Keys, status, progress and Exit.
    STYLE_BOX(FlashLookup(700445), 24, 512, 976, 96),
    STYLE_FRAMED(FlashLookup(700445)),
    StyleEnd(FlashLookup(700445)),
    STYLE_BOX(FlashLookup(700446), 16, 10, 20, 20),
    STYLE_PICTURE(FlashLookup(700446), UpdateHelpPicture),
    StyleEnd(FlashLookup(700446)),
    STYLE_BOX(FlashLookup(700447), 44, 8, 400, 32),
    STYLE_LABEL(FlashLookup(700447), Theme::Accent, Theme::TextSize),
    StyleEnd(FlashLookup(700447)),
    STYLE_BOX(FlashLookup(700448), 16, 56, 944, 28),
    STYLE_LABEL(FlashLookup(700448), Theme::Dim, Theme::LabelSize),
    StyleEnd(FlashLookup(700448)),
    STYLE_BOX(FlashLookup(700449), 24, 624, 976, 28),
    STYLE_LABEL(FlashLookup(700449), Theme::Text, Theme::TextSize),
    StyleEnd(FlashLookup(700449)),
    STYLE_BOX(FlashLookup(700450), 24, 660, 976, 20),
    StyleEnd(FlashLookup(700450)),
    STYLE_BOX(FlashLookup(700451), 0, 688, 1024, 80),
    StyleEnd(FlashLookup(700451)),
    STYLE_BOX(FlashLookup(700452), 880, 20, 120, 40),
    STYLE_LABEL(FlashLookup(700452), Theme::Text, Theme::TextSize),
    STYLE_PUSH_BUTTON(FlashLookup(700452)),
    StyleEnd(FlashLookup(700452)),
    StyleEnd(0),
};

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

void FreeStoragePage()
{
    for (const uint32_t ownId : {FlashDriveListId, FlashFolderListId})
        if (LIST_ITEM_PAYLOAD* list = DialogListPayload(FlashUtility.StoragePage, ownId))
            FreeListEntries(*list);
    if (FlashUtility.StoragePage)
        ReleaseDialogPage(FlashUtility.StoragePage);
    FreeBuiltPage(storagePage);
    FlashUtility.StoragePage = nullptr;
    FlashStoragePageRoot = nullptr;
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

void PrepareFlashNodes(BuiltPage& page)
{
    for (size_t i = 0; i < page.count; ++i) {
        PAGE_NODE& node = page.nodes[i];
        node.dirty = DirtyValue;
        const LAYOUT_ITEM_PAYLOAD* payload = node.HasItem() ? node.item->Layout() : nullptr;
        if (node.HasItem() && (!payload || payload->stringId == 0))
            node.item->classCode = ItemClass::None;
    }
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
    for (size_t i = 0; i < storagePage.count; ++i)
        storagePage.nodes[i].layoutKind = LayoutKind::OptionArray;
    PrepareFlashNodes(storagePage);
    SetNodeAction(root, FlashStorageRootId, ItemClass::EscKeys1, OnStorageKey);
    SetNodeAction(root, FlashExitId, ItemClass::TextWithValue, OnExit);
    if (PAGE_NODE* bar = FindNodeByOwnId(root, FlashProgressBarId)) {
        bar->item->classCode = ItemClass::ProgressText;
        bar->layoutKind = LayoutKind::ProgressBar;
    }
    SetNodeAction(root, FlashInternetButtonId, ItemClass::HoverReporter, OnInternetButton);
    if (!GiveDialogList(root, FlashDriveListId, OnDriveList) ||
        !GiveDialogList(root, FlashFolderListId, OnFolderList)) {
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
    LIST_ITEM_PAYLOAD* list = DialogListPayload(FlashUtility.StoragePage, FlashFolderListId);
    DIRECTORY_LISTING* listing =
        ReadVolumeDirectory(VolumeList, FlashUtility.CurrentPath, CapsulePatternLower, CapsulePatternUpper);
    if (!listing)
        return;
    const bool shown = list && ShowListingInList(*list, *listing);
    FreeDirectoryListing(listing);
    if (!shown)
        return;
    PrintDebugMessage("Setup: update utility lists %s: %d entries\n", FlashUtility.CurrentPath,
                      static_cast<uint32_t>(list->count));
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
        if (FlashUtility.MethodPage)
            ShowDialogPage(FlashUtility.MethodPage, nullptr);
    }
    ClearUpdateRequest();
}

void LaunchFlashUtility()
{
    EnterFlashUtility();
}
