#include "engine/text/popup_menu.h"

#include "common/vector.h"
#include "engine/forms/controls/scroll_list_control.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/post/post_state.h"
#include "engine/text/strings.h"
#include "engine/text/text_screen.h"

#include <cstring>

uint32_t PopupMenuNesting;

namespace {

struct RunningMenu {
    POPUP_MENU_ITEMS caller; // the array the menu follows
    SCROLL_LIST_CONTROL* list = nullptr;
    ACTION_OBJECT* actions = nullptr;
    SETUP_CONTROL_RECORD record{};
    EFI_STRING_ID title = 0;
    EFI_STRING_ID help = 0;
    uint16_t* selection = nullptr;
    bool done = false;
    EFI_STATUS result = EFI_SUCCESS;
};

RunningMenu* Menu;

bool IsHiddenKind(MENU_ITEM::Kind kind)
{
    return kind == MENU_ITEM::Hidden || kind == MENU_ITEM::HiddenKey;
}

// The list's copy: regular items first, then the hidden ones, each group in the caller's order. An item whose text
// is string 1 becomes hidden in the caller's array too.
bool CopyItems(POPUP_MENU_ITEMS& caller, Vector<MENU_ITEM>& copy, uint16_t& hidden)
{
    hidden = 0;
    const size_t count = std::min<size_t>(caller.count, UINT16_MAX);
    for (size_t i = 0; i < count; ++i) {
        if (caller.items[i].text == 1)
            caller.items[i].kind = MENU_ITEM::Hidden;
    }
    for (const bool hiddenGroup : {false, true}) {
        for (size_t i = 0; i < count; ++i) {
            if (IsHiddenKind(caller.items[i].kind) != hiddenGroup)
                continue;
            if (!copy.Append(caller.items[i]))
                return false;
            hidden = static_cast<uint16_t>(hidden + (hiddenGroup ? 1 : 0));
        }
    }
    return true;
}

EFI_STATUS GiveItems(RunningMenu& menu)
{
    Vector<MENU_ITEM> copy;
    uint16_t hidden = 0;
    if (!CopyItems(menu.caller, copy, hidden))
        return EFI_OUT_OF_RESOURCES;
    MENU_DATA data{menu.title, static_cast<uint16_t>(copy.size()), copy.data(), menu.help, &menu.record, hidden};
    return ScrollListMethods.SetItems(menu.list, &data);
}

// The caller's index of the list's item at `position`; the caller's count when it has none.
size_t CallerIndexOf(const RunningMenu& menu, uint16_t position)
{
    if (position >= menu.list->count)
        return menu.caller.count;
    const EFI_STRING_ID id = menu.list->items[position].text;
    for (size_t i = 0; i < menu.caller.count; ++i) {
        if (menu.caller.items[i].text == id)
            return i;
    }
    return menu.caller.count;
}

void UpdateSelection(RunningMenu& menu)
{
    const size_t index = CallerIndexOf(menu, menu.list->selected);
    if (index < menu.caller.count)
        *menu.selection = static_cast<uint16_t>(index);
}

bool SameItem(const MENU_ITEM& a, const MENU_ITEM& b)
{
    return a.text == b.text && a.kind == b.kind && a.callback == b.callback && a.scanCode == b.scanCode &&
           a.character == b.character && a.shiftState == b.shiftState;
}

bool ListFollowsCaller(const RunningMenu& menu)
{
    size_t callerItems = 0;
    for (size_t i = 0; i < menu.caller.count; ++i)
        callerItems += menu.caller.items[i].text == 1 ? 0 : 1;
    for (uint16_t i = 0; i < menu.list->count; ++i) {
        const size_t at = CallerIndexOf(menu, i);
        if (at >= menu.caller.count || !SameItem(menu.list->items[i], menu.caller.items[at]))
            return false;
    }
    return menu.list->count >= callerItems;
}

void RebuildPopupMenu(RunningMenu& menu)
{
    const uint16_t remembered = menu.list->selected;
    ClearScrollListItems(*menu.list);
    if (EFI_ERROR(GiveItems(menu))) {
        menu.done = true;
        menu.result = EFI_OUT_OF_RESOURCES;
        return;
    }
    menu.list->selected = std::min<uint16_t>(remembered, menu.list->count ? menu.list->count - 1 : 0);
    // What lay under the old, perhaps larger, window comes back.
    if (menu.list->savedScreen && TextScreen.drawn) {
        std::memcpy(TextScreen.drawn.get(), menu.list->savedScreen, sizeof(TEXT_SCREEN_BUFFER));
        TextScreen.drawn->Tag = LiveScreenTag;
    }
    MarkAllRowsDirty();
}

void SyncPopupMenu(RunningMenu& menu)
{
    if (menu.done || ListFollowsCaller(menu))
        return;
    RebuildPopupMenu(menu);
    if (menu.done || menu.list->count == 0)
        return;
    const MENU_ITEM& item = menu.list->items[menu.list->selected];
    if (item.kind == MENU_ITEM::Unselectable) {
        // The cursor leaves an item that can no longer be chosen.
        ACTION_OBJECT* actions = menu.actions;
        actions->methods->DiscardAction(actions);
        actions->current.kind = ACTION_KEY;
        actions->current.key.Key.ScanCode = SCAN_DOWN;
        menu.list->methods->ProcessAction(menu.list, actions);
        actions->methods->DiscardAction(actions);
    } else if (IsHiddenKind(item.kind) && !item.callback) {
        menu.done = true;
    }
}

void OnPopupMenuItemChosen(void*, UI_OBJECT*, void* cookie)
{
    RunningMenu* menu = Menu;
    if (!menu || !cookie)
        return; // Esc: the menu's loop decides
    const size_t index = CallerIndexOf(*menu, *static_cast<const uint16_t*>(cookie));
    if (index >= menu->caller.count)
        return;
    MENU_ITEM& item = menu->caller.items[index];
    if (!item.callback) {
        *menu->selection = static_cast<uint16_t>(index);
        menu->done = true;
        menu->result = EFI_SUCCESS;
        return;
    }
    *menu->selection = static_cast<uint16_t>(index);
    item.callback(item.context, &menu->caller, menu->selection, nullptr);
    SyncPopupMenu(*menu);
}

bool HasHiddenKeyItems(const RunningMenu& menu)
{
    for (size_t i = 0; i < menu.caller.count; ++i) {
        if (menu.caller.items[i].kind == MENU_ITEM::HiddenKey)
            return true;
    }
    return false;
}

bool MatchesHiddenKey(const RunningMenu& menu, const KEY_CODE_DATA& key)
{
    for (size_t i = 0; i < menu.caller.count; ++i) {
        const MENU_ITEM& item = menu.caller.items[i];
        if (item.kind == MENU_ITEM::HiddenKey && item.scanCode == key.Key.ScanCode &&
            item.character == key.Key.UnicodeChar && MatchShiftState(key.KeyState.KeyShiftState, item.shiftState))
            return true;
    }
    return false;
}

// A click outside the window counts as Esc while the graphical setup runs.
CONTROL_ACTION PointerAction(const RunningMenu& menu, const ACTION_RECORD& action)
{
    if (POST_STATUS != PostPhase::GraphicalSetup)
        return CONTROL_ACTION::None;
    PointerEventRecord event{};
    std::memcpy(&event, action.payload, sizeof(event));
    const CONTROL_ACTION mapped = MapClickToAction(event);
    const SCROLL_LIST_CONTROL& list = *menu.list;
    const bool inside = action.pointer.row + 2 >= list.top && action.pointer.row <= uint32_t{list.top} + list.height &&
                        action.pointer.column >= list.left && action.pointer.column < uint32_t{list.left} + list.width;
    return !inside && (mapped == CONTROL_ACTION::Escape || mapped == CONTROL_ACTION::PointerMove)
               ? CONTROL_ACTION::Escape
               : CONTROL_ACTION::None;
}

EFI_STATUS StartItem(RunningMenu& menu)
{
    const SCROLL_LIST_CONTROL& list = *menu.list;
    const uint16_t visible = static_cast<uint16_t>(list.count - list.hiddenCount);
    const auto choosable = [&](uint16_t i) { return i < visible && list.items[i].kind == MENU_ITEM::Normal; };
    if (*menu.selection < menu.caller.count) {
        const EFI_STRING_ID id = menu.caller.items[*menu.selection].text;
        for (uint16_t i = 0; i < visible; ++i) {
            if (list.items[i].text == id && choosable(i)) {
                menu.list->selected = i;
                return EFI_SUCCESS;
            }
        }
    }
    for (uint16_t i = 0; i < visible; ++i) {
        if (choosable(i) && list.items[i].text != 0) {
            menu.list->selected = i;
            return EFI_SUCCESS;
        }
    }
    return EFI_UNSUPPORTED;
}

void RunMenuLoop(RunningMenu& menu)
{
    ACTION_OBJECT* actions = menu.actions;
    UI_OBJECT* list = menu.list;
    while (!menu.done) {
        actions->methods->DiscardAction(actions);
        list->methods->Paint(list);
        FlushScreenBuffer();
        if (EFI_ERROR(actions->methods->PollAction(actions))) {
            if (!HasKeyInput()) {
                menu.result = EFI_NOT_READY; // no key can ever come
                return;
            }
            continue;
        }
        UpdateSelection(menu);
        const ACTION_RECORD action = actions->current;
        list->methods->ProcessAction(list, actions);
        CONTROL_ACTION mapped = CONTROL_ACTION::None;
        if (action.kind == ACTION_KEY)
            mapped = MapKeyToAction(action.key);
        else if (action.kind == ACTION_POINTER)
            mapped = PointerAction(menu, action);
        UpdateSelection(menu);
        if (menu.done)
            return;
        if (action.kind == ACTION_KEY && MatchesHiddenKey(menu, action.key)) {
            menu.done = true;
            menu.result = EFI_ABORTED;
        } else if (mapped == CONTROL_ACTION::Select) {
            SetLabelTitle(*menu.list, GetHiiString(menu.record.handle, menu.title).View());
            SyncPopupMenu(menu);
        } else if (mapped == CONTROL_ACTION::Escape && !HasHiddenKeyItems(menu)) {
            menu.done = true;
            menu.result = EFI_ABORTED;
        }
    }
}

} // namespace

EFI_STATUS RunPopupMenu(EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID help, MENU_ITEM* items, size_t count,
                        uint16_t* selection)
{
    if (!items || count == 0 || !selection)
        return EFI_INVALID_PARAMETER;
    RunningMenu menu;
    menu.caller = {items, count};
    menu.record.handle = handle ? handle : OwnPackageList();
    menu.record.flags = ControlLoadable;
    menu.title = title;
    menu.help = help;
    menu.selection = selection;

    ScopedActionObject actions;
    if (!actions)
        return EFI_OUT_OF_RESOURCES;
    menu.actions = actions.Get();
    UI_OBJECT* list = nullptr;
    if (EFI_ERROR(ConstructScrollList(&list)))
        return EFI_OUT_OF_RESOURCES;
    menu.list = static_cast<SCROLL_LIST_CONTROL*>(list);
    EFI_STATUS status = GiveItems(menu);
    if (!EFI_ERROR(status))
        status = StartItem(menu);
    if (EFI_ERROR(status)) {
        list->methods->Release(list, true);
        return status;
    }

    RunningMenu* outer = std::exchange(Menu, &menu);
    ++PopupMenuNesting;
    list->methods->SetNotify(list, nullptr, OnPopupMenuItemChosen, nullptr);
    UpdateSelection(menu);
    list->methods->Paint(list);
    FlushScreenBuffer();
    RunMenuLoop(menu);
    --PopupMenuNesting;
    Menu = outer;
    list->methods->Release(list, true);
    MarkAllRowsDirty();
    FlushScreenBuffer();
    return menu.result;
}
