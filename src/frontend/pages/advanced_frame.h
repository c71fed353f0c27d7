// The advanced mode: a fixed frame (title bar, a tab for each top-level form, the page area, help, the side panel
// and the key line) around one page for each setup form, built from the engine's model.
#pragma once

#include "frontend/page_tree.h"

extern PAGE_NODE* AdvancedFrameRoot;
extern EFI_FORM_ID ShownFormId;

void EnterAdvancedMode();
// Commits every change and ends the session with a reset; a refused or failed save keeps setup open.
void SaveAndLeaveSetup();
void SelectFormPage(uint16_t pageIndex);
// The page node of an engine page, built on first need; null when the page cannot be built.
PAGE_NODE* FindFormPage(uint16_t pageIndex);
// The same without building it; null when it was not built.
PAGE_NODE* FindBuiltFormPage(uint16_t pageIndex);
// Throws the page's nodes away, so that it is built from its record when it is shown next.
void ForgetFormPage(uint16_t pageIndex);
struct STYLE_TABLE_ROW;
const STYLE_TABLE_ROW* FormPageStyles();
