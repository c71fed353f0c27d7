// The page that asks how to update, over the storage page, and the one way out of the utility.
#include "common/debug.h"
#include "common/services.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/style_groups.h"
#include "frontend/widget_events.h"
#include "toolkit/widgets/theme.h"
#include "uefi/hob.h"
#include "update/utility/internet_update.h"
#include "update/utility/update_strings.h"
#include "update/utility/update_utility.h"

namespace {

enum : uint32_t {
    MethodStorageId = 700461,
    MethodInternetId = 700463,
    MethodNextId = 700464,
};

using V = ItemValueKind;
constexpr V NoText = V::ITEM_VALUE_NONE;
constexpr V Text = V::ITEM_VALUE_TEXT;

constexpr PAGE_LAYOUT_ROW MethodRows[] = {
    FlashRow(700453, 0, 2010, 0, NoText),
    FlashRow(700455, 700453, 1005, 0, NoText),
    FlashRow(700456, 700453, 2001, 0, NoText),
    FlashRow(700457, 700456, 1001, MethodTitleText, Text),
    FlashRow(700458, 700456, 1001, MethodQuestionText, Text),
    FlashRow(700459, 700456, 1018, 0, NoText),
    FlashRow(700460, 700456, 2001, 0, NoText),
    FlashRow(700461, 700460, 1002, ViaStorageText, Text),
    FlashRow(700462, 700460, 1005, 0, NoText),
    FlashRow(700463, 700460, 1002, ViaInternetText, Text),
    FlashRow(700464, 700456, 1002, MethodNextText, Text),
};

// A panel in the middle of the dimmed storage page: the question, the two ways, Next under them.
constexpr STYLE_TABLE_ROW MethodStyles[] = {
    STYLE_BOX(FlashLookup(700453), 0, 0, 1024, 768),
    StyleEnd(FlashLookup(700453)),
    STYLE_BOX(FlashLookup(700455), 0, 0, 1024, 768),
    STYLE_FILLED(FlashLookup(700455), 0xC0000000),
    StyleEnd(FlashLookup(700455)),
    STYLE_BOX(FlashLookup(700456), 232, 224, 560, 320),
    STYLE_FRAMED(FlashLookup(700456)),
    StyleEnd(FlashLookup(700456)),
    STYLE_BOX(FlashLookup(700457), 24, 16, 512, 36),
    STYLE_LABEL(FlashLookup(700457), Theme::Accent, Theme::TitleSize),
    StyleEnd(FlashLookup(700457)),
    STYLE_BOX(FlashLookup(700458), 24, 64, 512, 28),
    STYLE_LABEL(FlashLookup(700458), Theme::Text, Theme::TextSize),
    StyleEnd(FlashLookup(700458)),
    STYLE_BOX(FlashLookup(700459), 24, 104, 512, 1),
    STYLE_FILLED(FlashLookup(700459), Theme::Line),
    StyleEnd(FlashLookup(700459)),
    STYLE_BOX(FlashLookup(700460), 24, 128, 512, 96),
    StyleEnd(FlashLookup(700460)),
    STYLE_BOX(FlashLookup(700461), 0, 0, 240, 48),
    STYLE_LABEL(FlashLookup(700461), Theme::Text, Theme::TextSize),
    STYLE_PUSH_BUTTON(FlashLookup(700461)),
    StyleEnd(FlashLookup(700461)),
    STYLE_BOX(FlashLookup(700462), 244, 12, 24, 24),
    STYLE_PICTURE(FlashLookup(700462), UpdateChoicePicture),
    StyleEnd(FlashLookup(700462)),
    STYLE_BOX(FlashLookup(700463), 272, 0, 240, 48),
    STYLE_LABEL(FlashLookup(700463), Theme::Text, Theme::TextSize),
    STYLE_PUSH_BUTTON(FlashLookup(700463)),
    StyleEnd(FlashLookup(700463)),
    STYLE_BOX(FlashLookup(700464), 416, 256, 120, 44),
    STYLE_LABEL(FlashLookup(700464), Theme::Text, Theme::TextSize),
    STYLE_PUSH_BUTTON(FlashLookup(700464)),
    StyleEnd(FlashLookup(700464)),
    StyleEnd(0),
};

BuiltPage methodPage;

void OnStorageButton(PAGE_ITEM*, void*)
{
    OnViaStorageDevices();
}

void OnInternetButton(PAGE_ITEM*, void*)
{
    OnViaInternet();
}

void OnNextButton(PAGE_ITEM*, void*)
{
    OnUpdateMethodEnter();
}

void OpenStoragePage()
{
    FlashUtility.MethodChoice = NoMethodChosen;
    PAGE_NODE* page = FlashUtility.StoragePage;
    if (!page)
        return;
    if (!FlashUtility.VolumesAvailable) {
        ShowDialogPage(page, nullptr);
        return;
    }
    PAGE_NODE* drives = FindNodeByOwnId(page, FlashDriveListId);
    if (drives && (drives->widget || drives->plain))
        ShowDialogPage(page, drives->item);
}

[[noreturn]] void ColdReset()
{
    RuntimeServices->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
    for (;;) {
    }
}

} // namespace

bool (*PrepareInternetUpdate)() = EnableNetworkForUpdate;
void (*OpenInternetPage)() = OpenInternetUpdate;

bool InternetModeAvailable()
{
    return PrepareInternetUpdate && OpenInternetPage;
}

void BuildUpdateMethodPage()
{
    if (FlashUtility.MethodPage)
        ReleaseDialogPage(FlashUtility.MethodPage);
    FreeBuiltPage(methodPage);
    FlashUtility.MethodPage = nullptr;
    methodPage = BuildPageFromRows(MethodRows, ItemClass::PlainText, nullptr);
    PAGE_NODE* root = methodPage.Root();
    if (!root)
        return;
    PrepareFlashNodes(methodPage);
    root->item->classCode = ItemClass::DialogFrame;
    root->actionFlag = 1;
    for (const auto& [ownId, action] : {std::pair<uint32_t, ItemDataAction>{MethodStorageId, OnStorageButton},
                                        {MethodInternetId, OnInternetButton},
                                        {MethodNextId, OnNextButton}})
        SetNodeAction(root, ownId, ItemClass::TextWithValue, action);
    ApplyStyleTable(root, MethodStyles);
    FlashUtility.MethodPage = root;
}

int OnViaStorageDevices()
{
    if (FlashUtility.MethodChoice == MethodStorageDevices)
        OpenStoragePage();
    else
        FlashUtility.MethodChoice = MethodStorageDevices;
    return 0;
}

int OnViaInternet()
{
    if (FlashUtility.MethodChoice != MethodInternet) {
        FlashUtility.MethodChoice = MethodInternet;
        return 0;
    }
    if (InternetModeAvailable() && PrepareInternetUpdate()) {
        FlashUtility.MethodChoice = NoMethodChosen;
        OpenInternetPage();
    }
    return 0;
}

int OnUpdateMethodEnter()
{
    if (FlashUtility.MethodChoice == MethodStorageDevices)
        OpenStoragePage();
    else if (FlashUtility.MethodChoice == MethodInternet)
        OnViaInternet();
    return 0;
}

void LeaveFlashUtility()
{
    PrintDebugMessage("Setup: update utility asks to be left\n");
    uint8_t answer = 1;
    ShowMessageBoxByIds(BoxTitleText, LeaveQuestionText, MessageBoxYesNo, &answer);
    if (answer != 0) {
        ShowDialogPage(CurrentPageRoot, nullptr);
        return;
    }
    // Entered at a flash-update or recovery boot there is no page to go back to: the machine starts again.
    if (FlashBootMode() == BOOT_IN_RECOVERY_MODE || !FlashUtility.SavedPageRoot) {
        PrintDebugMessage("Setup: leaving the update utility with a reset\n");
        ColdReset();
    }
    CurrentPageRoot = FlashUtility.SavedPageRoot;
    CurrentItem = FlashUtility.SavedItem;
    ShowDialogPage(CurrentPageRoot, CurrentItem);
    FlashUtility.MethodChoice = NoMethodChosen;
}

int OnExitButton()
{
    LeaveFlashUtility();
    return 0;
}
