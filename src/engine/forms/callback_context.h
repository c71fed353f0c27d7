// The state that config-access calls share: whose callback runs, and the flags that keep notifications and nested
// browser calls in order.
#pragma once

#include "engine/setup_records.h"

// Set around every config routing or config access call; package notifications wait while it is set.
extern bool ConfigInCallback;
// BrowserCallback works only while a callback runs.
extern bool CallbacksRunning;
extern uint64_t RunningBrowserAction;
// A driver asked to discard the form while its callback ran.
extern bool DiscardMark;

// Sets ConfigInCallback for its life, and clears it after only when it was clear before.
class ConfigCallScope {
public:
    ConfigCallScope() : wasSet{ConfigInCallback} { ConfigInCallback = true; }
    ConfigCallScope(const ConfigCallScope&) = delete;
    ConfigCallScope& operator=(const ConfigCallScope&) = delete;
    ~ConfigCallScope() { ConfigInCallback = wasSet; }

private:
    bool wasSet;
};

// The package list and variable of the callback that runs; 0 for both when none does.
struct CallbackContext {
    EFI_HII_HANDLE handle;
    uint32_t variableId;
};
CallbackContext CurrentCallbackContext();

// A handle pushes, null pops. A push beyond the stack's room is refused.
bool SetCallbackContext(EFI_HII_HANDLE handle, uint32_t variableId = 0);

// Pushes for its life.
class CallbackContextScope {
public:
    CallbackContextScope(EFI_HII_HANDLE handle, uint32_t variableId) : pushed{SetCallbackContext(handle, variableId)} {}
    CallbackContextScope(const CallbackContextScope&) = delete;
    CallbackContextScope& operator=(const CallbackContextScope&) = delete;
    ~CallbackContextScope()
    {
        if (pushed)
            SetCallbackContext(nullptr);
    }

private:
    bool pushed;
};
