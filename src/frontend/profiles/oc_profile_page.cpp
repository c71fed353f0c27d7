#include "frontend/profiles/oc_profile_page.h"

#include "common/debug.h"
#include "common/format.h"
#include "common/pool.h"
#include "engine/text/strings.h"
#include "frontend/board_data/board_data.h"
#include "frontend/dialogs/dialog_list.h"
#include "frontend/dialogs/edit_box.h"
#include "frontend/files/volume_list.h"
#include "frontend/page_display.h"
#include "frontend/profiles/profile_paths.h"
#include "frontend/profiles/settings_report.h"
#include "frontend/style_groups.h"
#include "frontend/widget_events.h"
#include "generated/build_date.h"
#include "generated/string_ids.h"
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

// The page styles its nodes by lookup ids that count up from a base, one a row.
constexpr uint32_t Lookup(uint32_t row)
{
    return LookupBase + row;
}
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
        nullptr, STRING, KIND, TYPE, PARENT, OWN, Lookup(N)                                                            \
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

// The page fills the screen: a title bar, the firmware's facts on the left, the drive and folder lists beside them,
// the keys along the bottom and Exit at the bottom right.
constexpr STYLE_TABLE_ROW Styles[] = {
    STYLE_BOX(Lookup(0), 0, 0, 1024, 768),
    STYLE_FILLED(Lookup(0), Theme::Background),
    StyleEnd(Lookup(0)),
    // Title bar, its accent line, and the panel of the firmware's facts.
    STYLE_BOX(Lookup(1), 0, 0, 1024, 64),
    STYLE_FILLED(Lookup(1), Theme::Panel),
    StyleEnd(Lookup(1)),
    STYLE_BOX(Lookup(2), 0, 64, 1024, 2),
    STYLE_FILLED(Lookup(2), Theme::Accent),
    StyleEnd(Lookup(2)),
    STYLE_BOX(Lookup(3), 24, 96, 280, 392),
    STYLE_FRAMED(Lookup(3)),
    StyleEnd(Lookup(3)),
    STYLE_BOX(Lookup(4), 24, 12, 976, 40),
    STYLE_LABEL(Lookup(4), Theme::Text, Theme::TitleSize),
    StyleEnd(Lookup(4)),
    STYLE_BOX(Lookup(5), 40, 144, 248, 1),
    STYLE_FILLED(Lookup(5), Theme::Line),
    StyleEnd(Lookup(5)),
    STYLE_BOX(Lookup(6), 40, 108, 248, 32),
    STYLE_LABEL(Lookup(6), Theme::Accent, Theme::TitleSize),
    StyleEnd(Lookup(6)),
    STYLE_BOX(Lookup(7), 40, 160, 248, 28),
    STYLE_LABEL(Lookup(7), Theme::Text, Theme::TextSize),
    StyleEnd(Lookup(7)),
    STYLE_BOX(Lookup(8), 40, 196, 248, 28),
    STYLE_LABEL(Lookup(8), Theme::Text, Theme::TextSize),
    StyleEnd(Lookup(8)),
    STYLE_BOX(Lookup(9), 40, 232, 248, 28),
    STYLE_LABEL(Lookup(9), Theme::Text, Theme::TextSize),
    StyleEnd(Lookup(9)),
    STYLE_BOX(Lookup(10), 328, 80, 672, 28),
    STYLE_LABEL(Lookup(10), Theme::Dim, Theme::TextSize),
    StyleEnd(Lookup(10)),
    STYLE_BOX(Lookup(11), 328, 112, 200, 28),
    STYLE_LABEL(Lookup(11), Theme::Accent, Theme::TextSize),
    StyleEnd(Lookup(11)),
    STYLE_BOX(Lookup(12), 544, 112, 456, 28),
    STYLE_LABEL(Lookup(12), Theme::Accent, Theme::TextSize),
    StyleEnd(Lookup(12)),
    // The two lists, each in a bordered panel of its own.
    STYLE_BOX(Lookup(13), 328, 144, 200, 344),
    STYLE_FRAMED(Lookup(13)),
    StyleEnd(Lookup(13)),
    STYLE_BOX(Lookup(14), 544, 144, 456, 344),
    STYLE_FRAMED(Lookup(14)),
    StyleEnd(Lookup(14)),
    STYLE_BOX(Lookup(15), 8, 8, 184, 328),
    STYLE_LABEL(Lookup(15), Theme::Text, Theme::LabelSize),
    StyleEnd(Lookup(15)),
    STYLE_BOX(Lookup(16), 8, 8, 440, 328),
    STYLE_LABEL(Lookup(16), Theme::Text, Theme::LabelSize),
    StyleEnd(Lookup(16)),
    // Keys and Exit.
    STYLE_BOX(Lookup(17), 24, 512, 976, 168),
    STYLE_FRAMED(Lookup(17)),
    StyleEnd(Lookup(17)),
    STYLE_BOX(Lookup(18), 16, 48, 944, 1),
    STYLE_FILLED(Lookup(18), Theme::Line),
    StyleEnd(Lookup(18)),
    STYLE_BOX(Lookup(19), 16, 8, 400, 36),
    STYLE_LABEL(Lookup(19), Theme::Accent, Theme::TextSize),
    StyleEnd(Lookup(19)),
    STYLE_BOX(Lookup(20), 16, 60, 944, 100),
    STYLE_LABEL(Lookup(20), Theme::Dim, Theme::TextSize),
    StyleEnd(Lookup(20)),
    STYLE_BOX(Lookup(21), 0, 688, 1024, 80),
    StyleEnd(Lookup(21)),
    STYLE_BOX(Lookup(22), 880, 20, 120, 40),
    STYLE_LABEL(Lookup(22), Theme::Text, Theme::TextSize),
    STYLE_PUSH_BUTTON(Lookup(22)),
    StyleEnd(Lookup(22)),
    StyleEnd(0),
};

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
    return DialogListPayload(OcProfilePopupRoot, ownId);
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
    const bool shown = list && ShowListingInList(*list, *listing);
    FreeDirectoryListing(listing);
    if (!shown)
        return false;
    if (path != OcProfilePath) {
        std::memset(OcProfilePath, 0, ProfilePathCharacters * sizeof(char16_t));
        std::memcpy(OcProfilePath, path, std::min(ViewOf(path).size(), ProfilePathCharacters - 1) * sizeof(char16_t));
    }
    OcProfilePopupRoot->Raise(DirtyRebuild);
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
    const WideString line = GetHiiString(OwnPackageList(), Str::ProfileSavedLine);
    FormatWideString(std::span{text}, line.View(), fileName);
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
    const WideString title = GetHiiString(OwnPackageList(), Str::OcProfileBoxTitle);
    const WideString text = GetHiiString(OwnPackageList(), Str::CaptureCannotCreate);
    ShowMessageBoxByTexts(title.CStr(), text.CStr(), MessageBoxOk, nullptr);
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
        const EFI_STRING_ID reason = result == DamagedProfile   ? EFI_STRING_ID{Str::ProfileDamaged}
                                     : result == OtherPlatform  ? EFI_STRING_ID{Str::ProfileOtherPlatform}
                                     : result == OtherProcessor ? EFI_STRING_ID{Str::ProfileOtherProcessor}
                                                                : NoString;
        FreePoolBuffer(bytes);
        if (reason != NoString) {
            char16_t text[MessageCharacters + 1] = {};
            const WideString line = GetHiiString(OwnPackageList(), Str::ProfileLoadFailedLine);
            const WideString why = GetHiiString(OwnPackageList(), reason);
            FormatWideString(std::span{text}, line.View(), why.CStr());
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
        node.dirty = DirtyValue;
        if (node.widgetType == 1005 || node.widgetType == 2001)
            node.item->classCode = ItemClass::None;
    }
    root->item->classCode = ItemClass::EscKeys2;
    root->actionFlag = 1;
    SetNodeValueAction(root, OcProfileRootId, OnPageKey);
    SetNodeAction(root, OcProfileExitId, ItemClass::TextWithValue, OnExit);
    if (!GiveDialogList(root, OcProfileDriveListId, OnDrive) || !GiveDialogList(root, OcProfileFileListId, OnFile)) {
        FreeBuiltPage(page);
        return;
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
