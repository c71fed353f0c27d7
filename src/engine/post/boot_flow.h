// Boot-flow requests: the values that board code, hot keys and other drivers leave in "BootFlow", and what the
// flow does for each.
#pragma once

#include "uefi/base.h"

struct BOOT_FLOW_ENTRY {
    uint32_t value;
    uint16_t formSetClass; // with subclass and form id, the setup page to open; 0 for none
    uint16_t subclass;
    uint64_t formId;
    uint16_t message; // string id; 0 for none
    uint16_t messageSeconds;
    bool opensPage;
    bool keepsResult; // else the dispatch answers EFI_UNSUPPORTED
    bool fallbackNotStarted;
    bool fallbackBootsRemovable;
    bool noSetup;
    EFI_STATUS (*callback)(const BOOT_FLOW_ENTRY&);
};

// The row for the stored request, a non-zero "TPMBootFlow" taking its place; null when none matches.
const BOOT_FLOW_ENTRY* FindBootFlowEntry();

EFI_STATUS DispatchBootFlow();
// The row's message in a box on the cleared text screen; a message time closes it after that many seconds.
void ShowBootFlowMessage(const BOOT_FLOW_ENTRY& row);
// The timer's notify; also closes a message whose time has not come.
void CloseBootFlowMessage(EFI_EVENT event, void* context);
bool BootFlowMessageShown();
EFI_STATUS RunBootFlowFallback();
void OpenBootFlowPage(const BOOT_FLOW_ENTRY& row);

EFI_STATUS RequestBootMenu(const BOOT_FLOW_ENTRY&);
EFI_STATUS BootHotKeyOption(const BOOT_FLOW_ENTRY&);
EFI_STATUS EnterSingleBootFlow(const BOOT_FLOW_ENTRY&);
