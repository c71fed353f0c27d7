#include "engine/forms/controls/question_control.h"

#include "common/format.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/control_classes.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/question_values.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "engine/text_pages/page.h"
#include "engine/text_pages/screen_layout.h"

#include <algorithm>

uint8_t ControlColor(uint8_t position)
{
    uint8_t value = 0;
    ControlColors colors{};
    if (position >= 1 && position <= 15)
        colors.colors[position - 1] = &value;
    GetControlColors(colors);
    return value;
}

uint16_t ValueColumn()
{
    return ScreenLayout.valueColumnOffset;
}

uint16_t PromptColumns()
{
    const FRAME_LAYOUT* main = FindFrameLayout(FrameMain);
    const int32_t cells = ScreenLayout.valueColumnOffset - (main ? main->left : 0) - ScreenLayout.frameMargin;
    return static_cast<uint16_t>(std::max(cells, 1));
}

uint16_t WrappedLines(WideView text, int32_t width)
{
    uint16_t lines = 0;
    if (width > 0 && !text.empty())
        WrapText(text, static_cast<uint16_t>(width), lines);
    return std::max<uint16_t>(lines, 1);
}

WideString FitText(WideView text, int32_t limit, int32_t cells)
{
    if (static_cast<int32_t>(GetTextColumns(text)) <= limit)
        return WideString::Copy(text);
    return FormatText(u"%s...", text.substr(0, GetFittingLength(text, std::max(cells, 0))));
}

void PaintPrompt(const CONTROL_OBJECT& control, WideView prompt, uint8_t attribute)
{
    const int32_t cells = PromptColumns();
    if (control.height <= 1) {
        WriteTextAt(control.left, control.top, prompt.substr(0, GetFittingLength(prompt, cells)), attribute);
        return;
    }
    PrintWrappedText(control.left, control.top, cells, control.height, prompt, attribute);
}

WideString ControlString(const CONTROL_OBJECT& control, EFI_STRING_ID id)
{
    return id ? GetHiiString(control.record.handle, id) : WideString{};
}

EFI_STRING_ID ControlPrompt(const CONTROL_OBJECT& control)
{
    return GetPromptToken(control.record.questionOp);
}

CONTROL_ACTION ControlActionOf(const CONTROL_OBJECT& control, const ACTION_RECORD& action)
{
    if (action.kind == ACTION_KEY)
        return MapKeyToAction(action.key);
    if (action.kind != ACTION_POINTER)
        return CONTROL_ACTION::None;
    const auto& event = *reinterpret_cast<const PointerEventRecord*>(&action.pointer);
    const uint32_t row = action.pointer.row;
    const uint32_t column = action.pointer.column;
    const bool inside = row >= control.top && row < uint32_t{control.top} + std::max<uint16_t>(control.height, 1) &&
                        column >= control.left && column < uint32_t{control.left} + control.width;
    return inside && MapClickToAction(event) == CONTROL_ACTION::Select ? CONTROL_ACTION::Select : CONTROL_ACTION::None;
}

bool IsReadOnly(const CONTROL_OBJECT& control)
{
    return (control.record.flags & ControlReadOnly) != 0;
}

EFI_STATUS RefreshOnTimer(CONTROL_OBJECT& control, uint8_t& countdown)
{
    const PAGE_OBJECT* page = ActivePage();
    if (countdown == 0 || control.editing || (page && IsAnyControlEditing(*page)))
        return EFI_UNSUPPORTED;
    if (--countdown != 0)
        return EFI_UNSUPPORTED;
    countdown = control.record.RefreshCount();
    return LoadControlValue(control.record);
}

EFI_STATUS SetFocusStateIfActive(UI_OBJECT* object, bool focus)
{
    auto& control = *static_cast<CONTROL_OBJECT*>(object);
    if (focus && EvaluateControlCondition(control.record) != ControlActive)
        return EFI_UNSUPPORTED;
    if (focus && control.focus)
        return EFI_SUCCESS;
    control.focus = focus ? 1 : 0;
    return EFI_SUCCESS;
}

EFI_STATUS ReportControlValue(CONTROL_OBJECT& control, const void* value, uint32_t width, bool interactive,
                              EFI_QUESTION_ID question)
{
    auto* data = static_cast<VALUE_CHANGE_CALLBACK_DATA*>(control.cookie);
    if (data && data->kind == CALLBACK_VALUE_CHANGE) {
        data->variableId = control.record.variableId;
        data->offset = GetQuestionVarOffset(control.record);
        data->width = width;
        data->value = value;
    }
    SaveValueForCallback(&control.record);
    if (control.notify)
        control.notify(control.container, &control, control.cookie);
    if (!interactive)
        return EFI_SUCCESS;
    return InvokeQuestionCallback(control.record, question, RequestChanging);
}

void MarkControlRows(const CONTROL_OBJECT& control)
{
    MarkRowsDirty(control.top, static_cast<uint16_t>(control.top + std::max<uint16_t>(control.height, 1) - 1));
}
