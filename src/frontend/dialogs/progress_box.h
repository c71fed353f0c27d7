// The progress box: a title, a message, the percentage as text and as a bar. It stays on screen between updates;
// other drivers drive it through the POST manager's progress member, one pass of the event loop per call.
#pragma once

#include "frontend/dialogs/message_box.h"
#include "protocols/post_manager.h"

// Own ids of the progress page.
enum : uint32_t {
    ProgressRootId = 69,
    ProgressTitleId = 72,
    ProgressMessageId = 73,
    ProgressTextId = 74,
    ProgressBarId = 75,
};

constexpr EFI_STRING_ID ProgressTitleString = 118;
constexpr EFI_STRING_ID ProgressMessageString = 119;

extern PAGE_NODE* ProgressPage;
// The last percentage, which the bar shows.
extern uint32_t* ProgressValue;
// 0 to 3: the dots after a full percentage.
extern uint8_t ProgressDots;

EFI_STATUS BuildProgressPage();
void FreeProgressPage();
// "Progress: N%", N at most 99, and the dots when the work is past its end.
WideString FormatProgressText(uint32_t percentage, uint8_t dots);

EFI_STATUS ShowProgressBox(uint8_t state, const char16_t* title, const char16_t* message, const char16_t* legend,
                           uint32_t percentage, void** handle);
EFI_STATUS ProgressBoxService(uint8_t state, const char16_t* title, const char16_t* message, const char16_t* legend,
                              uint32_t percentage, void** handle);
void UpdateProgressFields(const MESSAGE_BOX_RECORD& record, EFI_STRING_ID percentageText);
