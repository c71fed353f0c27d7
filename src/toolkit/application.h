// The application object: the input protocols, the registered key and pointer listeners, periodic timers and
// event hooks, and the busy-polling loop in which everything graphical happens. Run serves the graphical setup as
// a whole; RunModal serves a dialog that blocks its caller.
#pragma once

#include "common/pool.h"
#include "protocols/key_code.h"
#include "toolkit/event_hook.h"
#include "toolkit/pointer_listener.h"
#include "toolkit/pointer_source.h"
#include "uefi/simple_pointer.h"

class CFocusManager;
class CWidget;

// Read after every pass of a modal loop: 1 makes the loop end after the pass it is in.
extern uint8_t SinglePassModal;

// What the loop asks of the layers above it between rounds; each may be left empty.
struct LoopServices {
    // Redisplays the page that the front end marked for it; returns whether it did.
    void (*redisplayPage)() = nullptr;
    bool (*redisplayRequested)() = nullptr;
};

class CApplication : public PoolObject {
public:
    static constexpr size_t KeyListenerCount = 5;
    static constexpr size_t PointerListenerCount = 5;
    static constexpr size_t TimerCount = 20;
    static constexpr size_t EventHookCount = 10;

    static CApplication* GetInstance();

    void Run();
    void RunModal();

    int32_t AddEventHook(CEventHook* hook, uint32_t type, uint32_t argument);
    void RunEventHooks(uint32_t type);
    // The index of the timer's entry, or -1 when all are taken.
    int32_t AddTimer(CPeriodicTimer* timer, uint32_t periodMs);
    void RemoveTimer(int32_t index);
    int32_t AddKeyListener(CFocusManager* listener);
    int32_t AddPointerListener(CPointerListener* listener);
    // Empties the slot only while it still holds that listener.
    void RemovePointerListener(int32_t index, const CPointerListener* listener);
    CPointerListener* PointerListener(size_t index) const { return pointerListeners[index]; }

    void PollKeyboard();
    void PollPointer();
    void RunTimers();
    void DispatchKey();

    void RegisterFocusable(CWidget* widget, bool enabled);
    void FocusFirst();
    void ClearFocusables();
    void ForgetFocusablesWithin(const CWidget* root);
    void SetFocus(CWidget* widget);
    void ClearPointerHover();
    void CancelPointerCapture();

    bool quit = false;
    bool modalExit = false;
    // While set, keys and pointer movements are read and dropped: a long operation that repaints the screen keeps
    // the user's input from acting on the pages below it.
    bool inputHeld = false;
    EFI_SIMPLE_POINTER_PROTOCOL* simplePointer = nullptr;
    EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* textInputEx = nullptr;
    KEY_CODE_PROTOCOL* keyCodeInput = nullptr;
    KEY_CODE_DATA lastKey{};
    bool renderRequested = false;
    bool paintRequested = false;
    bool animationPending = false;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    uint64_t pointerResolutionX = 0;
    uint64_t pointerResolutionY = 0;
    bool primaryHeld = false;
    bool thirdHeld = false;
    bool secondaryHeld = false;
    CPointerSource* pointerSource = nullptr;
    LoopServices services;

private:
    struct Timer {
        CPeriodicTimer* object;
        uint32_t period;
        uint64_t lastRun;
    };
    struct Hook {
        CEventHook* object;
        uint32_t type;
        uint32_t argument;
    };

    CApplication();
    void RunPass();
    template <typename Operation>
    void ToPointerListeners(Operation operation);
    template <typename Operation>
    void ToKeyListeners(Operation operation);

    CFocusManager* keyListeners[KeyListenerCount] = {};
    CPointerListener* pointerListeners[PointerListenerCount] = {};
    Timer timers[TimerCount] = {};
    Hook hooks[EventHookCount] = {};
    POINTER_STATE pointerState{};
};
