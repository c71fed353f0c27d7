#include "frontend/profiles/oc_profile_page.h"

#include "common/debug.h"
#include "common/format.h"
#include "common/pool.h"
#include "engine/text/strings.h"
#include "frontend/board_data/board_data.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/edit_box.h"
#include "frontend/files/volume_list.h"
#include "frontend/page_display.h"
#include "frontend/profiles/profile_paths.h"
#include "frontend/profiles/settings_report.h"
#include "frontend/style_list.h"
#include "frontend/widget_events.h"
#include "generated/build_date.h"
#include "toolkit/application.h"
#include "toolkit/widgets/theme.h"

#include <cstring>

PAGE_NODE* OcProfilePopupRoot = nullptr;
char16_t* OcProfilePath = nullptr;
OC_PROFILE_HANDLER OcProfileHandler = nullptr;
MESSAGE_BOX_RECORD OcProfileMessage{671, 0};
uint8_t OcProfileHideFramePicture = 0;

namespace {

enum : EFI_STRING_ID {
    EmptyText = 642,
    LoadQuestion = 645,
    LoadedText = 646,
    LoadFailedText = 647,
    ReadFailedText = 649,
    SaveQuestion = 651,
    SavedTitle = 652,
    SaveFailedText = 653,
    LeaveQuestion = 655,
    PathLabel = 662,
    PathLine = 663,
    ModelLabel = 665,
    ModelLine = 666,
    VersionLabel = 667,
    VersionLine = 668,
    DateLabel = 669,
    DateLine = 670,
    ProfileTitle = 671,
    ReportQuestion = 673,
};

constexpr uint32_t LookupBase = 702464;
constexpr uint16_t F2Key = 0x0C;
constexpr uint16_t EscKey = 0x17;
constexpr uint32_t CtrlKeys = 0x04 | 0x08;
constexpr uint64_t NameCharacters = 20;
constexpr size_t MessageCharacters = 99;
constexpr uint64_t CreateMode = EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr char16_t ProfilePatternLower[] = u".cmo";
constexpr char16_t ProfilePatternUpper[] = u".CMO";
constexpr uint64_t DamagedProfile = static_cast<uint64_t>(-1);
constexpr uint64_t OtherPlatform = static_cast<uint64_t>(-2);
constexpr uint64_t OtherProcessor = static_cast<uint64_t>(-3);

BuiltPage page;

void OnPageKey(PAGE_ITEM*, void*)
{
    SaveOcProfile();
}

void OnDrive(PAGE_ITEM* item, void* request)
{
    OnOcProfileDrive(item, request);
}

void OnFile(PAGE_ITEM* item, void* request)
{
    LoadOcProfile(item, request);
}

void OnExit(PAGE_ITEM*, void*)
{
    ConfirmLeaveOcProfile();
}

using V = ItemValueKind;
constexpr V NoText = V::ITEM_VALUE_NONE;
constexpr V Text = V::ITEM_VALUE_TEXT;
constexpr V List = V::ITEM_VALUE_OPTION;

#define ROW(N, STRING, KIND, TYPE, PARENT, OWN)                                                                        \
    {                                                                                                                  \
        nullptr, STRING, KIND, TYPE, PARENT, OWN, LookupBase + (N)                                                     \
    }
constexpr PAGE_LAYOUT_ROW Rows[] = {
    ROW(0, 0, NoText, 2001, 0, 700416),       ROW(1, 0, NoText, 1005, 700416, 700417),
    ROW(2, 0, NoText, 1005, 700416, 700419),  ROW(3, 0, NoText, 1005, 700416, 700420),
    ROW(4, 643, Text, 1001, 700416, 700418),  ROW(5, 0, NoText, 1005, 700416, 700421),
    ROW(6, 664, Text, 1001, 700416, 700422),  ROW(7, 666, Text, 1001, 700416, 700423),
    ROW(8, 668, Text, 1001, 700416, 700424),  ROW(9, 670, Text, 1001, 700416, 700425),
    ROW(10, 663, Text, 1001, 700416, 700426), ROW(11, 658, Text, 1001, 700416, 700427),
    ROW(12, 659, Text, 1001, 700416, 700428), ROW(13, 0, NoText, 2001, 700416, 700429),
    ROW(14, 0, NoText, 2001, 700416, 700430), ROW(15, 0, List, 1004, 700429, 700431),
    ROW(16, 0, List, 1004, 700430, 700432),   ROW(17, 0, NoText, 2001, 700416, 700433),
    ROW(18, 0, NoText, 1005, 700433, 700434), ROW(19, 660, Text, 1001, 700433, 700435),
    ROW(20, 657, Text, 1001, 700433, 700436), ROW(21, 0, NoText, 2001, 700416, 700437),
    ROW(22, 661, Text, 1002, 700437, 700438),
};
#undef ROW

using enum LayoutAttr;

#define BOX(N, X, Y, W, H)                                                                                             \
    StyleRow(LookupBase + (N), LAYOUT_ATTR_X, X), StyleRow(LookupBase + (N), LAYOUT_ATTR_Y, Y),                        \
        StyleRow(LookupBase + (N), LAYOUT_ATTR_WIDTH, W), StyleRow(LookupBase + (N), LAYOUT_ATTR_HEIGHT, H)
#define FILLED(N, COLOUR)                                                                                              \
    StyleRow(LookupBase + (N), LAYOUT_ATTR_BACKGROUND_COLOR, COLOUR), StyleRow(LookupBase + (N), LAYOUT_ATTR_FILL, 1)
#define LABEL(N, COLOUR, SIZE)                                                                                         \
    StyleRow(LookupBase + (N), LAYOUT_ATTR_FOREGROUND_COLOR, COLOUR),                                                  \
        StyleRow(LookupBase + (N), LAYOUT_ATTR_FONT_SIZE, SIZE)
#define END(N) StyleEnd(LookupBase + (N))

// The page fills the screen: a title bar, the firmware's facts on the left, the drive and folder lists beside them,
// the keys along the bottom and Exit at the bottom right.
constexpr STYLE_TABLE_ROW Styles[] = {
    BOX(0, 0, 0, 1024, 768),
    FILLED(0, Theme::Background),
    END(0),
    // Title bar, its accent line, and the panel of the firmware's facts.
    BOX(1, 0, 0, 1024, 64),
    FILLED(1, Theme::Panel),
    END(1),
    BOX(2, 0, 64, 1024, 2),
    FILLED(2, Theme::Accent),
    END(2),
    BOX(3, 24, 96, 280, 392),
    FILLED(3, Theme::Panel),
    StyleRow(LookupBase + 3, LAYOUT_ATTR_BORDER, 1),
    StyleRow(LookupBase + 3, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),
    END(3),
    BOX(4, 24, 12, 976, 40),
    LABEL(4, Theme::Text, Theme::TitleSize),
    END(4),
    BOX(5, 40, 144, 248, 1),
    FILLED(5, Theme::Line),
    END(5),
    BOX(6, 40, 108, 248, 32),
    LABEL(6, Theme::Accent, Theme::TitleSize),
    END(6),
    BOX(7, 40, 160, 248, 28),
    LABEL(7, Theme::Text, Theme::TextSize),
    END(7),
    BOX(8, 40, 196, 248, 28),
    LABEL(8, Theme::Text, Theme::TextSize),
    END(8),
    BOX(9, 40, 232, 248, 28),
    LABEL(9, Theme::Text, Theme::TextSize),
    END(9),
    BOX(10, 328, 80, 672, 28),
    LABEL(10, Theme::Dim, Theme::TextSize),
    END(10),
    BOX(11, 328, 112, 200, 28),
    LABEL(11, Theme::Accent, Theme::TextSize),
    END(11),
    BOX(12, 544, 112, 456, 28),
    LABEL(12, Theme::Accent, Theme::TextSize),
    END(12),
    // The two lists, each in a bordered panel of its own.
    BOX(13, 328, 144, 200, 344),
    FILLED(13, Theme::Panel),
    StyleRow(LookupBase + 13, LAYOUT_ATTR_BORDER, 1),
    StyleRow(LookupBase + 13, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),
    END(13),
    BOX(14, 544, 144, 456, 344),
    FILLED(14, Theme::Panel),
    StyleRow(LookupBase + 14, LAYOUT_ATTR_BORDER, 1),
    StyleRow(LookupBase + 14, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),
    END(14),
    BOX(15, 8, 8, 184, 328),
    LABEL(15, Theme::Text, Theme::LabelSize),
    END(15),
    BOX(16, 8, 8, 440, 328),
    LABEL(16, Theme::Text, Theme::LabelSize),
    END(16),
    // Keys and Exit.
    BOX(17, 24, 512, 976, 168),
    FILLED(17, Theme::Panel),
    StyleRow(LookupBase + 17, LAYOUT_ATTR_BORDER, 1),
    StyleRow(LookupBase + 17, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),
    END(17),
    BOX(18, 16, 48, 944, 1),
    FILLED(18, Theme::Line),
    END(18),
    BOX(19, 16, 8, 400, 36),
    LABEL(19, Theme::Accent, Theme::TextSize),
    END(19),
    BOX(20, 16, 60, 944, 100),
    LABEL(20, Theme::Dim, Theme::TextSize),
    END(20),
    BOX(21, 0, 688, 1024, 80),
    END(21),
    BOX(22, 880, 20, 120, 40),
    LABEL(22, Theme::Text, Theme::TextSize),
    StyleRow(LookupBase + 22, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleRow(LookupBase + 22, LAYOUT_ATTR_AUTO_SIZE, 0u),
    StyleRow(LookupBase + 22, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),
    StyleRow(LookupBase + 22, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),
    StyleRow(LookupBase + 22, LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),
    StyleRow(LookupBase + 22, LAYOUT_ATTR_TEXT_FOCUSED, Theme::Background),
    END(22),
    StyleEnd(0),
};
#undef BOX
#undef FILLED
#undef LABEL
#undef END

CApplication* Application()
{
    return CApplication::GetInstance();
}

// Keeps the page on screen after a box, whose end also ended the page's loop.
void StayOnPage()
{
    RunDialogLoop();
}

bool RowOf(void* request, int32_t& row)
{
    if (!request)
        return false;
    std::memcpy(&row, request, sizeof(row));
    return true;
}

LIST_ITEM_PAYLOAD* ListPayload(uint32_t ownId)
{
    PAGE_NODE* node = OcProfilePopupRoot ? FindNodeByOwnId(OcProfilePopupRoot, ownId) : nullptr;
    if (!node || !node->HasItem() || node->item->classCode != ItemClass::CancelList)
        return nullptr;
    return static_cast<LIST_ITEM_PAYLOAD*>(node->item->payload);
}

void FreePageLists()
{
    for (const uint32_t ownId : {OcProfileDriveListId, OcProfileFileListId})
        if (LIST_ITEM_PAYLOAD* list = ListPayload(ownId))
            FreeListEntries(*list);
}

void SetPathString()
{
    char16_t text[ProfilePathCharacters + 16] = {};
    WideString label = GetHiiString(OwnPackageList(), PathLabel);
    FormatWideString(std::span{text}, u"%s%s", label ? label.Data() : u"", OcProfilePath ? OcProfilePath : u"");
    SetDialogString(PathLine, text);
}

void SetFirmwareStrings()
{
    char16_t text[128] = {};
    WideString model = GetHiiString(OwnPackageList(), ModelLabel);
    FormatWideString(std::span{text}, u"%s %a", model ? model.Data() : u"", BoardModelName);
    SetDialogString(ModelLine, text);
    WideString version = GetHiiString(OwnPackageList(), VersionLabel);
    FormatWideString(std::span{text}, u"%s %a%a", version ? version.Data() : u"", FirmwareVersionMajor,
                     FirmwareVersionMinor);
    SetDialogString(VersionLine, text);
    WideString date = GetHiiString(OwnPackageList(), DateLabel);
    FormatWideString(std::span{text}, u"%s%s", date ? date.Data() : u"", FirmwareBuildDate);
    SetDialogString(DateLine, text);
}

DIRECTORY_LISTING* ListProfiles(const char16_t* path)
{
    return ReadVolumeDirectory(VolumeList, path, ProfilePatternLower, ProfilePatternUpper);
}

// Lists the folder into the file list and makes it the page's path; a folder that cannot be listed changes
// nothing, so the path always names what the list shows.
bool ShowFolder(const char16_t* path)
{
    LIST_ITEM_PAYLOAD* list = ListPayload(OcProfileFileListId);
    DIRECTORY_LISTING* listing = ListProfiles(path);
    if (!listing)
        return false;
    const size_t count = listing->Count < 0xFFFF ? static_cast<size_t>(listing->Count) : 0xFFFF;
    auto** texts = static_cast<char16_t**>(AllocZeroedPool((count ? count : 1) * sizeof(char16_t*)));
    if (!texts || !list) {
        FreePoolBuffer(texts);
        FreeDirectoryListing(listing);
        return false;
    }
    for (size_t i = 0; i < count; ++i)
        texts[i] = ProfileListLine(listing->Times[i], listing->IsFolder[i] != 0, listing->Sizes[i], listing->Names[i])
                       .Release();
    FreeDirectoryListing(listing);
    FreeListEntries(*list);
    list->texts = texts;
    list->count = static_cast<uint16_t>(count);
    list->selected = 0;
    if (path != OcProfilePath) {
        std::memset(OcProfilePath, 0, ProfilePathCharacters * sizeof(char16_t));
        std::memcpy(OcProfilePath, path, std::min(ViewOf(path).size(), ProfilePathCharacters - 1) * sizeof(char16_t));
    }
    OcProfilePopupRoot->Raise(8);
    PAGE_NODE* node = FindNodeByOwnId(OcProfilePopupRoot, OcProfileFileListId);
    if (node && (node->widget || node->plain)) {
        SetPathString();
        ShowPageTree(OcProfilePopupRoot, node->item);
    }
    return true;
}

// The path with a name and an ending after it, when it fits.
bool FileName(char16_t (&name)[ProfilePathCharacters], const char16_t* file, const char16_t* ending)
{
    std::memset(name, 0, sizeof(name));
    const size_t written = FormatWideString(std::span{name}, u"%s%s%s", OcProfilePath, file, ending);
    return written + 1 < ProfilePathCharacters;
}

void ShowSaved(const char16_t* fileName)
{
    PrintDebugMessage("Setup: O.C. profile page wrote %s\n", fileName);
    char16_t text[MessageCharacters + 1] = {};
    FormatWideString(std::span{text}, u"BIOS settings saved: %s", fileName);
    ShowMessageBoxByIdAndText(SavedTitle, text, MessageBoxOk, nullptr);
}

void ShowSaveFailed()
{
    PrintDebugMessage("Setup: O.C. profile page saved nothing\n");
    OcProfileMessage.message = SaveFailedText;
    ShowMessageBox(OcProfileMessage, MessageBoxOk);
}

void ShowCannotCreate()
{
    PrintDebugMessage("Setup: O.C. profile page cannot create the file\n");
    ShowMessageBoxByTexts(u"OC Profile", u"USB flash drive with NTFS format is not supported.", MessageBoxOk, nullptr);
}

// A file made anew: an older one of the name goes first, so that nothing of it is left behind the new bytes.
EFI_FILE_PROTOCOL* CreateAnew(const char16_t* name)
{
    if (EFI_FILE_PROTOCOL* old = OpenVolumeFile(VolumeList, name, CreateMode))
        old->Delete(old);
    return OpenVolumeFile(VolumeList, name, CreateMode);
}

// True when the file took every byte; the file is closed either way, and one that did not take them all is
// deleted, so that no cut profile or report is left to be loaded or read later.
bool WriteAndClose(EFI_FILE_PROTOCOL* file, const void* bytes, uint64_t size)
{
    uint64_t written = 0;
    const bool whole = WriteWholeFile(file, bytes, &written, size) == size && written == size;
    // Delete closes the handle whether or not it could delete the file.
    if (whole)
        file->Close(file);
    else
        file->Delete(file);
    return whole;
}

// Ctrl+F2: the report of every setting, as name_setting.txt. False when the page ends.
bool SaveReport()
{
    char16_t typed[NameCharacters + 1] = {};
    ShowEditBox(OwnPackageList(), ProfileTitle, ReportQuestion, typed, NameCharacters);
    if (!typed[0])
        return true;
    char16_t name[ProfilePathCharacters];
    if (!IsPlainFileName(typed) || !FileName(name, typed, u"_setting.txt")) {
        ShowSaveFailed();
        return true;
    }
    FreeSettingsReport();
    BuildSettingsReport();
    if (ReportLineCount == 0 || !SettingsReportText) {
        FreeSettingsReport();
        return true;
    }
    EFI_FILE_PROTOCOL* file = CreateAnew(name);
    if (!file) {
        FreeSettingsReport();
        ShowCannotCreate();
        return false;
    }
    if (WriteAndClose(file, SettingsReportText, SettingsReportSize))
        ShowSaved(name);
    else
        ShowSaveFailed();
    FreeSettingsReport();
    return true;
}

// F2: the driver's profile, as name.CMO. False when the page ends.
bool SaveProfile()
{
    char16_t typed[NameCharacters + 1] = {};
    ShowEditBox(OwnPackageList(), ProfileTitle, SaveQuestion, typed, NameCharacters);
    if (!typed[0])
        return true;
    char16_t name[ProfilePathCharacters];
    if (!IsPlainFileName(typed) || !FileName(name, typed, u".CMO")) {
        ShowSaveFailed();
        return true;
    }
    // The driver is asked first: a profile it cannot give leaves an older file of the name as it was.
    uint64_t size = 0;
    void* bytes = nullptr;
    if (OcProfileHandler)
        OcProfileHandler(1, &size, &bytes);
    if (!bytes || size == 0) {
        ShowSaveFailed();
        return true;
    }
    EFI_FILE_PROTOCOL* file = CreateAnew(name);
    if (!file) {
        ShowCannotCreate();
        return false;
    }
    if (WriteAndClose(file, bytes, size))
        ShowSaved(name);
    else
        ShowSaveFailed();
    return true;
}

void LoadProfileFile(const char16_t* name)
{
    uint8_t answer = 1;
    ShowMessageBoxByIds(ProfileTitle, LoadQuestion, MessageBoxYesNo, &answer);
    if (answer != 0) {
        StayOnPage();
        return;
    }
    EFI_FILE_PROTOCOL* file = OpenVolumeFile(VolumeList, name, EFI_FILE_MODE_READ);
    if (!file)
        return;
    uint8_t* bytes = nullptr;
    uint64_t size = 0;
    EFI_STRING_ID message = ReadFailedText;
    if (ReadWholeFile(file, &bytes, &size, 0) != 0 && bytes) {
        void* buffer = bytes;
        const uint64_t result = OcProfileHandler ? OcProfileHandler(0, &size, &buffer) : 1;
        const char16_t* reason = result == DamagedProfile   ? u"(File has been damaged)"
                                 : result == OtherPlatform  ? u"(File is not for this platform)"
                                 : result == OtherProcessor ? u"(File is not for this CPU family)"
                                                            : nullptr;
        FreePoolBuffer(bytes);
        if (reason) {
            char16_t text[MessageCharacters + 1] = {};
            FormatWideString(std::span{text}, u"O.C. Profile failed to load the profile. \n%s", reason);
            ShowMessageBoxByIdAndText(ProfileTitle, text, MessageBoxOk, nullptr);
            file->Close(file);
            StayOnPage();
            return;
        }
        message = result == 0 ? LoadedText : LoadFailedText;
        PrintDebugMessage("Setup: O.C. profile page loaded %s: %d\n", name, static_cast<uint32_t>(result));
    }
    OcProfileMessage.message = message;
    ShowMessageBox(OcProfileMessage, MessageBoxOk);
    file->Close(file);
    StayOnPage();
}

} // namespace

void BuildOcProfilePage()
{
    if (OcProfilePopupRoot)
        ReleaseDialogPage(OcProfilePopupRoot);
    FreePageLists();
    FreeBuiltPage(page);
    OcProfilePopupRoot = nullptr;
    PAGE_LAYOUT_ROW rows[std::size(Rows)];
    std::copy(std::begin(Rows), std::end(Rows), rows);
    size_t count = std::size(rows);
    if (OcProfileHideFramePicture) {
        const uint32_t hidden[] = {OcProfileFramePictureId};
        RemoveLayoutRows(rows, &count, hidden);
    }
    page = BuildPageFromRows(std::span{rows, count}, ItemClass::PlainText, nullptr);
    PAGE_NODE* root = page.Root();
    if (!root)
        return;
    for (size_t i = 0; i < page.count; ++i) {
        PAGE_NODE& node = page.nodes[i];
        node.layoutKind = LayoutKind::OptionArray;
        node.dirty = 4;
        if (node.widgetType == 1005 || node.widgetType == 2001)
            node.item->classCode = ItemClass::None;
    }
    root->item->classCode = ItemClass::EscKeys2;
    root->actionFlag = 1;
    SetNodeValueAction(root, OcProfileRootId, OnPageKey);
    if (PAGE_NODE* exit = FindNodeByOwnId(root, OcProfileExitId)) {
        exit->item->classCode = ItemClass::TextWithValue;
        exit->actionFlag = 1;
        SetNodeValueAction(root, OcProfileExitId, OnExit);
    }
    for (const auto& [ownId, callback] :
         {std::pair<uint32_t, ItemDataAction>{OcProfileDriveListId, OnDrive}, {OcProfileFileListId, OnFile}}) {
        PAGE_NODE* list = FindNodeByOwnId(root, ownId);
        auto* payload = static_cast<LIST_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LIST_ITEM_PAYLOAD)));
        if (!list || !payload) {
            FreePoolBuffer(payload);
            FreeBuiltPage(page);
            return;
        }
        payload->layout.second = callback;
        FreePoolBuffer(list->item->payload);
        list->item->payload = payload;
        list->item->classCode = ItemClass::CancelList;
        list->actionFlag = 1;
    }
    ApplyStyleTable(root, Styles);
    OcProfilePopupRoot = root;
}

void FreeOcProfilePage()
{
    if (OcProfilePopupRoot)
        ReleaseDialogPage(OcProfilePopupRoot);
    FreePageLists();
    FreeBuiltPage(page);
    OcProfilePopupRoot = nullptr;
    FreePoolAndNull(OcProfilePath);
}

void ShowOcProfilePage()
{
    FreePoolAndNull(OcProfilePath);
    OcProfilePath = static_cast<char16_t*>(AllocZeroedPool(ProfilePathCharacters * sizeof(char16_t)));
    if (!OcProfilePath)
        return;
    if (VolumeList.UsbCount > 0 && VolumeList.UsbIndex && VolumeList.UsbIndex[0] < VolumeList.Count)
        FormatWideString(std::span{OcProfilePath, ProfilePathCharacters}, u"%s",
                         VolumeList.Names[VolumeList.UsbIndex[0]]);
    SetPathString();
    BuildOcProfilePage();
    SetFirmwareStrings();
    FillOcProfileFileList();
}

void FillOcProfileFileList()
{
    if (OcProfilePopupRoot && OcProfilePath)
        ShowFolder(OcProfilePath);
}

int OnOcProfileDrive(PAGE_ITEM* item, void* request)
{
    int32_t row = 0;
    if (!HasItem(item) || !RowOf(request, row))
        return 0;
    if (row == -1) {
        // The list owns copies of the volume list's names.
        auto* list = static_cast<LIST_ITEM_PAYLOAD*>(item->payload);
        FreeListEntries(*list);
        const size_t count = VolumeList.UsbSizedNames && VolumeList.UsbCount < 0xFFFF ? VolumeList.UsbCount : 0;
        list->texts = static_cast<char16_t**>(AllocZeroedPool((count ? count : 1) * sizeof(char16_t*)));
        for (size_t i = 0; list->texts && i < count; ++i)
            list->texts[i] = WideString::Copy(ViewOf(VolumeList.UsbSizedNames[i])).Release();
        list->count = list->texts ? static_cast<uint16_t>(count) : 0;
        list->selected = 0;
        return 0;
    }
    if (row == -2) {
        ConfirmLeaveOcProfile();
        return 0;
    }
    if (row < 0 || static_cast<uint64_t>(row) >= VolumeList.UsbCount || VolumeList.UsbIndex[row] >= VolumeList.Count)
        return 0;
    char16_t path[ProfilePathCharacters] = {};
    FormatWideString(std::span{path, 100}, u"%s", VolumeList.Names[VolumeList.UsbIndex[row]]);
    ShowFolder(path);
    return 0;
}

EFI_STATUS LoadOcProfile(PAGE_ITEM* item, void* request)
{
    int32_t row = 0;
    if (!HasItem(item) || !RowOf(request, row) || row == -1 || !OcProfilePath)
        return EFI_SUCCESS;
    if (row == -2) {
        ConfirmLeaveOcProfile();
        return EFI_SUCCESS;
    }
    // The folder is read again: the entry chosen must still be there.
    DIRECTORY_LISTING* listing = ListProfiles(OcProfilePath);
    if (!listing || row < 0 || static_cast<uint64_t>(row) >= listing->Count) {
        FreeDirectoryListing(listing);
        FillOcProfileFileList();
        return EFI_SUCCESS;
    }
    const char16_t* entry = listing->Names[row];
    char16_t path[ProfilePathCharacters] = {};
    std::memcpy(path, OcProfilePath, ViewOf(OcProfilePath).size() * sizeof(char16_t));
    if (ViewOf(entry) == WideView{u".."}) {
        FreeDirectoryListing(listing);
        if (LeaveProfileFolder(path))
            ShowFolder(path);
        return EFI_SUCCESS;
    }
    if (listing->IsFolder[row]) {
        const bool fits = EnterProfileFolder(path, entry);
        FreeDirectoryListing(listing);
        if (fits)
            ShowFolder(path);
        return EFI_SUCCESS;
    }
    char16_t name[ProfilePathCharacters];
    const bool fits = FileName(name, entry, u"");
    FreeDirectoryListing(listing);
    if (fits)
        LoadProfileFile(name);
    return EFI_SUCCESS;
}

int SaveOcProfile()
{
    CApplication* application = Application();
    if (!application)
        return 0;
    const uint16_t key = application->lastKey.Key.ScanCode;
    const bool ctrl = (application->lastKey.KeyState.KeyShiftState & CtrlKeys) != 0;
    if (key == EscKey) {
        ConfirmLeaveOcProfile();
        return 0;
    }
    if (key != F2Key)
        return 0;
    if (!(ctrl ? SaveReport() : SaveProfile()))
        return 0;
    FillOcProfileFileList();
    StayOnPage();
    return 0;
}

void ConfirmLeaveOcProfile()
{
    uint8_t answer = 1;
    ShowMessageBoxByIds(LeaveQuestion, EmptyText, MessageBoxYesNo, &answer);
    if (answer == 0)
        EndDialogLoop();
    else
        StayOnPage();
}

EFI_STATUS LaunchOcProfilePage(void* handler)
{
    if (EFI_ERROR(InitVolumeList()) || VolumeList.UsbCount == 0 || !VolumeList.UsbIndex) {
        FreeVolumeList();
        ShowMessageBoxByIds(6144, 6145, MessageBoxOk, nullptr);
        return EFI_LOAD_ERROR;
    }
    FreeOcProfilePage();
    ShowOcProfilePage();
    if (!OcProfilePopupRoot)
        return EFI_OUT_OF_RESOURCES;
    PAGE_NODE* previousPage = CurrentPageRoot;
    PAGE_ITEM* previousItem = CurrentItem;
    OcProfileHandler = reinterpret_cast<OC_PROFILE_HANDLER>(handler);
    CurrentPageRoot = OcProfilePopupRoot;
    ShowDialogPage(OcProfilePopupRoot);
    PrintDebugMessage("Setup: O.C. profile page shown\n");
    RunDialogLoop();
    CurrentPageRoot = previousPage;
    CurrentItem = previousItem;
    ReturnToPage(ReturnFocus::CurrentItem);
    return EFI_SUCCESS;
}
