// The control-class table: which class shows a control type of the setup model, and whether a new control of it
// reports to its frame. Also the records a control fills before it calls its notify callback.
#pragma once

#include "engine/forms/controls/ui_object.h"

struct CONTROL_CLASS_ENTRY {
    uint64_t type; // a ControlType; 0 ends the table
    const CONTROL_METHOD_TABLE* methods;
    uint8_t notifyFlag;
    NOTIFY_CALLBACK notify;
    void* cookie; // the row's CONTROL_CALLBACK_DATA, shared by every control made from it
};

// Null for a control type that has no class.
const CONTROL_CLASS_ENTRY* FindControlClass(ControlType type);

struct VALUE_CHANGE_CALLBACK_DATA {
    uint32_t kind; // CALLBACK_VALUE_CHANGE
    uint32_t size;
    uint32_t variableId;
    uint32_t offset;
    uint32_t width;
    const void* value;
};
static_assert(sizeof(VALUE_CHANGE_CALLBACK_DATA) == 32);

struct PAGE_CALLBACK_DATA {
    uint32_t kind; // CALLBACK_GOTO_PAGE or CALLBACK_TAB_PAGE
    uint32_t size;
    uint16_t page;
};
static_assert(sizeof(PAGE_CALLBACK_DATA) == 12);

// Stores the reported value into the variable cache.
void ValueChangeNotify(void* container, UI_OBJECT* control, void* data);
// Switch the application's page: to a link's destination, or to a tab's page.
void GoToPageNotify(void* container, UI_OBJECT* control, void* data);
void TabPageNotify(void* container, UI_OBJECT* control, void* data);
