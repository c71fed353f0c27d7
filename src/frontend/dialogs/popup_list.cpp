#include "frontend/dialogs/popup_list.h"

#include "engine/forms/hii_access.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/style_list.h"
#include "toolkit/widgets/popup_state.h"
#include "toolkit/widgets/theme.h"

#include <cstring>

POPUP_LIST_ENTRIES PopupListEntries{0, nullptr, nullptr};
char16_t** PopupListTexts = nullptr;
PAGE_NODE* PopupListPage = nullptr;
PAGE_ITEM* PopupListControl = nullptr;

namespace {

constexpr uint32_t ListNodeLookup = 16384;
constexpr size_t ContextSize = 64;

BuiltPage builtPage;
// The program's copies of the caller's title and help; made once, then rewritten.
EFI_STRING_ID titleCopy = 0;
EFI_STRING_ID helpCopy = 0;

constexpr PAGE_LAYOUT_ROW Rows[] = {
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2010, 0, PopupListRootId, 16385},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, PopupListRootId, 18, 16386},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2004, PopupListRootId, PopupListGroupId, 24},
    {nullptr, 120, ItemValueKind::ITEM_VALUE_TEXT, 1001, PopupListGroupId, PopupListTitleId, 16388},
    {nullptr, 75, ItemValueKind::ITEM_VALUE_TEXT, 1001, PopupListGroupId, PopupListHelpId, 16394},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1018, PopupListGroupId, 26, 16393},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2001, PopupListGroupId, 25, 16392},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_OPTION, 1004, 25, PopupListOwnId, ListNodeLookup},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2001, 25, 28, 16395},
    {OnPopupListOk, 56, ItemValueKind::ITEM_VALUE_TEXT, 1002, 28, PopupListOkId, 16389},
    {OnPopupListCancel, 57, ItemValueKind::ITEM_VALUE_TEXT, 1002, 28, PopupListCancelId, 16390},
};

using enum LayoutAttr;

// A panel of 420 x 380 in the middle of the design: the title on a bar, the list, the help line, the buttons.
constexpr STYLE_TABLE_ROW Styles[] = {
    StyleRow(16385, LAYOUT_ATTR_X, 0),
    StyleRow(16385, LAYOUT_ATTR_Y, 0),
    StyleRow(16385, LAYOUT_ATTR_WIDTH, 1024),
    StyleRow(16385, LAYOUT_ATTR_HEIGHT, 768),
    StyleRow(16385, LAYOUT_ATTR_BACKGROUND_COLOR, 0xA0000000u),
    StyleRow(16385, LAYOUT_ATTR_FILL, 1),
    StyleEnd(16385),
    StyleRow(16386, LAYOUT_ATTR_X, 302),
    StyleRow(16386, LAYOUT_ATTR_Y, 194),
    StyleRow(16386, LAYOUT_ATTR_WIDTH, 420),
    StyleRow(16386, LAYOUT_ATTR_HEIGHT, 380),
    StyleRow(16386, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Panel),
    StyleRow(16386, LAYOUT_ATTR_FILL, 1),
    StyleRow(16386, LAYOUT_ATTR_BORDER, 1),
    StyleRow(16386, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),
    StyleEnd(16386),
    StyleRow(24, LAYOUT_ATTR_X, 302),
    StyleRow(24, LAYOUT_ATTR_Y, 194),
    StyleRow(24, LAYOUT_ATTR_WIDTH, 420),
    StyleRow(24, LAYOUT_ATTR_HEIGHT, 380),
    StyleEnd(24),
    StyleRow(16388, LAYOUT_ATTR_X, 24),
    StyleRow(16388, LAYOUT_ATTR_Y, 0),
    StyleRow(16388, LAYOUT_ATTR_WIDTH, 372),
    StyleRow(16388, LAYOUT_ATTR_HEIGHT, 44),
    StyleRow(16388, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),
    StyleRow(16388, LAYOUT_ATTR_FONT_SIZE, Theme::TitleSize),
    StyleRow(16388, LAYOUT_ATTR_VERTICAL_ALIGNMENT, 1u),
    StyleEnd(16388),
    StyleRow(16393, LAYOUT_ATTR_X, 0),
    StyleRow(16393, LAYOUT_ATTR_Y, 44),
    StyleRow(16393, LAYOUT_ATTR_WIDTH, 420),
    StyleRow(16393, LAYOUT_ATTR_HEIGHT, 1),
    StyleRow(16393, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Line),
    StyleRow(16393, LAYOUT_ATTR_FILL, 1),
    StyleEnd(16393),
    StyleRow(16392, LAYOUT_ATTR_X, 16),
    StyleRow(16392, LAYOUT_ATTR_Y, 56),
    StyleRow(16392, LAYOUT_ATTR_WIDTH, 388),
    StyleRow(16392, LAYOUT_ATTR_HEIGHT, 312),
    StyleEnd(16392),
    StyleRow(ListNodeLookup, LAYOUT_ATTR_X, 0),
    StyleRow(ListNodeLookup, LAYOUT_ATTR_Y, 0),
    StyleRow(ListNodeLookup, LAYOUT_ATTR_WIDTH, 388),
    StyleRow(ListNodeLookup, LAYOUT_ATTR_HEIGHT, 192),
    StyleRow(ListNodeLookup, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleEnd(ListNodeLookup),
    StyleRow(16394, LAYOUT_ATTR_X, 24),
    StyleRow(16394, LAYOUT_ATTR_Y, 258),
    StyleRow(16394, LAYOUT_ATTR_WIDTH, 372),
    StyleRow(16394, LAYOUT_ATTR_HEIGHT, 56),
    StyleRow(16394, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(16394, LAYOUT_ATTR_FONT_SIZE, Theme::LabelSize),
    StyleEnd(16394),
    StyleRow(16395, LAYOUT_ATTR_X, 0),
    StyleRow(16395, LAYOUT_ATTR_Y, 264),
    StyleRow(16395, LAYOUT_ATTR_WIDTH, 388),
    StyleRow(16395, LAYOUT_ATTR_HEIGHT, 40),
    StyleEnd(16395),
    StyleRow(16389, LAYOUT_ATTR_X, 202),
    StyleRow(16389, LAYOUT_ATTR_Y, 0),
    StyleRow(16389, LAYOUT_ATTR_WIDTH, 88),
    StyleRow(16389, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(16389, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(16389, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleRow(16389, LAYOUT_ATTR_AUTO_SIZE, 0u),
    StyleRow(16389, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),
    StyleRow(16389, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),
    StyleRow(16389, LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),
    StyleRow(16389, LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent),
    StyleEnd(16389),
    StyleRow(16390, LAYOUT_ATTR_X, 98),
    StyleRow(16390, LAYOUT_ATTR_Y, 0),
    StyleRow(16390, LAYOUT_ATTR_WIDTH, 88),
    StyleRow(16390, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(16390, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(16390, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleRow(16390, LAYOUT_ATTR_AUTO_SIZE, 0u),
    StyleRow(16390, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),
    StyleRow(16390, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),
    StyleRow(16390, LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),
    StyleRow(16390, LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent),
    StyleEnd(16390),
    StyleEnd(0),
};

void FreeEntries()
{
    for (uint16_t i = 0; PopupListTexts && i < PopupListEntries.count; ++i)
        FreePoolBuffer(PopupListTexts[i]);
    FreePoolAndNull(PopupListTexts);
    FreePoolAndNull(PopupListEntries.ids);
    PopupListEntries.count = 0;
}

bool Offered(const POPUP_LIST_ITEM& item)
{
    return item.kind != MENU_ITEM::Hidden && item.kind != MENU_ITEM::HiddenKey && item.text != 1;
}

// The caller's text added to the program's package under an id of its own; 0xFFFF stays without text.
EFI_STRING_ID CopyText(EFI_HII_HANDLE handle, EFI_STRING_ID id, EFI_STRING_ID& copy)
{
    if (id == NoString)
        return NoString;
    WideString text = GetHiiString(handle, id);
    const EFI_STRING_ID made = SetDialogString(copy, text ? text.View().data() : u"");
    if (made == NoString)
        return NoString;
    copy = made;
    return made;
}

void LeaveList()
{
    FreeEntries();
    PopupListChoice = 0;
    if (ModalDialogActive == 1) {
        PopupListChosen = 0;
        EndDialogLoop();
    }
}

} // namespace

EFI_STATUS BuildPopupListPage()
{
    FreePopupListPage();
    builtPage = BuildPageFromRows(Rows, ItemClass::TextButton, nullptr);
    if (!builtPage.Root())
        return EFI_OUT_OF_RESOURCES;
    PopupListPage = builtPage.Root();
    for (size_t i = 0; i < builtPage.count; ++i) {
        PAGE_NODE& node = builtPage.nodes[i];
        node.layoutKind = LayoutKind::OptionArray;
        node.actionFlag = 1;
        if (node.widgetType != 1001 && node.widgetType != 1002)
            node.item->classCode = ItemClass::None;
    }
    PopupListPage->item->classCode = ItemClass::PopupListItem;
    SetNodeClass(PopupListPage, PopupListOwnId, ItemClass::ListItem);
    ApplyStyleTable(PopupListPage, Styles);
    return EFI_SUCCESS;
}

void FreePopupListPage()
{
    ReleaseDialogPage(PopupListPage);
    FreeBuiltPage(builtPage);
    PopupListPage = nullptr;
}

void FillPopupListRows(PAGE_NODE* node, const PAGE_ITEM* item)
{
    if (!node || !HasItem(item))
        return;
    if (!PopupListControl) {
        PopupListControl = static_cast<PAGE_ITEM*>(AllocZeroedPool(sizeof(PAGE_ITEM)));
        if (!PopupListControl)
            return;
    }
    if (PopupListControl != item) {
        *PopupListControl = *item;
        // The copy shares none of the original's texts or options.
        PopupListControl->text = nullptr;
        PopupListControl->textLength = 0;
        PopupListControl->options = nullptr;
    }
    PAGE_NODE* list = FindNodeByOwnId(node, PopupListOwnId);
    if (!list)
        return;
    auto* copy = static_cast<PAGE_ITEM*>(AllocZeroedPool(sizeof(PAGE_ITEM)));
    if (!copy)
        return;
    *copy = *PopupListControl;
    copy->classCode = ItemClass::ControlValue;
    FreeNodeItem(list->item);
    list->item = copy;
    list->Raise(DirtyValue);
}

void SetPopupListTexts(EFI_STRING_ID title, EFI_STRING_ID help)
{
    PAGE_NODE* group = FindNodeByOwnId(PopupListPage, PopupListGroupId);
    if (!group)
        return;
    SetNodeText(group, PopupListTitleId, title);
    SetNodeText(group, PopupListHelpId, help);
}

uint16_t RunPopupList(EFI_HII_HANDLE handle, POPUP_LIST& list)
{
    FreeEntries();
    // An earlier list's answer must not pass for this one's.
    PopupListChosen = 0;
    PopupListChoice = 0;
    const uint16_t offered = list.count >= list.notOffered ? list.count - list.notOffered : 0;
    if (list.count == 0 || offered == 0) {
        if (!MessageBoxPage)
            BuildMessageBoxPage();
        FillMessageBoxPage(NoValidFileMessage, ConfirmNoValidFile);
        PrepareDialogPage(MessageBoxPage);
        ShowDialogPage(MessageBoxPage);
        return 0;
    }
    PopupListEntries.ids = static_cast<EFI_STRING_ID*>(AllocZeroedPool(offered * sizeof(EFI_STRING_ID)));
    if (!PopupListEntries.ids)
        return 0;
    uint16_t shown = 0;
    for (uint16_t i = 0; i < list.count && shown < offered; ++i) {
        if (Offered(list.items[i]))
            PopupListEntries.ids[shown++] = list.items[i].text;
    }
    PopupListEntries.count = shown;
    PopupListEntries.handle = handle;
    PopupListTexts = static_cast<char16_t**>(AllocZeroedPool(shown * sizeof(char16_t*)));
    for (uint16_t i = 0; PopupListTexts && i < shown; ++i)
        PopupListTexts[i] = GetHiiString(handle ? handle : ProgramHiiHandle, PopupListEntries.ids[i]).Release();
    ModalDialogActive = 1;
    BuildPopupListPage();
    if (PopupListPage && PopupListControl)
        FillPopupListRows(PopupListPage, PopupListControl);
    const EFI_HII_HANDLE source = handle ? handle : ProgramHiiHandle;
    SetPopupListTexts(CopyText(source, list.title, titleCopy), CopyText(source, list.help, helpCopy));
    if (PopupListPage) {
        PrepareDialogPage(PopupListPage);
        ShowDialogPage(PopupListPage);
        RunDialogLoop();
    }
    ModalDialogActive = 0;
    return PopupListChoice;
}

EFI_STATUS ShowPopupList(EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID help, POPUP_LIST_ITEM* items,
                         size_t count, uint16_t* index)
{
    if (!items || !index)
        return EFI_INVALID_PARAMETER;
    if (count > 0xFFFF)
        count = 0xFFFF;
    auto* context = static_cast<EFI_HII_HANDLE*>(AllocZeroedPool(ContextSize));
    auto* ordered = static_cast<POPUP_LIST_ITEM*>(AllocZeroedPool((count ? count : 1) * sizeof(POPUP_LIST_ITEM)));
    auto* positions = static_cast<uint16_t*>(AllocZeroedPool((count ? count : 1) * sizeof(uint16_t)));
    if (!context || !ordered || !positions) {
        FreePoolBuffer(context);
        FreePoolBuffer(ordered);
        FreePoolBuffer(positions);
        return EFI_OUT_OF_RESOURCES;
    }
    *context = handle ? handle : ProgramHiiHandle;
    POPUP_LIST list{title, static_cast<uint16_t>(count), ordered, help, context, 0, positions};
    uint16_t n = 0;
    for (size_t i = 0; i < count; ++i) {
        POPUP_LIST_ITEM& item = items[i];
        if (item.kind == MENU_ITEM::Hidden || item.kind == MENU_ITEM::HiddenKey)
            continue;
        if (item.text == 1) {
            item.kind = MENU_ITEM::Hidden;
            continue;
        }
        positions[n] = static_cast<uint16_t>(i);
        ordered[n++] = item;
    }
    list.notOffered = static_cast<uint16_t>(count - n);
    for (size_t i = 0; i < count; ++i) {
        if (items[i].kind == MENU_ITEM::Hidden || items[i].kind == MENU_ITEM::HiddenKey) {
            positions[n] = static_cast<uint16_t>(i);
            ordered[n++] = items[i];
        }
    }
    const uint16_t chosen = RunPopupList(*context, list);
    // The choice goes back by the place it was listed from, so two entries of one text stay apart.
    *index = chosen;
    if (count != 0 && chosen < count)
        *index = positions[chosen];
    const bool made = PopupListChosen == 1 && chosen < count - list.notOffered;
    FreePoolBuffer(context);
    FreePoolBuffer(ordered);
    FreePoolBuffer(positions);
    return made ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

void OnPopupListOk(PAGE_ITEM*)
{
    LeaveList();
    ReturnToPage(ReturnFocus::None);
}

void OnPopupListCancel(PAGE_ITEM* item)
{
    if (item == NoItem)
        return;
    LeaveList();
    ModalDialogActive = 0;
    ReturnToPage(ReturnFocus::LastTab);
}
