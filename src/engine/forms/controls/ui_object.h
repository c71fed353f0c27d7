// The engine's text-mode objects: plain records whose first field points to a writable table of the class's
// methods. A derived class's table repeats its parent's entries and replaces those it overrides; an override that
// wants the parent's behaviour calls the parent's table, never the object's own.
#pragma once

#include "common/event.h"
#include "engine/setup_records.h"
#include "protocols/key_code.h"
#include "uefi/base.h"

struct UI_OBJECT;
struct ACTION_OBJECT;

using NOTIFY_CALLBACK = void (*)(void* container, UI_OBJECT* sender, void* cookie);

struct OBJECT_METHOD_TABLE {
    EFI_STATUS (*Construct)(UI_OBJECT** object);
    EFI_STATUS (*Release)(UI_OBJECT* object, bool free);
    EFI_STATUS (*LoadRecord)(UI_OBJECT* object, const void* record);
    EFI_STATUS (*Paint)(UI_OBJECT* object);
    // EFI_UNSUPPORTED: the action was not handled, and goes to the next object.
    EFI_STATUS (*ProcessAction)(UI_OBJECT* object, ACTION_OBJECT* actions);
    EFI_STATUS (*SetNotify)(UI_OBJECT* object, void* container, NOTIFY_CALLBACK callback, void* cookie);
};

struct CONTROL_METHOD_TABLE : OBJECT_METHOD_TABLE {
    EFI_STATUS (*SetFocusState)(UI_OBJECT* control, bool focus);
    EFI_STATUS (*MoveTo)(UI_OBJECT* control, uint16_t column, uint16_t row);
    EFI_STATUS (*Resize)(UI_OBJECT* control, uint16_t width, uint16_t height);
    EFI_STATUS (*SetColors)(UI_OBJECT* control, uint8_t foreground, uint8_t background);
    EFI_STATUS (*MeasureHeight)(UI_OBJECT* control, UI_OBJECT* frame, uint16_t* rows);
};

struct UI_OBJECT {
    const OBJECT_METHOD_TABLE* methods;
    NOTIFY_CALLBACK notify;
    void* container;
    void* cookie;
};

struct CONTROL_OBJECT : UI_OBJECT {
    SETUP_CONTROL_RECORD record; // the fixed part only; the defaults behind it are not copied
    uint16_t left;
    uint16_t top;
    uint16_t width;
    uint16_t height;
    uint8_t foreground;
    uint8_t background;
    uint8_t focus;
    uint8_t editing;
    uint32_t frameKind;

    uint8_t Attribute() const { return static_cast<uint8_t>(foreground | background); }
};

extern OBJECT_METHOD_TABLE UiObjectMethods;
extern CONTROL_METHOD_TABLE ControlObjectMethods;

// The base methods, which derived classes put into their own tables or call as their parent's.
EFI_STATUS ConstructObject(UI_OBJECT** object, size_t size, const OBJECT_METHOD_TABLE* methods);
EFI_STATUS ReleaseObject(UI_OBJECT* object, bool free);
EFI_STATUS SetObjectNotify(UI_OBJECT* object, void* container, NOTIFY_CALLBACK callback, void* cookie);
EFI_STATUS ConstructControl(UI_OBJECT** object, size_t size, const CONTROL_METHOD_TABLE* methods);
EFI_STATUS ReleaseControl(UI_OBJECT* control, bool free);
// A derived class's Construct: its own block when the pointer is null, then its parent's Construct on that block,
// and its own table only once the parent succeeded; a block it made goes again when the parent fails.
EFI_STATUS ConstructDerived(UI_OBJECT** object, size_t size, EFI_STATUS (*parent)(UI_OBJECT**),
                            const OBJECT_METHOD_TABLE* methods);
EFI_STATUS SetFocusFlag(UI_OBJECT* control, bool focus);

inline const CONTROL_METHOD_TABLE& ControlMethods(UI_OBJECT* control)
{
    return *static_cast<const CONTROL_METHOD_TABLE*>(control->methods);
}

// The notify records that a control fills just before it calls its callback.
enum CALLBACK_KIND : uint32_t {
    CALLBACK_GOTO_PAGE = 1,
    CALLBACK_VALUE_CHANGE = 2,
    CALLBACK_BUTTON_CHOICE = 3,
    CALLBACK_PASSWORD = 7,
    CALLBACK_TAB_PAGE = 8,
};

struct CONTROL_CALLBACK_DATA {
    uint32_t kind;
    uint32_t size;
};

struct BUTTON_CHOICE_CALLBACK_DATA {
    uint32_t kind; // CALLBACK_BUTTON_CHOICE
    uint32_t size;
    uint8_t button;
};
static_assert(offsetof(BUTTON_CHOICE_CALLBACK_DATA, button) == 8);

// Where actions come from: keys, and the ticks of a 100 ms timer.
enum ACTION_KIND : uint16_t { ACTION_NONE = 0, ACTION_KEY = 1, ACTION_TIMER = 2, ACTION_POINTER = 3 };

struct ACTION_RECORD {
    uint16_t kind;
    union {
        KEY_CODE_DATA key;
        uint32_t ticks;
        struct {
            uint32_t row;
            uint32_t column;
            uint32_t eventKind;
        } pointer;
        uint8_t payload[20];
    };
};

struct ACTION_METHOD_TABLE {
    EFI_STATUS (*Construct)(ACTION_OBJECT** object);
    EFI_STATUS (*Release)(ACTION_OBJECT* object, bool free);
    // Success when the current record holds an action; EFI_UNSUPPORTED when none came.
    EFI_STATUS (*PollAction)(ACTION_OBJECT* object);
    EFI_STATUS (*DiscardAction)(ACTION_OBJECT* object);
};

struct ACTION_OBJECT {
    const ACTION_METHOD_TABLE* methods;
    ACTION_RECORD current;
    volatile uint32_t pendingTicks;
    Event timer;
};

extern ACTION_METHOD_TABLE ActionObjectMethods;

// Makes and keeps an action object for the length of a scope; null when there is no memory.
class ScopedActionObject {
public:
    ScopedActionObject() { ActionObjectMethods.Construct(&object); }
    ~ScopedActionObject()
    {
        if (object)
            object->methods->Release(object, true);
    }
    ScopedActionObject(const ScopedActionObject&) = delete;
    ScopedActionObject& operator=(const ScopedActionObject&) = delete;

    ACTION_OBJECT* Get() const { return object; }
    explicit operator bool() const { return object != nullptr; }

private:
    ACTION_OBJECT* object = nullptr;
};

// The engine's shared action source while a message box or an edit box runs; null otherwise.
extern ACTION_OBJECT* SharedActions;

// The shared action source for the length of a scope: the one that is there, or one of its own that it makes and
// releases again. Null when there is none and no memory for one.
class SharedActionScope {
public:
    SharedActionScope()
    {
        if (!SharedActions && !EFI_ERROR(ActionObjectMethods.Construct(&made)))
            SharedActions = made;
    }
    ~SharedActionScope()
    {
        if (!made)
            return;
        SharedActions = nullptr;
        made->methods->Release(made, true);
    }
    SharedActionScope(const SharedActionScope&) = delete;
    SharedActionScope& operator=(const SharedActionScope&) = delete;

    ACTION_OBJECT* Get() const { return SharedActions; }
    explicit operator bool() const { return SharedActions != nullptr; }

private:
    ACTION_OBJECT* made = nullptr;
};

// The key-code input is there on the console-input handle: without it no key can answer a box.
bool HasKeyInput();

// The first key that comes within 50 ms; the keys queued behind it are dropped. EFI_NOT_READY when none came.
EFI_STATUS ReadKeyWithTimeout(KEY_CODE_DATA& key);
