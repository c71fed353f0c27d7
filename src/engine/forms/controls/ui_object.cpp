#include "engine/forms/controls/ui_object.h"

#include "common/pool.h"
#include "common/services.h"
#include "engine/post/console_setup.h"

#include <cstring>

namespace {

EFI_STATUS ConstructPlainObject(UI_OBJECT** object)
{
    return ConstructObject(object, sizeof(UI_OBJECT), &UiObjectMethods);
}

EFI_STATUS ConstructPlainControl(UI_OBJECT** object)
{
    return ConstructControl(object, sizeof(CONTROL_OBJECT), &ControlObjectMethods);
}

EFI_STATUS Succeed(UI_OBJECT*)
{
    return EFI_SUCCESS;
}

EFI_STATUS LoadNothing(UI_OBJECT*, const void*)
{
    return EFI_SUCCESS;
}

EFI_STATUS Unsupported(UI_OBJECT*, ACTION_OBJECT*)
{
    return EFI_UNSUPPORTED;
}

// A control's record must name its question and be loadable (flag bit 0).
EFI_STATUS LoadControlRecord(UI_OBJECT* object, const void* record)
{
    const auto* source = static_cast<const SETUP_CONTROL_RECORD*>(record);
    if (!source || !source->questionOp || (source->flags & ControlLoadable) == 0)
        return EFI_UNSUPPORTED;
    std::memcpy(&static_cast<CONTROL_OBJECT*>(object)->record, source, sizeof(SETUP_CONTROL_RECORD));
    return EFI_SUCCESS;
}

EFI_STATUS NoFocus(UI_OBJECT*, bool)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS MoveControl(UI_OBJECT* object, uint16_t column, uint16_t row)
{
    auto* control = static_cast<CONTROL_OBJECT*>(object);
    control->left = column;
    control->top = row;
    return EFI_SUCCESS;
}

EFI_STATUS ResizeControl(UI_OBJECT* object, uint16_t width, uint16_t height)
{
    auto* control = static_cast<CONTROL_OBJECT*>(object);
    control->width = width;
    control->height = height;
    return EFI_SUCCESS;
}

EFI_STATUS SetControlColors(UI_OBJECT* object, uint8_t foreground, uint8_t background)
{
    auto* control = static_cast<CONTROL_OBJECT*>(object);
    if (foreground != 0)
        control->foreground = foreground;
    if (background != 0)
        control->background = background;
    return EFI_SUCCESS;
}

EFI_STATUS MeasureNothing(UI_OBJECT*, UI_OBJECT*, uint16_t*)
{
    return EFI_UNSUPPORTED;
}

void CountTick(EFI_EVENT, void* context)
{
    auto* actions = static_cast<ACTION_OBJECT*>(context);
    actions->pendingTicks = actions->pendingTicks + 1;
}

EFI_STATUS ConstructActions(ACTION_OBJECT** object)
{
    if (!object)
        return EFI_INVALID_PARAMETER;
    if (!*object) {
        void* block = AllocZeroedPool(sizeof(ACTION_OBJECT));
        if (!block)
            return EFI_OUT_OF_RESOURCES;
        *object = ::new (block) ACTION_OBJECT{};
    }
    (*object)->methods = &ActionObjectMethods;
    constexpr uint64_t tick = 1'000'000; // 100 ms
    CreateTimer((*object)->timer, CountTick, *object, TimerPeriodic, tick, TPL_CALLBACK);
    return EFI_SUCCESS;
}

EFI_STATUS ReleaseActions(ACTION_OBJECT* object, bool free)
{
    if (!object)
        return EFI_SUCCESS;
    CloseTimer(object->timer);
    if (free) {
        object->~ACTION_OBJECT();
        FreePoolBuffer(object);
    }
    return EFI_SUCCESS;
}

EFI_STATUS PollAction(ACTION_OBJECT* object)
{
    if (object->current.kind != ACTION_NONE)
        return EFI_SUCCESS; // nobody discarded it
    if (object->pendingTicks > 0) {
        RaisedTpl raised{TPL_NOTIFY};
        object->current.ticks = object->pendingTicks;
        object->pendingTicks = 0;
        object->current.kind = ACTION_TIMER;
        return EFI_SUCCESS;
    }
    KEY_CODE_DATA key{};
    const EFI_STATUS status = ReadKeyWithTimeout(key);
    if (EFI_ERROR(status))
        return EFI_UNSUPPORTED;
    object->current.kind = ACTION_KEY;
    object->current.key = key;
    return status;
}

EFI_STATUS DiscardAction(ACTION_OBJECT* object)
{
    std::memset(&object->current, 0, sizeof(object->current));
    return EFI_SUCCESS;
}

bool IsEmptyPartialKey(const KEY_CODE_DATA& key)
{
    return (key.KeyState.KeyToggleState & KEY_STATE_CHANGE_ONLY) && key.Key.ScanCode == 0 && key.Key.UnicodeChar == 0;
}

} // namespace

OBJECT_METHOD_TABLE UiObjectMethods{ConstructPlainObject, ReleaseObject,  LoadNothing, Succeed,
                                    Unsupported,          SetObjectNotify};

CONTROL_METHOD_TABLE ControlObjectMethods{
    {ConstructPlainControl, ReleaseControl, LoadControlRecord, Succeed, Unsupported, SetObjectNotify},
    NoFocus,
    MoveControl,
    ResizeControl,
    SetControlColors,
    MeasureNothing,
};

ACTION_OBJECT* SharedActions;

ACTION_METHOD_TABLE ActionObjectMethods{ConstructActions, ReleaseActions, PollAction, DiscardAction};

EFI_STATUS ConstructObject(UI_OBJECT** object, size_t size, const OBJECT_METHOD_TABLE* methods)
{
    if (!object)
        return EFI_INVALID_PARAMETER;
    if (!*object && !(*object = static_cast<UI_OBJECT*>(AllocZeroedPool(size))))
        return EFI_OUT_OF_RESOURCES;
    (*object)->methods = methods;
    return EFI_SUCCESS;
}

EFI_STATUS ReleaseObject(UI_OBJECT* object, bool free)
{
    if (free)
        FreePoolBuffer(object);
    return EFI_SUCCESS;
}

EFI_STATUS SetObjectNotify(UI_OBJECT* object, void* container, NOTIFY_CALLBACK callback, void* cookie)
{
    object->container = container;
    object->notify = callback;
    object->cookie = cookie;
    return EFI_SUCCESS;
}

EFI_STATUS ConstructControl(UI_OBJECT** object, size_t size, const CONTROL_METHOD_TABLE* methods)
{
    if (!object)
        return EFI_INVALID_PARAMETER;
    if (!*object && !(*object = static_cast<UI_OBJECT*>(AllocZeroedPool(size))))
        return EFI_OUT_OF_RESOURCES;
    const EFI_STATUS status = ConstructObject(object, size, &UiObjectMethods);
    if (!EFI_ERROR(status))
        (*object)->methods = methods;
    return status;
}

EFI_STATUS ConstructDerived(UI_OBJECT** object, size_t size, EFI_STATUS (*parent)(UI_OBJECT**),
                            const OBJECT_METHOD_TABLE* methods)
{
    if (!object)
        return EFI_INVALID_PARAMETER;
    const bool made = !*object;
    if (made && !(*object = static_cast<UI_OBJECT*>(AllocZeroedPool(size))))
        return EFI_OUT_OF_RESOURCES;
    const EFI_STATUS status = parent(object);
    if (!EFI_ERROR(status))
        (*object)->methods = methods;
    else if (made)
        FreePoolAndNull(*object);
    return status;
}

EFI_STATUS ReleaseControl(UI_OBJECT* control, bool free)
{
    if (!control)
        return EFI_SUCCESS;
    UiObjectMethods.Release(control, false);
    if (free)
        FreePoolBuffer(control);
    return EFI_SUCCESS;
}

EFI_STATUS SetFocusFlag(UI_OBJECT* control, bool focus)
{
    static_cast<CONTROL_OBJECT*>(control)->focus = focus ? 1 : 0;
    return EFI_SUCCESS;
}

bool HasKeyInput()
{
    return SystemTable->ConsoleInHandle && HandleProtocol<KEY_CODE_PROTOCOL>(SystemTable->ConsoleInHandle);
}

EFI_STATUS ReadKeyWithTimeout(KEY_CODE_DATA& key)
{
    auto* input = HandleProtocol<KEY_CODE_PROTOCOL>(SystemTable->ConsoleInHandle);
    if (!input)
        return EFI_UNSUPPORTED;
    Event timer;
    constexpr uint64_t limit = 500'000; // 50 ms
    if (const EFI_STATUS status = CreateTimer(timer, nullptr, nullptr, TimerRelative, limit, TPL_CALLBACK);
        EFI_ERROR(status))
        return status;
    // Polled, not waited for: a wait fails above TPL_APPLICATION, where the POST password prompts run.
    EFI_STATUS status = EFI_NOT_READY;
    for (;;) {
        status = input->ReadKey(input, &key);
        if (!EFI_ERROR(status) && !IsEmptyPartialKey(key))
            break;
        if (timer.IsSignalled())
            return EFI_NOT_READY;
    }
    KEY_CODE_DATA dropped{};
    while (!EFI_ERROR(input->ReadKey(input, &dropped)) && !IsEmptyPartialKey(dropped)) {
    }
    return status;
}
