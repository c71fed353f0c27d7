// The codes that items send up the widget tree, and the events that they report to their item callback.
#pragma once

#include <cstdint>

enum WidgetEvent : uint32_t {
    WIDGET_EVENT_RELAYOUT = 3,
    WIDGET_EVENT_LEFT = 0x9006,
    WIDGET_EVENT_RIGHT = 0x9007,
    WIDGET_EVENT_UP = 0x9008,
    WIDGET_EVENT_DOWN = 0x9009,
    WIDGET_EVENT_SHOW_FOCUSED = 0x900C,
    WIDGET_EVENT_TAB = 0x900D,
    WIDGET_EVENT_COLLAPSE_ALL = 0x900E, // handed down the tree, not sent up
    WIDGET_EVENT_EXPAND_ALL = 0x900F,
    WIDGET_EVENT_PAGE_UP = 0x9010,
    WIDGET_EVENT_PAGE_DOWN = 0x9011,
    WIDGET_EVENT_HOME = 0x9012,
    WIDGET_EVENT_END = 0x9013,
    WIDGET_EVENT_FOCUS_IN = 0x10001,
    WIDGET_EVENT_FOCUS_OUT = 0x10002,
    WIDGET_EVENT_POINTER_ENTER = 0x10003,
    WIDGET_EVENT_POINTER_LEAVE = 0x10004,
    WIDGET_EVENT_REFRESH = 0x10009,
};

// What the event argument of an item callback points to.
enum ItemEvent : uint32_t {
    // A row of a tree took the focus; the value is 3, so that its page can tell it from a confirmation.
    ITEM_EVENT_SELECTED = 3,
    ITEM_EVENT_ACTIVATED = 9,
    ITEM_EVENT_DISMISSED = 13,
    ITEM_EVENT_PAGE_TIMER = 23,
    ITEM_EVENT_FOCUS_GAINED = 26,
    ITEM_EVENT_FOCUS_LOST = 27,
    ITEM_EVENT_POINTER_ENTERED = 28,
    ITEM_EVENT_POINTER_LEFT = 29,
    ITEM_EVENT_PAGE_FOCUSED = 30,
    ITEM_EVENT_BEFORE_EDIT = 31,
    ITEM_EVENT_TEXT_CLICKED = 32,
};

// The front end's handler of item events: (user data, the event code, data or null). It may change the event's
// data (a typed character) and may rebuild the page, deleting the item that called it.
using ItemCallback = void (*)(uint64_t userData, uint32_t* event, void* data);

// User data 0 and all ones stand for "no item": such an item reports nothing that needs an item.
constexpr bool IsItemUserData(uint64_t userData)
{
    return userData != 0 && userData != ~uint64_t{0};
}
