// The page that asks how to update, over the storage page, and the one way out of the utility.
#include "common/debug.h"
#include "common/services.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/style_list.h"
#include "frontend/widget_events.h"
#include "toolkit/image_cache.h"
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

#define ROW(OWN, PARENT, TYPE, STRING, KIND)                                                                           \
    {                                                                                                                  \
        nullptr, STRING, KIND, TYPE, PARENT, OWN, FlashLookupBase + (OWN)                                              \
    }
constexpr PAGE_LAYOUT_ROW MethodRows[] = {
    ROW(700453, 0, 2010, 0, NoText),
    ROW(700455, 700453, 1005, 0, NoText),
    ROW(700456, 700453, 2001, 0, NoText),
    ROW(700457, 700456, 1001, MethodTitleText, Text),
    ROW(700458, 700456, 1001, MethodQuestionText, Text),
    ROW(700459, 700456, 1018, 0, NoText),
    ROW(700460, 700456, 2001, 0, NoText),
    ROW(700461, 700460, 1002, ViaStorageText, Text),
    ROW(700462, 700460, 1005, 0, NoText),
    ROW(700463, 700460, 1002, ViaInternetText, Text),
    ROW(700464, 700456, 1002, MethodNextText, Text),
};
#undef ROW

using enum LayoutAttr;

#define AT(OWN) (FlashLookupBase + (OWN))
#define BOX(OWN, X, Y, W, H)                                                                                           \
    StyleRow(AT(OWN), LAYOUT_ATTR_X, X), StyleRow(AT(OWN), LAYOUT_ATTR_Y, Y), StyleRow(AT(OWN), LAYOUT_ATTR_WIDTH, W), \
        StyleRow(AT(OWN), LAYOUT_ATTR_HEIGHT, H)
#define FILLED(OWN, COLOUR)                                                                                            \
    StyleRow(AT(OWN), LAYOUT_ATTR_BACKGROUND_COLOR, COLOUR), StyleRow(AT(OWN), LAYOUT_ATTR_FILL, 1)
#define LABEL(OWN, COLOUR, SIZE)                                                                                       \
    StyleRow(AT(OWN), LAYOUT_ATTR_FOREGROUND_COLOR, COLOUR), StyleRow(AT(OWN), LAYOUT_ATTR_FONT_SIZE, SIZE)
#define BUTTON(OWN)                                                                                                    \
    StyleRow(AT(OWN), LAYOUT_ATTR_ALIGNMENT, 1u), StyleRow(AT(OWN), LAYOUT_ATTR_AUTO_SIZE, 0u),                        \
        StyleRow(AT(OWN), LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),                                                \
        StyleRow(AT(OWN), LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),                                              \
        StyleRow(AT(OWN), LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),                                                \
        StyleRow(AT(OWN), LAYOUT_ATTR_TEXT_FOCUSED, Theme::Background)
#define END(OWN) StyleEnd(AT(OWN))

// A panel in the middle of the dimmed storage page: the question, the two ways, Next under them.
constexpr STYLE_TABLE_ROW MethodStyles[] = {
    BOX(700453, 0, 0, 1024, 768),
    END(700453),
    BOX(700455, 0, 0, 1024, 768),
    FILLED(700455, 0xC0000000),
    END(700455),
    BOX(700456, 232, 224, 560, 320),
    FILLED(700456, Theme::Panel),
    StyleRow(AT(700456), LAYOUT_ATTR_BORDER, 1),
    StyleRow(AT(700456), LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),
    END(700456),
    BOX(700457, 24, 16, 512, 36),
    LABEL(700457, Theme::Accent, Theme::TitleSize),
    END(700457),
    BOX(700458, 24, 64, 512, 28),
    LABEL(700458, Theme::Text, Theme::TextSize),
    END(700458),
    BOX(700459, 24, 104, 512, 1),
    FILLED(700459, Theme::Line),
    END(700459),
    BOX(700460, 24, 128, 512, 96),
    END(700460),
    BOX(700461, 0, 0, 240, 48),
    LABEL(700461, Theme::Text, Theme::TextSize),
    BUTTON(700461),
    StyleRow(AT(700461), LAYOUT_ATTR_OFFSET_Y, 13),
    END(700461),
    BOX(700462, 244, 12, 24, 24),
    StyleRow(AT(700462), LAYOUT_ATTR_STATE_IMAGE_PACKAGE, CImageCache::FrontEndPackage),
    StyleRow(AT(700462), LAYOUT_ATTR_STATE_IMAGE_ID, uint32_t{UpdateChoicePicture}),
    END(700462),
    BOX(700463, 272, 0, 240, 48),
    LABEL(700463, Theme::Text, Theme::TextSize),
    BUTTON(700463),
    StyleRow(AT(700463), LAYOUT_ATTR_OFFSET_Y, 13),
    END(700463),
    BOX(700464, 416, 256, 120, 44),
    LABEL(700464, Theme::Text, Theme::TextSize),
    BUTTON(700464),
    StyleRow(AT(700464), LAYOUT_ATTR_OFFSET_Y, 11),
    END(700464),
    StyleEnd(0),
};
#undef AT
#undef BOX
#undef FILLED
#undef LABEL
#undef BUTTON
#undef END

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
    for (size_t i = 0; i < methodPage.count; ++i) {
        PAGE_NODE& node = methodPage.nodes[i];
        node.dirty = DirtyValue;
        const LAYOUT_ITEM_PAYLOAD* payload = node.HasItem() ? node.item->Layout() : nullptr;
        if (node.HasItem() && (!payload || payload->stringId == 0))
            node.item->classCode = ItemClass::None;
    }
    root->item->classCode = ItemClass::DialogFrame;
    root->actionFlag = 1;
    for (const auto& [ownId, action] : {std::pair<uint32_t, ItemDataAction>{MethodStorageId, OnStorageButton},
                                        {MethodInternetId, OnInternetButton},
                                        {MethodNextId, OnNextButton}}) {
        PAGE_NODE* button = FindNodeByOwnId(root, ownId);
        if (!button)
            continue;
        button->item->classCode = ItemClass::TextWithValue;
        button->actionFlag = 1;
        SetNodeValueAction(root, ownId, action);
    }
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
