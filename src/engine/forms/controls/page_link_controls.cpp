#include "engine/forms/controls/page_link_controls.h"

#include "common/format.h"
#include "common/pool.h"
#include "engine/boot/special_actions.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/control_classes.h"
#include "engine/forms/controls/question_control.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/ifr_ops.h"
#include "engine/forms/option_list.h"
#include "engine/forms/question_values.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/text/display_width.h"
#include "engine/text/text_output.h"
#include "engine/text_pages/page.h"
#include "engine/variables/variable_cache.h"

#include <algorithm>

namespace {

constexpr uint8_t GrayedOut = 0x08;
constexpr uint8_t Blue = 0x01;
constexpr char16_t LinkMark = u'\u25BA';
constexpr size_t ButtonTextOffset = 2; // the select button's string, whatever its op
constexpr size_t ButtonHelpOffset = 4;
constexpr size_t TextSecondOffset = 6;
constexpr size_t DefaultIdOffset = 6;
constexpr uint16_t PollingSuppressValue = 11;

template <typename T>
T& As(UI_OBJECT* object)
{
    return *static_cast<T*>(object);
}

bool Condition(const CONTROL_OBJECT& control, bool& grayed)
{
    const uint8_t condition = EvaluateControlCondition(control.record);
    grayed = condition == ControlGrayedOut;
    return condition == ControlActive || grayed;
}

EFI_STATUS MeasurePromptIn(const CONTROL_OBJECT& control, UI_OBJECT* frame, WideView text, uint16_t* rows)
{
    const int32_t width =
        frame ? static_cast<FRAME_OBJECT*>(frame)->layout.width - 2 : control.width + ScreenLayout.frameMargin;
    if (rows)
        *rows = WrappedLines(text, width);
    return EFI_SUCCESS;
}

// ---- the submenu ----

EFI_STATUS LoadSubmenu(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    auto& control = As<SUBMENU_CONTROL>(object);
    control.record.help = GetHelpToken(control.record.questionOp);
    control.refreshCountdown = control.record.RefreshCount();
    control.valueColumn = static_cast<uint8_t>(ValueColumn());
    control.focus = 0;
    control.background = ControlColor(1);
    control.foreground = ControlColor(2);
    control.focusedBackground = ControlColor(5);
    control.focusedForeground = ControlColor(6);
    control.unfocusedBackground = ControlColor(7);
    control.unfocusedForeground = ControlColor(8);
    control.promptFocused = ControlColor(10);
    control.promptUnfocused = ControlColor(11);
    return EFI_SUCCESS;
}

EFI_STATUS PaintSubmenu(UI_OBJECT* object)
{
    auto& control = As<SUBMENU_CONTROL>(object);
    bool grayed = false;
    if (!Condition(control, grayed))
        return EFI_UNSUPPORTED;
    const bool focused = control.focus != 0;
    uint8_t prompt = focused ? control.promptFocused : control.promptUnfocused;
    if (grayed && !focused)
        prompt = GrayedOut;
    else if (control.height <= 1 && !focused)
        prompt = Blue;
    const WideString text = ControlString(control, ControlPrompt(control));
    if (!text)
        return EFI_OUT_OF_RESOURCES;
    const uint8_t attribute =
        static_cast<uint8_t>(prompt | (focused ? control.focusedBackground : control.unfocusedBackground));
    const char16_t mark[] = {LinkMark, u' ', 0};
    if (control.height <= 1) {
        const WideString line = FormatText(u"%c %s", LinkMark, text);
        const WideString shown = FitText(line.View(), control.width + 2, control.width - 2);
        WriteTextAt(control.left - 2, control.top, shown, attribute);
    } else {
        PrintWrappedText(control.left, control.top, control.width, control.height, text, attribute);
        WriteTextAt(control.left - 2, control.top, mark, attribute);
    }
    MarkControlRows(control);
    return grayed ? static_cast<EFI_STATUS>(ControlGrayedOut) : EFI_SUCCESS;
}

bool IsSelect(const CONTROL_OBJECT& control, const ACTION_RECORD& action)
{
    return ControlActionOf(control, action) == CONTROL_ACTION::Select;
}

EFI_STATUS ProcessSubmenuAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    auto& control = As<SUBMENU_CONTROL>(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER) {
        if (control.refreshCountdown == 0 || --control.refreshCountdown != 0)
            return EFI_UNSUPPORTED;
        control.refreshCountdown = control.record.RefreshCount();
        return EFI_SUCCESS;
    }
    if ((action.kind != ACTION_KEY && action.kind != ACTION_POINTER) || !control.focus || !IsSelect(control, action))
        return EFI_UNSUPPORTED;
    const SETUP_CONTROL_RECORD record = control.record;
    auto* data = static_cast<PAGE_CALLBACK_DATA*>(control.cookie);
    const bool canNotify = control.notify && data;
    if (canNotify) {
        data->page = record.destinationPageId;
        SaveValueForCallback(nullptr);
        control.notify(control.container, &control, data);
    }
    if (record.flags & ControlInteractive) {
        const EFI_STATUS status = InvokeQuestionCallback(record, record.questionId, RequestChanging);
        if (status != EFI_SUCCESS && status != EFI_UNSUPPORTED) {
            // The driver refused: back to the link's own page.
            if (canNotify) {
                data->page = record.pageId;
                control.notify(control.container, &control, data);
            }
            return EFI_SUCCESS;
        }
    }
    RunSpecialControlAction(record);
    return EFI_SUCCESS;
}

EFI_STATUS MeasureSubmenu(UI_OBJECT* object, UI_OBJECT* frame, uint16_t* rows)
{
    const auto& control = As<SUBMENU_CONTROL>(object);
    const WideString text = FormatText(u"%c %s", LinkMark, ControlString(control, ControlPrompt(control)));
    return MeasurePromptIn(control, frame, text.View(), rows);
}

// ---- the buttons ----

bool IsSelectButton(const CONTROL_OBJECT& control)
{
    return control.methods == &SelectButtonControlMethods;
}

EFI_STATUS LoadButton(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    auto& control = As<BUTTON_CONTROL>(object);
    if (IsSelectButton(control))
        control.record.help = OpField<EFI_STRING_ID>(control.record.questionOp, ButtonHelpOffset);
    else if (control.record.help == 0)
        control.record.help = GetHelpToken(control.record.questionOp);
    control.focusedBackground = ControlColor(5);
    control.focusedForeground = ControlColor(6);
    control.background = ControlColor(7);
    control.foreground = ControlColor(8);
    control.refreshCountdown = control.record.RefreshCount();
    return EFI_SUCCESS;
}

EFI_STATUS PaintButton(UI_OBJECT* object)
{
    auto& control = As<BUTTON_CONTROL>(object);
    bool grayed = false;
    if (!Condition(control, grayed))
        return EFI_UNSUPPORTED;
    const EFI_STRING_ID id = IsSelectButton(control)
                                 ? OpField<EFI_STRING_ID>(control.record.questionOp, ButtonTextOffset)
                                 : ControlPrompt(control);
    WideString text = ControlString(control, id);
    if (!text || text.IsEmpty())
        text = WideString::Copy(u" ");
    if (!text)
        return EFI_NOT_FOUND;
    const uint8_t attribute =
        control.focus ? static_cast<uint8_t>(control.focusedForeground | control.focusedBackground)
                      : static_cast<uint8_t>((grayed ? GrayedOut : control.foreground) | control.background);
    if (control.height <= 1)
        WriteTextAt(control.left, control.top, text.View().substr(0, GetFittingLength(text, control.width)), attribute);
    else
        PrintWrappedText(control.left, control.top, control.width, control.height, text, attribute);
    MarkControlRows(control);
    return grayed ? static_cast<EFI_STATUS>(ControlGrayedOut) : EFI_SUCCESS;
}

EFI_STATUS ProcessResetButton(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    auto& control = As<BUTTON_CONTROL>(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind != ACTION_KEY && action.kind != ACTION_POINTER)
        return EFI_UNSUPPORTED;
    const CONTROL_ACTION mapped = action.kind == ACTION_KEY
                                      ? MapKeyToAction(action.key)
                                      : MapClickToAction(*reinterpret_cast<const PointerEventRecord*>(&action.pointer));
    if (mapped != CONTROL_ACTION::Select || !IsOp(control.record.questionOp, EFI_IFR_RESET_BUTTON_OP))
        return EFI_UNSUPPORTED;
    const SETUP_CONTROL_RECORD record = control.record;
    return ApplyDefaultStore(record, OpField<uint16_t>(control.record.questionOp, DefaultIdOffset));
}

EFI_STATUS ProcessSelectButton(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    auto& control = As<BUTTON_CONTROL>(object);
    if (actions->current.kind != ACTION_KEY || MapKeyToAction(actions->current.key) != CONTROL_ACTION::Select)
        return EFI_UNSUPPORTED;
    if (control.notify && control.cookie)
        control.notify(control.container, &control, control.cookie);
    return EFI_SUCCESS;
}

EFI_STATUS ProcessActionItem(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    auto& control = As<BUTTON_CONTROL>(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER) {
        if (control.refreshCountdown == 0 || --control.refreshCountdown != 0)
            return EFI_UNSUPPORTED;
        control.refreshCountdown = control.record.RefreshCount();
        // A hidden action inside a suppress-if on the value 11 polls its driver at every refresh interval.
        if (control.record.conditionOp &&
            GetSuppressIfValue(control.record.conditionOp, control.record.questionOp) == PollingSuppressValue &&
            (control.record.flags & ControlInteractive))
            return InvokeActionCallback(control.record, control.record.questionId);
        return EFI_SUCCESS;
    }
    if ((action.kind != ACTION_KEY && action.kind != ACTION_POINTER) || !IsSelect(control, action))
        return EFI_UNSUPPORTED;
    if (control.record.flags & ControlResetRequired)
        ResetRequired = true;
    RouteActionConfig(&control.record);
    if (control.record.flags & ControlInteractive) {
        SaveValueForCallback(nullptr);
        InvokeQuestionCallback(control.record, control.record.questionId, RequestChanging);
    }
    return EFI_SUCCESS;
}

EFI_STATUS MeasureButton(UI_OBJECT* object, UI_OBJECT* frame, uint16_t* rows)
{
    const auto& control = As<BUTTON_CONTROL>(object);
    const EFI_STRING_ID id = IsSelectButton(control)
                                 ? OpField<EFI_STRING_ID>(control.record.questionOp, ButtonTextOffset)
                                 : ControlPrompt(control);
    return MeasurePromptIn(control, frame, ControlString(control, id).View(), rows);
}

// ---- the text item ----

EFI_STATUS SetTexts(UI_OBJECT* object, const char16_t* prompt, const char16_t* second)
{
    auto& control = As<TEXT_CONTROL>(object);
    const auto replace = [](char16_t*& kept, const char16_t* text) {
        if (!text)
            return;
        FreePoolBuffer(kept);
        kept = DuplicateString(ViewOf(text)).Release();
    };
    replace(control.prompt, prompt);
    replace(control.second, second);
    return EFI_SUCCESS;
}

struct TextPair {
    WideString prompt;
    WideString second;
};

TextPair FetchTexts(const TEXT_CONTROL& control)
{
    const IfrOp* op = control.record.questionOp;
    if (!IsOp(op, EFI_IFR_TEXT_OP))
        return {};
    // A text op without a second string (id 0) shows its prompt alone; only a string that cannot be found is
    // missing.
    const auto text = [&](EFI_STRING_ID id) { return id ? ControlString(control, id) : WideString::Copy(u""); };
    return {text(OpField<EFI_STRING_ID>(op, IfrOffset::Prompt)), text(OpField<EFI_STRING_ID>(op, TextSecondOffset))};
}

EFI_STATUS LoadText(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    auto& control = As<TEXT_CONTROL>(object);
    control.background = ControlColor(1);
    control.foreground = GrayedOut;
    control.record.help = GetHelpToken(control.record.questionOp);
    control.valueColumn = ValueColumn();
    control.refreshCountdown = control.record.RefreshCount();
    const TextPair texts = FetchTexts(control);
    SetTexts(object, texts.prompt ? texts.prompt.CStr() : nullptr, texts.second ? texts.second.CStr() : nullptr);
    return EFI_SUCCESS;
}

EFI_STATUS ReleaseText(UI_OBJECT* object, bool free)
{
    auto& control = As<TEXT_CONTROL>(object);
    FreePoolBuffer(control.prompt);
    FreePoolBuffer(control.second);
    control.prompt = control.second = nullptr;
    return ControlObjectMethods.Release(object, free);
}

EFI_STATUS PaintText(UI_OBJECT* object)
{
    auto& control = As<TEXT_CONTROL>(object);
    bool grayed = false;
    if (!Condition(control, grayed))
        return EFI_UNSUPPORTED;
    const TextPair texts = FetchTexts(control);
    if (!texts.prompt || !texts.second)
        return EFI_OUT_OF_RESOURCES;
    SetTexts(object, texts.prompt.CStr(), texts.second.CStr());
    const uint8_t attribute = static_cast<uint8_t>((grayed ? GrayedOut : control.foreground) | control.background);
    PaintPrompt(control, texts.prompt.View(), attribute);
    const int32_t column = control.left + control.valueColumn;
    const int32_t cells = control.width - control.valueColumn - 2;
    if (control.height <= 1)
        WriteTextAt(column, control.top, texts.second.View().substr(0, GetFittingLength(texts.second, cells)),
                    attribute);
    else
        PrintWrappedText(column, control.top, cells, control.height, texts.second, attribute);
    MarkControlRows(control);
    return grayed ? static_cast<EFI_STATUS>(ControlGrayedOut) : EFI_SUCCESS;
}

EFI_STATUS ProcessText(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    auto& control = As<TEXT_CONTROL>(object);
    if (actions->current.kind != ACTION_TIMER || control.record.RefreshCount() == 0 || control.refreshCountdown == 0)
        return EFI_UNSUPPORTED;
    if (--control.refreshCountdown != 0)
        return EFI_UNSUPPORTED;
    control.refreshCountdown = control.record.RefreshCount();
    return EFI_SUCCESS;
}

EFI_STATUS MeasureText(UI_OBJECT* object, UI_OBJECT* frame, uint16_t* rows)
{
    auto& control = As<TEXT_CONTROL>(object);
    const TextPair texts = FetchTexts(control);
    SetTexts(object, texts.prompt ? texts.prompt.CStr() : nullptr, texts.second ? texts.second.CStr() : nullptr);
    const int32_t frameWidth = frame ? static_cast<FRAME_OBJECT*>(frame)->layout.width : control.width + 4;
    const uint16_t second = WrappedLines(texts.second.View(), frameWidth - control.valueColumn - 2);
    if (rows)
        *rows = std::max(second, WrappedLines(texts.prompt.View(), PromptColumns()));
    return EFI_SUCCESS;
}

EFI_STATUS NeverFocus(UI_OBJECT*, bool)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS FocusWhenActive(UI_OBJECT* object, bool focus)
{
    return SetFocusStateIfActive(object, focus);
}

template <auto* Methods, size_t Size>
EFI_STATUS Construct(UI_OBJECT** object)
{
    return ConstructControl(object, Size, Methods);
}

} // namespace

CONTROL_METHOD_TABLE SubmenuControlMethods{{Construct<&SubmenuControlMethods, sizeof(SUBMENU_CONTROL)>,
                                            ControlObjectMethods.Release, LoadSubmenu, PaintSubmenu,
                                            ProcessSubmenuAction, SetObjectNotify},
                                           FocusWhenActive,
                                           ControlObjectMethods.MoveTo,
                                           ControlObjectMethods.Resize,
                                           ControlObjectMethods.SetColors,
                                           MeasureSubmenu};

CONTROL_METHOD_TABLE ActionControlMethods{{Construct<&ActionControlMethods, sizeof(BUTTON_CONTROL)>,
                                           ControlObjectMethods.Release, LoadButton, PaintButton, ProcessActionItem,
                                           SetObjectNotify},
                                          FocusWhenActive,
                                          ControlObjectMethods.MoveTo,
                                          ControlObjectMethods.Resize,
                                          ControlObjectMethods.SetColors,
                                          MeasureButton};

CONTROL_METHOD_TABLE ResetButtonControlMethods{{Construct<&ResetButtonControlMethods, sizeof(BUTTON_CONTROL)>,
                                                ControlObjectMethods.Release, LoadButton, PaintButton,
                                                ProcessResetButton, SetObjectNotify},
                                               FocusWhenActive,
                                               ControlObjectMethods.MoveTo,
                                               ControlObjectMethods.Resize,
                                               ControlObjectMethods.SetColors,
                                               MeasureButton};

CONTROL_METHOD_TABLE SelectButtonControlMethods{{Construct<&SelectButtonControlMethods, sizeof(BUTTON_CONTROL)>,
                                                 ControlObjectMethods.Release, LoadButton, PaintButton,
                                                 ProcessSelectButton, SetObjectNotify},
                                                FocusWhenActive,
                                                ControlObjectMethods.MoveTo,
                                                ControlObjectMethods.Resize,
                                                ControlObjectMethods.SetColors,
                                                MeasureButton};

TEXT_METHOD_TABLE TextControlMethods{
    {{Construct<&TextControlMethods, sizeof(TEXT_CONTROL)>, ReleaseText, LoadText, PaintText, ProcessText,
      SetObjectNotify},
     NeverFocus,
     ControlObjectMethods.MoveTo,
     ControlObjectMethods.Resize,
     ControlObjectMethods.SetColors,
     MeasureText},
    SetTexts,
};
