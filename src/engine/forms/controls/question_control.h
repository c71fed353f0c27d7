// What every question control of the text-mode pages shares: the prompt left of the value column, colours by
// position, the condition rule, the refresh countdown, keys and clicks as control actions, and the value report.
#pragma once

#include "common/text.h"
#include "engine/control_action.h"
#include "engine/forms/controls/ui_object.h"

// The attribute that GetControlColors gives at a position (1 to 15).
uint8_t ControlColor(uint8_t position);

// The cells before the value column that the prompt may take.
uint16_t PromptColumns();
uint16_t ValueColumn();

// On one row cut to the prompt column; on more rows wrapped over the control's height.
void PaintPrompt(const CONTROL_OBJECT& control, WideView prompt, uint8_t attribute);
// Lines of the text wrapped to a width; at least 1.
uint16_t WrappedLines(WideView text, int32_t width);

// The text cut to `cells` with "..." when it is wider than `limit` cells.
WideString FitText(WideView text, int32_t limit, int32_t cells);

// The question's text in its own package list.
WideString ControlString(const CONTROL_OBJECT& control, EFI_STRING_ID id);
EFI_STRING_ID ControlPrompt(const CONTROL_OBJECT& control);

// Keys by the key table; a click counts only as select inside the control's box.
CONTROL_ACTION ControlActionOf(const CONTROL_OBJECT& control, const ACTION_RECORD& action);

bool IsReadOnly(const CONTROL_OBJECT& control);

// A timer tick for a control with a refresh countdown: reloads its value from storage when the countdown ends.
// EFI_UNSUPPORTED while anything on the page edits, or without a countdown.
EFI_STATUS RefreshOnTimer(CONTROL_OBJECT& control, uint8_t& countdown);

// Takes the focus only while the control is active; losing it always works.
EFI_STATUS SetFocusStateIfActive(UI_OBJECT* control, bool focus);

// Reports a new value to the control's notify callback, keeping the old one for the driver's callback, and sends
// the driver CHANGING for an interactive question.
EFI_STATUS ReportControlValue(CONTROL_OBJECT& control, const void* value, uint32_t width, bool interactive,
                              EFI_QUESTION_ID question);

void MarkControlRows(const CONTROL_OBJECT& control);
