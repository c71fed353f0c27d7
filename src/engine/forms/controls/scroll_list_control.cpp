#include "engine/forms/controls/scroll_list_control.h"

#include "common/pool.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_output.h"

#include <algorithm>

namespace {

constexpr uint8_t SelectedItem = 0x0F;
constexpr uint8_t UnselectableItem = 0x07;

SCROLL_LIST_CONTROL& List(UI_OBJECT* object)
{
    return *static_cast<SCROLL_LIST_CONTROL*>(object);
}

uint16_t VisibleCount(const SCROLL_LIST_CONTROL& list)
{
    return static_cast<uint16_t>(list.count - std::min(list.hiddenCount, list.count));
}

EFI_STRING_ID TextIdOf(const SCROLL_LIST_CONTROL& list, uint16_t index)
{
    if (list.menuMode)
        return list.items ? list.items[index].text : 0;
    return list.optionIds ? list.optionIds[index] : 0;
}

bool IsSelectable(const SCROLL_LIST_CONTROL& list, uint16_t index)
{
    if (index >= VisibleCount(list))
        return false;
    if (!list.menuMode)
        return true;
    return list.items[index].kind == MENU_ITEM::Normal && list.items[index].text != 0;
}

WideString ItemText(const SCROLL_LIST_CONTROL& list, uint16_t index)
{
    return GetHiiString(list.strings, TextIdOf(list, index));
}

int32_t ScreenWidthLimit()
{
    return TextScreen.columns - 6;
}

// What both ways of giving items share: the window's size, the start of the selection and the colours.
void SetUpList(SCROLL_LIST_CONTROL& list, int32_t width, int32_t height)
{
    width += 4;
    list.selected = 0;
    list.firstShown = 0;
    const int32_t tallest = TextScreen.rows - 10;
    if (height > tallest) {
        height = tallest;
        width += 1; // the scroll bar's column
        list.lastShown = static_cast<uint16_t>(std::max(TextScreen.rows - 13, 0));
    } else {
        list.lastShown = static_cast<uint16_t>(std::max(height - 3, 0));
    }
    list.width = static_cast<uint16_t>(std::max(width, 4));
    list.height = static_cast<uint16_t>(std::max(height, 2));
    ControlColors colors{};
    colors.colors[13] = &list.foreground;
    colors.colors[14] = &list.background;
    GetControlColors(colors);
    list.shadow = 1;
    list.secondShadow = 1;
    if (!list.savedScreen)
        list.savedScreen = SaveTextScreen().release();
}

EFI_STATUS LoadList(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = LabelControlMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    SCROLL_LIST_CONTROL& list = List(object);
    OptionList options;
    if (const EFI_STATUS status = GetOptionList(list.record, options); EFI_ERROR(status))
        return status;
    ClearScrollListItems(list);
    list.strings = options.strings ? options.strings : list.record.handle;
    if (options.Count() > 0) {
        list.optionIds =
            static_cast<EFI_STRING_ID*>(AllocCopiedPool(options.ids.data(), options.Count() * sizeof(EFI_STRING_ID)));
        if (!list.optionIds)
            return EFI_OUT_OF_RESOURCES;
    }
    list.count = static_cast<uint16_t>(std::min<size_t>(options.Count(), UINT16_MAX - 2));
    list.menuMode = 0;
    int32_t widest = 0;
    for (uint16_t i = 0; i < list.count; ++i)
        widest = std::max(widest, static_cast<int32_t>(GetTextColumns(ItemText(list, i))));
    const WideString prompt = GetHiiString(list.record.handle, GetPromptToken(list.record.questionOp));
    if (EFI_ERROR(SetLabelTitle(list, prompt.View())))
        return EFI_OUT_OF_RESOURCES;
    SetUpList(list, std::min(widest, ScreenWidthLimit()), list.count + 2);
    return EFI_SUCCESS;
}

int32_t WidestLine(WideView text)
{
    int32_t widest = 0;
    for (uint16_t i = 0, lines = CountTextLines(text); i < lines; ++i)
        widest = std::max(widest, static_cast<int32_t>(GetTextColumns(TextLine(text, i))));
    return widest;
}

EFI_STATUS SetItems(UI_OBJECT* object, const MENU_DATA* menu)
{
    if (!menu || (menu->count && !menu->items) || !menu->record)
        return EFI_INVALID_PARAMETER;
    SCROLL_LIST_CONTROL& list = List(object);
    list.record = *menu->record;
    list.strings = menu->record->handle;
    ClearScrollListItems(list);
    list.count = menu->count;
    list.hiddenCount = std::min(menu->hiddenCount, menu->count);
    if (list.count > 0) {
        list.items = static_cast<MENU_ITEM*>(AllocCopiedPool(menu->items, list.count * sizeof(MENU_ITEM)));
        if (!list.items) {
            list.count = list.hiddenCount = 0;
            return EFI_OUT_OF_RESOURCES;
        }
    }
    list.menuMode = 1;
    int32_t width = 0;
    for (uint16_t i = 0; i < list.count; ++i) {
        if (list.items[i].kind == MENU_ITEM::Normal || list.items[i].kind == MENU_ITEM::Unselectable)
            width = std::max(width, static_cast<int32_t>(GetTextColumns(ItemText(list, i))));
    }
    width = std::min(width, ScreenWidthLimit());
    const WideString title = GetHiiString(list.strings, menu->title);
    if (EFI_ERROR(SetLabelTitle(list, title.View())))
        return EFI_OUT_OF_RESOURCES;
    if (list.title)
        width = std::max(width, static_cast<int32_t>(GetTextColumns(list.title)) + 7 - 4);
    const WideString help = GetHiiString(list.strings, menu->help);
    if (EFI_ERROR(SetLabelFooter(list, help.View())))
        return EFI_OUT_OF_RESOURCES;
    if (list.footer)
        width = std::max(width, WidestLine(list.footer) + 4 - 4);
    list.separated = 1;
    SetUpList(list, std::min(width, ScreenWidthLimit()), VisibleCount(list) + 2);
    return EFI_SUCCESS;
}

// The shown range follows the selection.
void FollowSelection(SCROLL_LIST_CONTROL& list, uint16_t rows)
{
    if (rows == 0)
        return;
    if (list.selected < list.firstShown)
        list.firstShown = list.selected;
    else if (list.selected >= list.firstShown + rows)
        list.firstShown = static_cast<uint16_t>(list.selected - rows + 1);
    const uint16_t visible = VisibleCount(list);
    if (visible >= rows)
        list.firstShown = std::min<uint16_t>(list.firstShown, static_cast<uint16_t>(visible - rows));
    else
        list.firstShown = 0;
    list.lastShown = static_cast<uint16_t>(std::min<int32_t>(list.firstShown + rows, visible) - 1);
}

void PaintScrollBar(const SCROLL_LIST_CONTROL& list, int32_t column, int32_t top, uint16_t rows)
{
    const uint8_t attribute = list.Attribute();
    const uint16_t visible = VisibleCount(list);
    WriteTextAt(column, top, u"\u25B2", attribute);
    WriteTextAt(column, top + rows - 1, u"\u25BC", attribute);
    // The track between the arrows: the thumb covers the rows that stand for the shown range.
    const int32_t track = rows - 2;
    if (track <= 0 || visible == 0)
        return;
    const int32_t from = list.firstShown * track / visible;
    const int32_t to = std::max(from + 1, (list.lastShown + 1) * track / visible);
    for (int32_t i = 0; i < track; ++i)
        WriteTextAt(column, top + 1 + i, i >= from && i < to ? u"\u2588" : u"\u2591", attribute);
}

EFI_STATUS PaintList(UI_OBJECT* object)
{
    SCROLL_LIST_CONTROL& list = List(object);
    LabelControlMethods.Paint(object);
    const int32_t left = list.left;
    const int32_t top = list.top;
    const int32_t width = list.width;
    const auto rows = static_cast<uint16_t>(std::max(list.height - 2, 0));
    const uint16_t visible = VisibleCount(list);
    list.scrollBarShown = visible > TextScreen.rows - 12 ? 1 : 0;
    FollowSelection(list, rows);
    if (list.scrollBarShown)
        PaintScrollBar(list, left + width - 2, top + 1, rows);

    const uint8_t attribute = list.Attribute();
    const int32_t room = width - 4 - (list.scrollBarShown ? 1 : 0);
    for (uint16_t i = list.firstShown; i < visible && i <= list.lastShown; ++i) {
        const int32_t row = top + 1 + (i - list.firstShown);
        if (list.menuMode && list.items[i].text == 0) {
            if (list.framed)
                DrawBoxLine(left, row, width, u'\u251C', u'\u2524');
            continue;
        }
        const bool selectable = !list.menuMode || list.items[i].kind == MENU_ITEM::Normal;
        uint8_t colours = selectable ? attribute : static_cast<uint8_t>(list.background | UnselectableItem);
        if (i == list.selected)
            colours = selectable ? SelectedItem : static_cast<uint8_t>(list.background | UnselectableItem);
        const WideString text = CutWithEllipsis(ItemText(list, i), room);
        // The selection is a bar across the list.
        FillArea(left + 1, row, width - 2 - (list.scrollBarShown ? 1 : 0), 1, colours);
        WriteTextAt(left + 2, row, text, colours);
    }
    return EFI_SUCCESS;
}

// The next item that can be chosen going one way round, or the selection itself when there is none.
uint16_t NextSelectable(const SCROLL_LIST_CONTROL& list, bool down)
{
    const uint16_t visible = VisibleCount(list);
    uint16_t at = list.selected;
    for (uint16_t step = 0; step < visible; ++step) {
        at = down ? static_cast<uint16_t>((at + 1) % visible) : static_cast<uint16_t>((at + visible - 1) % visible);
        if (IsSelectable(list, at))
            return at;
    }
    return list.selected;
}

void Choose(SCROLL_LIST_CONTROL& list, uint16_t index)
{
    static uint16_t chosen;
    chosen = index;
    if (list.notify)
        list.notify(list.container, &list, &chosen);
}

bool MatchesHotKey(const MENU_ITEM& item, const KEY_CODE_DATA& key)
{
    if (item.kind != MENU_ITEM::Normal && item.kind != MENU_ITEM::Hidden)
        return false;
    if (item.scanCode == 0 && item.character == 0)
        return false;
    return item.scanCode == key.Key.ScanCode && item.character == key.Key.UnicodeChar &&
           MatchShiftState(key.KeyState.KeyShiftState, item.shiftState);
}

EFI_STATUS ProcessListAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    SCROLL_LIST_CONTROL& list = List(object);
    if (actions->current.kind != ACTION_KEY)
        return EFI_UNSUPPORTED;
    const KEY_CODE_DATA& key = actions->current.key;
    const CONTROL_ACTION action = MapKeyToAction(key);
    const uint16_t visible = VisibleCount(list);
    if (action == CONTROL_ACTION::Escape) {
        if (list.notify)
            list.notify(list.container, &list, nullptr);
        return EFI_SUCCESS;
    }
    if (visible == 0)
        return EFI_SUCCESS; // an empty list only takes Esc
    const uint16_t page = static_cast<uint16_t>(std::max(list.height - 3, 1));
    switch (action) {
    case CONTROL_ACTION::Up:
        list.selected = NextSelectable(list, false);
        break;
    case CONTROL_ACTION::Down:
        list.selected = NextSelectable(list, true);
        break;
    case CONTROL_ACTION::PageUp:
        if (!list.menuMode)
            list.selected = static_cast<uint16_t>(list.selected > page ? list.selected - page : 0);
        break;
    case CONTROL_ACTION::PageDown:
        if (!list.menuMode)
            list.selected = std::min<uint16_t>(static_cast<uint16_t>(list.selected + page), visible - 1);
        break;
    case CONTROL_ACTION::Select:
        if (IsSelectable(list, list.selected))
            Choose(list, list.selected);
        break;
    default:
        if (!list.menuMode)
            break;
        for (uint16_t step = 0; step < list.count; ++step) {
            const auto i = static_cast<uint16_t>((list.selected + step) % list.count);
            if (!MatchesHotKey(list.items[i], key))
                continue;
            if (list.items[i].kind == MENU_ITEM::Normal && i < visible)
                list.selected = i;
            Choose(list, i);
            break;
        }
        break;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ReleaseList(UI_OBJECT* object, bool free)
{
    if (!object)
        return EFI_SUCCESS;
    SCROLL_LIST_CONTROL& list = List(object);
    ClearScrollListItems(list);
    if (list.savedScreen)
        RestoreTextScreen(Owned<TEXT_SCREEN_BUFFER>{std::exchange(list.savedScreen, nullptr)});
    return LabelControlMethods.Release(object, free);
}

EFI_STATUS MeasureNone(UI_OBJECT*, UI_OBJECT*, uint16_t*)
{
    return EFI_UNSUPPORTED;
}

} // namespace

SCROLL_LIST_METHOD_TABLE ScrollListMethods{
    {{ConstructScrollList, ReleaseList, LoadList, PaintList, ProcessListAction, SetObjectNotify},
     SetFocusFlag,
     ControlObjectMethods.MoveTo,
     ControlObjectMethods.Resize,
     ControlObjectMethods.SetColors,
     MeasureNone},
    SetItems,
};

EFI_STATUS ConstructScrollList(UI_OBJECT** object)
{
    return ConstructDerived(object, sizeof(SCROLL_LIST_CONTROL), ConstructLabel, &ScrollListMethods);
}

void ClearScrollListItems(SCROLL_LIST_CONTROL& list)
{
    FreePoolAndNull(list.items);
    FreePoolAndNull(list.optionIds);
    list.count = 0;
    list.hiddenCount = 0;
}
