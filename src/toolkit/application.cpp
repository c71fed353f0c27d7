#include "toolkit/application.h"

#include "common/services.h"
#include "engine/forms/package_notify.h"
#include "engine/post/key_actions.h"
#include "toolkit/clock.h"
#include "toolkit/compositor.h"
#include "toolkit/deferred_call.h"
#include "toolkit/focus_manager.h"
#include "toolkit/offscreen_canvas.h"
#include "toolkit/pointer_dispatcher.h"
#include "toolkit/screen_buffer.h"
#include "toolkit/widget.h"

uint8_t SinglePassModal = 0;

CApplication* CApplication::GetInstance()
{
    // In the image's own storage: the loop that reads the keys is there even when the pool is full.
    alignas(CApplication) static uint8_t storage[sizeof(CApplication)];
    static CApplication* instance = nullptr;
    if (!instance)
        instance = ::new (storage) CApplication;
    return instance;
}

CApplication::CApplication()
{
    if (auto* pointer = LocateProtocol<EFI_SIMPLE_POINTER_PROTOCOL>()) {
        simplePointer = pointer;
        if (pointer->Mode) {
            pointerResolutionX = pointer->Mode->ResolutionX;
            pointerResolutionY = pointer->Mode->ResolutionY;
        }
    }
    EFI_HANDLE console = SystemTable ? SystemTable->ConsoleInHandle : nullptr;
    if (console) {
        keyCodeInput = HandleProtocol<KEY_CODE_PROTOCOL>(console);
        if (!keyCodeInput)
            textInputEx = HandleProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(console);
    }
}

int32_t CApplication::AddEventHook(CEventHook* hook, uint32_t type, uint32_t argument)
{
    for (size_t i = 0; i < EventHookCount; ++i) {
        if (!hooks[i].object) {
            hooks[i] = {hook, type, argument};
            return int32_t(i);
        }
    }
    return -1;
}

void CApplication::RunEventHooks(uint32_t type)
{
    for (const Hook& hook : hooks) {
        if (hook.object && hook.type == type)
            hook.object->OnEventHook(type, hook.argument);
    }
}

int32_t CApplication::AddTimer(CPeriodicTimer* timer, uint32_t periodMs)
{
    for (size_t i = 0; i < TimerCount; ++i) {
        if (!timers[i].object) {
            timers[i] = {timer, periodMs, ToolkitMilliseconds()};
            return int32_t(i);
        }
    }
    return -1;
}

void CApplication::RemoveTimer(int32_t index)
{
    if (index >= 0 && size_t(index) < TimerCount)
        timers[index] = {};
}

int32_t CApplication::AddKeyListener(CFocusManager* listener)
{
    for (size_t i = 0; i < KeyListenerCount; ++i) {
        if (!keyListeners[i]) {
            keyListeners[i] = listener;
            return int32_t(i);
        }
    }
    return -1;
}

int32_t CApplication::AddPointerListener(CPointerListener* listener)
{
    for (size_t i = 0; i < PointerListenerCount; ++i) {
        if (!pointerListeners[i]) {
            pointerListeners[i] = listener;
            return int32_t(i);
        }
    }
    return -1;
}

void CApplication::RemovePointerListener(int32_t index, const CPointerListener* listener)
{
    if (index >= 0 && size_t(index) < PointerListenerCount && pointerListeners[index] == listener)
        pointerListeners[index] = nullptr;
}

template <typename Operation>
void CApplication::ToPointerListeners(Operation operation)
{
    for (CPointerListener* listener : pointerListeners) {
        if (listener)
            operation(*listener);
    }
}

template <typename Operation>
void CApplication::ToKeyListeners(Operation operation)
{
    for (CFocusManager* listener : keyListeners) {
        if (listener)
            operation(*listener);
    }
}

void CApplication::RunPass()
{
    if (renderRequested) {
        renderRequested = false;
        RunEventHooks(EVENT_HOOK_RENDER);
    } else {
        // The idle round's only pacing: a small surface made and cleared.
        delete COffscreenCanvas::Create(200, 200);
    }
    if (paintRequested) {
        paintRequested = false;
        RunEventHooks(EVENT_HOOK_PAINT);
    }
    if (animationPending) {
        animationPending = false;
        RunEventHooks(EVENT_HOOK_ANIMATION);
    }
    PollKeyboard();
    PollPointer();
    RunTimers();
}

void CApplication::Run()
{
    quit = false;
    do {
        RunPass();
        if (services.redisplayRequested && services.redisplayPage && services.redisplayRequested())
            services.redisplayPage();
        // Between rounds, so that no form set changes under a config-access call or a widget that shows it.
        ProcessPackageNotifyQueue();
        CDeferredCallList::GetInstance()->RunPending();
        if (pointerSource && pointerSource->service && pointerSource->service->PollRound)
            pointerSource->service->PollRound(pointerSource);
    } while (!quit);
}

void CApplication::RunModal()
{
    modalExit = false;
    do {
        RunPass();
        CDeferredCallList::GetInstance()->RunPending();
        if (SinglePassModal == 1)
            modalExit = true;
    } while (!modalExit);
}

void CApplication::PollKeyboard()
{
    const auto onlyState = [](const KEY_CODE_DATA& key) {
        return (key.KeyState.KeyToggleState & KEY_STATE_CHANGE_ONLY) && key.Key.ScanCode == 0 &&
               key.Key.UnicodeChar == 0;
    };
    if (keyCodeInput) {
        if (EFI_ERROR(keyCodeInput->ReadKey(keyCodeInput, &lastKey)) || onlyState(lastKey))
            return;
        // Whatever else is queued is dropped, so that a held key does not pile up repeats.
        KEY_CODE_DATA scratch{};
        while (!EFI_ERROR(keyCodeInput->ReadKey(keyCodeInput, &scratch)) && !onlyState(scratch)) {
        }
        if (!inputHeld)
            DispatchKey();
        return;
    }
    if (!textInputEx)
        return;
    EFI_KEY_DATA key{};
    if (EFI_ERROR(textInputEx->ReadKeyStrokeEx(textInputEx, &key)))
        return;
    if (inputHeld)
        return;
    lastKey.Key = key.Key;
    lastKey.KeyState = key.KeyState;
    DispatchKey();
}

void CApplication::DispatchKey()
{
    const KEY_CODE_DATA key = lastKey;
    const CONTROL_ACTION action = MapKeyToAction(key);
    ToKeyListeners([action](CFocusManager& listener) { listener.OnKey(action); });
}

void CApplication::PollPointer()
{
    if (!pointerSource || EFI_ERROR(pointerSource->HandlePointerState(&pointerState)) || inputHeld)
        return;
    if (pointerState.stepUp || pointerState.stepDown) {
        lastKey.Key = {uint16_t(pointerState.stepUp ? SCAN_UP : SCAN_DOWN), 0};
        DispatchKey();
        return;
    }
    pointerX = pointerState.x;
    pointerY = pointerState.y;
    const int32_t x = pointerX;
    const int32_t y = pointerY;
    if (pointerState.primary) {
        primaryHeld ? ToPointerListeners([&](CPointerListener& l) { l.OnPointerMove(x, y, 0); })
                    : ToPointerListeners([&](CPointerListener& l) { l.OnPrimaryPress(x, y, 0); });
        if (secondaryHeld)
            ToPointerListeners([&](CPointerListener& l) { l.OnSecondaryRelease(x, y, 0); });
        primaryHeld = true, secondaryHeld = false, thirdHeld = false;
    } else if (pointerState.secondary) {
        secondaryHeld ? ToPointerListeners([&](CPointerListener& l) { l.OnPointerMove(x, y, 0); })
                      : ToPointerListeners([&](CPointerListener& l) { l.OnSecondaryPress(x, y, 0); });
        if (primaryHeld)
            ToPointerListeners([&](CPointerListener& l) { l.OnPrimaryRelease(x, y, 0); });
        secondaryHeld = true, primaryHeld = false, thirdHeld = false;
    } else if (pointerState.third) {
        // A press in progress ends with its release, or a drag would never end.
        if (primaryHeld)
            ToPointerListeners([&](CPointerListener& l) { l.OnPrimaryRelease(x, y, 0); });
        ToPointerListeners([&](CPointerListener& l) { l.OnThirdButton(x, y, 0); });
        if (secondaryHeld)
            ToPointerListeners([&](CPointerListener& l) { l.OnSecondaryRelease(x, y, 0); });
        primaryHeld = false, secondaryHeld = false, thirdHeld = true;
    } else {
        if (primaryHeld)
            ToPointerListeners([&](CPointerListener& l) { l.OnPrimaryRelease(x, y, 0); });
        if (secondaryHeld)
            ToPointerListeners([&](CPointerListener& l) { l.OnSecondaryRelease(x, y, 0); });
        primaryHeld = secondaryHeld = thirdHeld = false;
        ToPointerListeners([&](CPointerListener& l) { l.OnPointerMove(x, y, 0); });
    }
    (void)CScreenBuffer::GetInstance();
    if (CWidget* cursor = CCompositor::GetInstance()->cursorWidget)
        cursor->MoveTo(pointerX, pointerY);
}

// The last run moves on before the timer runs, so that a timer that opens a modal loop is not counted again.
void CApplication::RunTimers()
{
    const uint64_t now = ToolkitMilliseconds();
    for (Timer& timer : timers) {
        if (!timer.object || timer.period == 0)
            continue;
        const uint32_t elapsed = uint32_t(now - timer.lastRun);
        if (elapsed < timer.period)
            continue;
        const uint32_t runs = elapsed / timer.period;
        timer.lastRun += uint64_t(runs) * timer.period;
        CPeriodicTimer* object = timer.object;
        for (uint32_t i = 0; i < runs && timer.object == object; ++i)
            object->OnPeriod();
    }
}

void CApplication::RegisterFocusable(CWidget* widget, bool enabled)
{
    ToKeyListeners([&](CFocusManager& listener) { listener.AddFocusable(widget, enabled); });
}

void CApplication::FocusFirst()
{
    ToKeyListeners([](CFocusManager& listener) { listener.FocusFirst(); });
}

void CApplication::ClearFocusables()
{
    ToKeyListeners([](CFocusManager& listener) { listener.Clear(); });
}

void CApplication::ForgetFocusablesWithin(const CWidget* root)
{
    ToKeyListeners([root](CFocusManager& listener) { listener.ForgetWithin(root); });
}

void CApplication::SetFocus(CWidget* widget)
{
    ToKeyListeners([widget](CFocusManager& listener) { listener.SetFocus(widget); });
}

void CApplication::ClearPointerHover()
{
    ToPointerListeners([](CPointerListener& listener) { listener.ClearHover(); });
}

// A release far from the press position is never a click, so this ends presses and drags without clicking.
void CApplication::CancelPointerCapture()
{
    CPointerDispatcher* dispatcher = CPointerDispatcher::GetInstance();
    const int32_t savedX = dispatcher->pressX;
    const int32_t savedY = dispatcher->pressY;
    dispatcher->pressX = dispatcher->pressY = 100;
    if (pointerListeners[0])
        pointerListeners[0]->OnPrimaryRelease(0, 0, 0);
    for (size_t i = 1; i < PointerListenerCount; ++i) {
        if (CPointerListener* listener = pointerListeners[i]) {
            dispatcher->pressX = dispatcher->pressY = 100;
            listener->OnPrimaryRelease(0, 0, 0);
            pointerListeners[i] = nullptr;
        }
    }
    dispatcher->pressX = savedX;
    dispatcher->pressY = savedY;
}
