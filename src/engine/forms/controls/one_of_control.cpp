#include "engine/forms/controls/one_of_control.h"

#include "common/format.h"
#include "common/pool.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/boot_order_edit.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/control_classes.h"
#include "engine/forms/controls/question_control.h"
#include "engine/forms/controls/scroll_list_control.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "engine/text_pages/page.h"
#include "engine/variables/variable_cache.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t GrayedOut = 0x08;

ONE_OF_CONTROL& OneOf(UI_OBJECT* object)
{
    return *static_cast<ONE_OF_CONTROL*>(object);
}

bool IsOrderVariable(uint32_t variable)
{
    return variable == BootOrderVariable || variable == DriverOrderVariable;
}

uint16_t StorageWidth(const ONE_OF_CONTROL& control)
{
    return std::max<uint16_t>(GetControlValueWidth(control.record), 1);
}

} // namespace

EFI_STATUS RebuildOneOfOptions(ONE_OF_CONTROL& control)
{
    OptionList list;
    if (const EFI_STATUS status = GetOptionList(control.record, list); EFI_ERROR(status))
        return status;
    if (list.Count() != control.optionCount || !control.options) {
        auto* resized =
            static_cast<CONTROL_OPTION*>(ResizePoolBuffer(control.options, control.optionCount * sizeof(CONTROL_OPTION),
                                                          std::max<size_t>(list.Count(), 1) * sizeof(CONTROL_OPTION)));
        if (!resized)
            return EFI_OUT_OF_RESOURCES;
        control.options = resized;
        control.optionCount = static_cast<uint16_t>(list.Count());
    }
    for (size_t i = 0; i < list.Count(); ++i)
        control.options[i] = {list.ids[i], list.values[i]};
    control.optionStrings = list.strings ? list.strings : control.record.handle;
    if (list.callback) {
        control.interactive = 1;
        control.question = list.question;
    }
    if (control.selection >= control.optionCount)
        control.selection = 0;
    return EFI_SUCCESS;
}

namespace {

EFI_STATUS RebuildOptions(ONE_OF_CONTROL& control)
{
    return RebuildOneOfOptions(control);
}

// The value in the question's full width: a narrower store would leave the high bytes of the old value behind.
bool StoreOption(ONE_OF_CONTROL& control, uint16_t index)
{
    const uint64_t value = control.options[index].value;
    const uint32_t width = std::min<uint32_t>(StorageWidth(control), sizeof(value));
    return !EFI_ERROR(SetControlValue(control.record.variableId, GetQuestionVarOffset(control.record), width, &value));
}

uint64_t WidthMask(uint32_t width)
{
    return width >= 8 ? UINT64_MAX : (uint64_t{1} << (8 * width)) - 1;
}

int FindOption(const ONE_OF_CONTROL& control, uint64_t value, uint32_t width)
{
    for (uint16_t i = 0; i < control.optionCount; ++i) {
        if ((control.options[i].value & WidthMask(width)) == (value & WidthMask(width)))
            return i;
    }
    return -1;
}

bool ReadStored(const ONE_OF_CONTROL& control, uint64_t& value)
{
    uint8_t bytes[16]{};
    const uint32_t width = std::min<uint32_t>(StorageWidth(control), sizeof(bytes));
    if (EFI_ERROR(GetControlValue(control.record.variableId, GetQuestionVarOffset(control.record), width, bytes)))
        return false;
    std::memcpy(&value, bytes, sizeof(value));
    return true;
}

EFI_STATUS LoadOneOf(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    ONE_OF_CONTROL& control = OneOf(object);
    control.prompt = ControlPrompt(control);
    control.optionStrings = control.record.handle;
    if (control.record.flags & ControlInteractive) {
        control.interactive = 1;
        control.question = control.record.questionId;
    }
    if (const EFI_STATUS status = RebuildOptions(control); EFI_ERROR(status))
        return status;
    control.refreshCountdown = control.record.RefreshCount();
    control.popup = nullptr;
    control.popupFinished = 0;
    control.valueColumn = ValueColumn();
    control.background = ControlColor(1);
    control.foreground = ControlColor(2);
    control.valueBackground = ControlColor(5);
    control.valueForeground = ControlColor(6);
    control.valueUnfocused = ControlColor(8);
    control.promptFocused = ControlColor(10);
    control.promptUnfocused = ControlColor(11);
    return EFI_SUCCESS;
}

EFI_STATUS ReleaseOneOf(UI_OBJECT* object, bool free)
{
    ONE_OF_CONTROL& control = OneOf(object);
    if (control.popup)
        control.popup->methods->Release(control.popup, true);
    control.popup = nullptr;
    FreePoolBuffer(control.options);
    control.options = nullptr;
    control.optionCount = 0;
    return ControlObjectMethods.Release(object, free);
}

WideString OptionText(const ONE_OF_CONTROL& control)
{
    if (control.optionCount == 0)
        return WideString::Copy(u"");
    WideString text = GetHiiString(control.optionStrings, control.options[control.selection].text);
    return text ? std::move(text) : WideString::Copy(u"");
}

EFI_STATUS PaintOneOf(UI_OBJECT* object)
{
    ONE_OF_CONTROL& control = OneOf(object);
    if (control.popup)
        return control.popup->methods->Paint(control.popup);
    const uint8_t condition = EvaluateControlCondition(control.record);
    if (condition != ControlActive && condition != ControlGrayedOut)
        return EFI_UNSUPPORTED;
    const bool grayed = condition == ControlGrayedOut;
    const bool focused = control.focus != 0;
    const uint8_t promptForeground = grayed ? GrayedOut : (focused ? control.promptFocused : control.promptUnfocused);
    const uint8_t promptAttribute = static_cast<uint8_t>(promptForeground | control.background);
    const uint8_t unfocusedValue =
        static_cast<uint8_t>((grayed ? GrayedOut : control.valueUnfocused) | control.background);
    const uint8_t valueAttribute =
        focused ? static_cast<uint8_t>(control.valueForeground | control.valueBackground) : unfocusedValue;
    if (EFI_ERROR(RebuildOptions(control)))
        return EFI_OUT_OF_RESOURCES;
    SelectOptionFromValue(control);

    const WideString prompt = ControlString(control, control.prompt);
    PaintPrompt(control, prompt.View(), promptAttribute);
    const int32_t column = control.left + control.valueColumn;
    const int32_t room = control.left + control.width - column;
    WideString bracketed = FormatText(u"[%s]", OptionText(control));
    int32_t end = column;
    if (control.height <= 1) {
        const WideString text = OptionText(control);
        const WideString shown = FitText(text.View(), room - 4, room - 7);
        bracketed = FormatText(u"[%s]", shown);
        WriteTextAt(column, control.top, bracketed, valueAttribute);
        end = column + static_cast<int32_t>(GetTextColumns(bracketed));
    } else {
        PrintWrappedText(column, control.top, control.width - control.valueColumn, control.height, bracketed,
                         valueAttribute);
        end = control.left + control.width;
    }
    for (int32_t x = end; x < control.left + control.width; ++x)
        WriteTextAt(x, control.top, u" ", unfocusedValue);
    MarkControlRows(control);
    return grayed ? static_cast<EFI_STATUS>(ControlGrayedOut) : EFI_SUCCESS;
}

// Reports the selected option; the callback may rebuild the page, so the control is looked up again.
ONE_OF_CONTROL* ApplyOneOfSelection(ONE_OF_CONTROL& control)
{
    if (control.optionCount == 0)
        return &control;
    const uint64_t value = control.options[control.selection].value;
    const EFI_HII_HANDLE handle = control.record.handle;
    const EFI_QUESTION_ID question = control.record.questionId;
    const ControlType type = control.record.type;
    ReportControlValue(control, &value, StorageWidth(control), control.interactive != 0, control.question);
    if (!ActivePage())
        return &control;
    return static_cast<ONE_OF_CONTROL*>(FindControlOnCurrentPage(type, handle, question));
}

// One step of a position of the boot or driver order, which the cache's order editing turns into a swap.
void MoveOrderPosition(ONE_OF_CONTROL& control, bool up)
{
    const uint32_t variable = control.record.variableId;
    const uint32_t offset = GetQuestionVarOffset(control.record);
    uint16_t value = 0;
    if (variable == LegacyDevOrderVariable) {
        if (EFI_ERROR(GetAdjacentLegacyDevice(offset, up, value)))
            return;
    } else {
        const Bytes order = CopyCachedVariable(variable);
        const size_t count = order.size() / sizeof(uint16_t);
        const size_t position = offset / sizeof(uint16_t);
        if (position >= count)
            return;
        const auto entry = [&](size_t i) { return static_cast<uint16_t>(order[2 * i] | order[2 * i + 1] << 8); };
        const uint16_t marker = variable == BootOrderVariable ? BootDisabledMarker : DriverDisabledMarker;
        value = entry(position);
        if (value != marker) {
            if (up)
                value = entry(position > 0 ? position - 1 : 0);
            else if (position + 1 < count && entry(position + 1) != marker)
                value = entry(position + 1);
        }
    }
    auto* data = static_cast<VALUE_CHANGE_CALLBACK_DATA*>(control.cookie);
    if (data && data->kind == CALLBACK_VALUE_CHANGE) {
        data->variableId = variable;
        data->offset = offset;
        data->width = sizeof(value);
        data->value = &value;
    }
    if (control.notify)
        control.notify(control.container, &control, control.cookie);
}

// Set when the open list reports a choice; cleared when the one-of takes it.
bool OneOfChoiceMade;

void OneOfPopupClosed(void* container, UI_OBJECT*, void* data)
{
    auto* control = static_cast<ONE_OF_CONTROL*>(container);
    if (!control)
        return;
    control->popupFinished = 1;
    if (data)
        OneOfChoiceMade = true;
}

EFI_STATUS OpenOneOfList(ONE_OF_CONTROL& control)
{
    UI_OBJECT* popup = nullptr;
    // Without memory for the list the action is spent and nothing changes.
    if (EFI_ERROR(ConstructScrollList(&popup)))
        return EFI_SUCCESS;
    if (EFI_ERROR(popup->methods->LoadRecord(popup, &control.record))) {
        popup->methods->Release(popup, true);
        return EFI_SUCCESS;
    }
    auto& list = *static_cast<SCROLL_LIST_CONTROL*>(popup);
    list.width = static_cast<uint16_t>(std::min<int32_t>(list.width, std::max(TextScreen.columns - 5, 4)));
    if (control.selection < list.count)
        list.selected = control.selection;
    popup->methods->SetNotify(popup, &control, OneOfPopupClosed, nullptr);
    control.editing = 1;
    control.popup = popup;
    popup->methods->Paint(popup);
    return EFI_SUCCESS;
}

EFI_STATUS ProcessOneOfList(ONE_OF_CONTROL& control, ACTION_OBJECT* actions)
{
    const EFI_STATUS status = control.popup->methods->ProcessAction(control.popup, actions);
    if (!control.popupFinished)
        return status;
    const uint16_t chosen = static_cast<SCROLL_LIST_CONTROL*>(control.popup)->selected;
    const bool take = OneOfChoiceMade && chosen != control.selection && chosen < control.optionCount;
    OneOfChoiceMade = false;
    // The list goes before the choice is reported: the report may rebuild the page and this control with it.
    control.popup->methods->Release(control.popup, true);
    control.popup = nullptr;
    control.popupFinished = 0;
    control.editing = 0;
    if (take) {
        control.selection = chosen;
        ApplyOneOfSelection(control);
    }
    return status;
}

EFI_STATUS EditOneOf(ONE_OF_CONTROL& control, CONTROL_ACTION action)
{
    const uint32_t variable = control.record.variableId;
    const bool order = IsOrderVariable(variable) || variable == LegacyDevOrderVariable;
    switch (action) {
    case CONTROL_ACTION::Select:
        return OpenOneOfList(control);
    case CONTROL_ACTION::Increase:
    case CONTROL_ACTION::Decrease: {
        const bool up = action == CONTROL_ACTION::Increase;
        if (order) {
            MoveOrderPosition(control, up);
            return EFI_SUCCESS;
        }
        // Nothing to choose from: nothing changes and nothing is stored.
        if (control.optionCount == 0)
            return EFI_SUCCESS;
        if (up)
            control.selection = static_cast<uint16_t>((control.selection + 1) % control.optionCount);
        else
            control.selection =
                static_cast<uint16_t>(control.selection == 0 ? control.optionCount - 1 : control.selection - 1);
        ApplyOneOfSelection(control);
        return EFI_SUCCESS;
    }
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS ProcessOneOfAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    ONE_OF_CONTROL& control = OneOf(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER)
        return control.popup ? EFI_UNSUPPORTED : RefreshOnTimer(control, control.refreshCountdown);
    if (action.kind != ACTION_KEY && action.kind != ACTION_POINTER)
        return EFI_UNSUPPORTED;
    EvaluateControlCondition(control.record);
    if (IsReadOnly(control) || !control.focus)
        return EFI_UNSUPPORTED;
    if (control.popup)
        return ProcessOneOfList(control, actions);
    return EditOneOf(control, ControlActionOf(control, action));
}

EFI_STATUS MeasureOneOf(UI_OBJECT* object, UI_OBJECT* frameObject, uint16_t* rows)
{
    ONE_OF_CONTROL& control = OneOf(object);
    if (!rows)
        return EFI_INVALID_PARAMETER;
    RebuildOptions(control);
    uint64_t value = 0;
    control.selection = 0;
    if (ReadStored(control, value)) {
        const int found = FindOption(control, value, StorageWidth(control));
        control.selection = found < 0 ? 0 : static_cast<uint16_t>(found);
    }
    const auto* frame = static_cast<const FRAME_OBJECT*>(frameObject);
    const int32_t frameWidth = frame ? frame->layout.width : control.width + ScreenLayout.frameMargin + 2;
    const WideString bracketed = FormatText(u"[%s]", OptionText(control));
    const uint16_t valueLines =
        WrappedLines(bracketed.View(), frameWidth - control.valueColumn - ScreenLayout.frameMargin - 2);
    const WideString prompt = ControlString(control, control.prompt);
    *rows = std::max(valueLines, WrappedLines(prompt.View(), PromptColumns()));
    return EFI_SUCCESS;
}

} // namespace

CONTROL_METHOD_TABLE OneOfControlMethods{
    {ConstructOneOf, ReleaseOneOf, LoadOneOf, PaintOneOf, ProcessOneOfAction, SetObjectNotify},
    SetFocusStateIfActive,
    ControlObjectMethods.MoveTo,
    ControlObjectMethods.Resize,
    ControlObjectMethods.SetColors,
    MeasureOneOf,
};

EFI_STATUS ConstructOneOf(UI_OBJECT** object)
{
    return ConstructControl(object, sizeof(ONE_OF_CONTROL), &OneOfControlMethods);
}

void SelectOptionFromValue(ONE_OF_CONTROL& control)
{
    control.selection = 0;
    uint64_t value = 0;
    if (!ReadStored(control, value))
        return;
    const uint32_t width = std::min<uint32_t>(StorageWidth(control), sizeof(value));
    if (const int found = FindOption(control, value, width); found >= 0) {
        control.selection = static_cast<uint16_t>(found);
        return;
    }
    if (IsOrderVariable(control.record.variableId) || control.optionCount == 0)
        return;
    if (control.record.defaultSize != 0) {
        uint64_t standard = 0;
        if (!EFI_ERROR(GetControlValue(control.record.variableId, GetQuestionVarOffset(control.record),
                                       std::min<uint32_t>(control.record.defaultSize, sizeof(standard)), &standard,
                                       true))) {
            if (const int found = FindOption(control, standard, width); found >= 0) {
                control.selection = static_cast<uint16_t>(found);
                if (StoreOption(control, control.selection))
                    return;
            }
        }
    }
    uint16_t smallest = 0;
    for (uint16_t i = 1; i < control.optionCount; ++i) {
        if (control.options[i].value < control.options[smallest].value)
            smallest = i;
    }
    control.selection = smallest;
    StoreOption(control, smallest);
}
