#include "engine/forms/controls/numeric_control.h"

#include "common/format.h"
#include "common/pool.h"
#include "engine/boot/exit_actions.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/question_control.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/ifr_ops.h"
#include "engine/post/key_actions.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "engine/text_pages/page.h"
#include "engine/variables/variable_cache.h"
#include "uefi/simple_text_input.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t GrayedOut = 0x08;
constexpr uint8_t DisplayMask = 0x30;
constexpr uint8_t DisplayHexadecimal = 0x20;

POPUP_EDIT_CONTROL& Edit(UI_OBJECT* object)
{
    return *static_cast<POPUP_EDIT_CONTROL*>(object);
}

NUMERIC_CONTROL& Numeric(UI_OBJECT* object)
{
    return *static_cast<NUMERIC_CONTROL*>(object);
}

size_t TextLength(const POPUP_EDIT_CONTROL& control)
{
    return control.text ? ViewOf(control.text, control.maximumLength + 1u).size() : 0;
}

// ---- the popup edit ----

// The control is sized after it is loaded, so the field follows its width.
uint16_t FieldWidth(const POPUP_EDIT_CONTROL& control)
{
    const int32_t room = control.width - control.valueColumn - 2;
    return static_cast<uint16_t>(std::clamp<int32_t>(room, 1, std::max<uint16_t>(control.maximumLength, 1)));
}

EFI_STATUS LoadPopupEdit(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    POPUP_EDIT_CONTROL& control = Edit(object);
    control.valueForeground = ControlColor(6);
    control.background = ControlColor(7);
    control.foreground = ControlColor(8);
    control.promptFocused = ControlColor(10);
    control.promptUnfocused = ControlColor(11);
    control.editBackground = ControlColor(12);
    control.editForeground = ControlColor(13);
    control.valueColumn = ValueColumn();
    const uint16_t width = GetQuestionStorageWidth(control.record.questionOp);
    if (control.maximumLength == 0)
        control.maximumLength = static_cast<uint16_t>(width < 2 ? 4 : width * 3);
    control.fieldWidth = FieldWidth(control);
    const size_t bytes = (control.maximumLength + 1u) * sizeof(char16_t);
    FreePoolBuffer(control.text);
    FreePoolBuffer(control.saved);
    control.saved = nullptr;
    control.text = static_cast<char16_t*>(AllocZeroedPool(bytes));
    if (!control.text)
        return EFI_OUT_OF_RESOURCES;
    control.mask = IsOp(control.record.questionOp, EFI_IFR_PASSWORD_OP) ? u'*' : 0;
    GetControlValue(control.record.variableId, GetQuestionVarOffset(control.record),
                    std::min<uint32_t>(width, static_cast<uint32_t>(bytes - sizeof(char16_t))), control.text);
    control.saved = static_cast<char16_t*>(AllocZeroedPool(bytes));
    return control.saved ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ReleasePopupEdit(UI_OBJECT* object, bool free)
{
    POPUP_EDIT_CONTROL& control = Edit(object);
    FreePoolBuffer(control.text);
    FreePoolBuffer(control.saved);
    control.text = control.saved = nullptr;
    return ControlObjectMethods.Release(object, free);
}

EFI_STATUS PaintPopupEdit(UI_OBJECT* object)
{
    POPUP_EDIT_CONTROL& control = Edit(object);
    const uint8_t condition = EvaluateControlCondition(control.record);
    if (condition != ControlActive && condition != ControlGrayedOut)
        return EFI_UNSUPPORTED;
    const bool grayed = condition == ControlGrayedOut;
    const bool focused = control.focus != 0;
    const uint8_t promptAttribute = static_cast<uint8_t>((grayed    ? GrayedOut
                                                          : focused ? control.promptFocused
                                                                    : control.promptUnfocused) |
                                                         control.background);
    uint8_t valueAttribute = static_cast<uint8_t>((grayed ? GrayedOut : control.foreground) | control.background);
    if (focused && !grayed)
        valueAttribute = static_cast<uint8_t>((control.editing ? control.editForeground : control.valueForeground) |
                                              control.editBackground);
    const WideString prompt = ControlString(control, ControlPrompt(control));
    PaintPrompt(control, prompt && !prompt.IsEmpty() ? prompt.View() : WideView{u" "}, promptAttribute);
    control.fieldWidth = FieldWidth(control);
    const int32_t column = control.left + control.valueColumn;
    for (int32_t x = 0; x < control.fieldWidth; ++x)
        WriteTextAt(column + x, control.top, u" ", valueAttribute);
    const WideView text = control.text ? ViewOf(control.text, control.maximumLength + 1u) : WideView{};
    if (control.mask) {
        const size_t count = std::min<size_t>(GetTextColumns(text), control.fieldWidth);
        for (size_t i = 0; i < count; ++i)
            WriteTextAt(column + static_cast<int32_t>(i), control.top, WideView{&control.mask, 1}, valueAttribute);
    } else {
        WriteTextAt(column, control.top, text.substr(0, GetFittingLength(text, control.fieldWidth)), valueAttribute);
    }
    MarkControlRows(control);
    FlushScreenBuffer();
    return grayed ? static_cast<EFI_STATUS>(ControlGrayedOut) : EFI_SUCCESS;
}

void StartEdit(POPUP_EDIT_CONTROL& control)
{
    std::memcpy(control.saved, control.text, (control.maximumLength + 1u) * sizeof(char16_t));
    control.editing = 1;
}

EFI_STATUS CancelEdit(POPUP_EDIT_CONTROL& control)
{
    std::memcpy(control.text, control.saved, (control.maximumLength + 1u) * sizeof(char16_t));
    control.editing = 0;
    return PaintPopupEdit(&control);
}

EFI_STATUS EditPopupText(POPUP_EDIT_CONTROL& control, const KEY_CODE_DATA& key)
{
    switch (MapKeyToAction(key)) {
    case CONTROL_ACTION::Left:
    case CONTROL_ACTION::Right:
        return control.editing ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case CONTROL_ACTION::Up:
    case CONTROL_ACTION::Down:
        return control.editing ? CancelEdit(control) : EFI_UNSUPPORTED;
    case CONTROL_ACTION::Select:
        if (control.notify && control.cookie)
            ReportControlValue(control, control.text, GetQuestionStorageWidth(control.record.questionOp), false, 0);
        control.editing = 0;
        return PaintPopupEdit(&control);
    case CONTROL_ACTION::Backspace: {
        const size_t length = TextLength(control);
        if (length == 0)
            return EFI_UNSUPPORTED;
        if (!control.editing)
            StartEdit(control);
        control.text[length - 1] = 0;
        return PaintPopupEdit(&control);
    }
    case CONTROL_ACTION::Escape:
        return control.editing ? CancelEdit(control) : EFI_UNSUPPORTED;
    default:
        break;
    }
    if (key.Key.ScanCode != 0 || control.record.type != ControlType::Numeric ||
        (control.editing && TextLength(control) >= control.maximumLength))
        return EFI_UNSUPPORTED;
    if (!control.editing) {
        StartEdit(control);
        std::fill_n(control.text, control.maximumLength + 1u, u'\0');
    }
    control.text[TextLength(control)] = key.Key.UnicodeChar;
    return PaintPopupEdit(&control);
}

EFI_STATUS ProcessPopupEdit(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    if (actions->current.kind != ACTION_KEY)
        return EFI_UNSUPPORTED;
    return EditPopupText(Edit(object), actions->current.key);
}

EFI_STATUS SetPopupEditFocus(UI_OBJECT* object, bool focus)
{
    POPUP_EDIT_CONTROL& control = Edit(object);
    if (focus && EvaluateControlCondition(control.record) != ControlActive)
        return EFI_UNSUPPORTED;
    if (!focus)
        control.editing = 0;
    control.focus = focus ? 1 : 0;
    return EFI_SUCCESS;
}

// ---- the numeric control ----

bool IsSigned(const NUMERIC_CONTROL& control)
{
    return control.base == static_cast<uint8_t>(NumberBase::SignedDecimal);
}

uint64_t WidthMask(uint16_t width)
{
    return width >= 8 ? UINT64_MAX : (uint64_t{1} << (8 * width)) - 1;
}

// The value of the width's bits, as a signed number.
int64_t SignExtend(uint64_t value, uint16_t width)
{
    if (width >= 8)
        return static_cast<int64_t>(value);
    const unsigned shift = 64 - 8 * width;
    return static_cast<int64_t>(value << shift) >> shift;
}

bool SignedWidth(uint16_t width)
{
    return width == 1 || width == 2 || width == 4 || width == 8;
}

uint64_t Limited(const NUMERIC_CONTROL& control, uint64_t value)
{
    if (IsSigned(control) && SignedWidth(control.valueWidth)) {
        const int64_t number = SignExtend(value, control.valueWidth);
        const int64_t minimum = SignExtend(control.minimum, control.valueWidth);
        const int64_t maximum = SignExtend(control.maximum, control.valueWidth);
        if (number < minimum)
            return control.minimum;
        if (number > maximum)
            return control.maximum;
        return value;
    }
    return std::clamp(value, control.minimum, std::max(control.minimum, control.maximum));
}

uint8_t BaseOf(const IfrOp* op)
{
    if (!IsOp(op, EFI_IFR_NUMERIC_OP))
        return static_cast<uint8_t>(NumberBase::Hexadecimal);
    switch (OpField<uint8_t>(op, IfrOffset::Flags) & DisplayMask) {
    case DisplayHexadecimal:
        return static_cast<uint8_t>(NumberBase::Hexadecimal);
    case 0:
        return static_cast<uint8_t>(NumberBase::SignedDecimal);
    default:
        return static_cast<uint8_t>(NumberBase::Decimal);
    }
}

uint64_t ReadNumber(const NUMERIC_CONTROL& control, bool standardDefault)
{
    uint64_t value = 0;
    GetControlValue(control.record.variableId, GetQuestionVarOffset(control.record),
                    std::min<uint32_t>(control.valueWidth, sizeof(value)), &value, standardDefault);
    return value & WidthMask(control.valueWidth);
}

// The stored value, replaced by the default and limited to the range when it lies outside.
uint64_t StoredNumber(const NUMERIC_CONTROL& control)
{
    uint64_t value = ReadNumber(control, false);
    if (IsOutOfRange(control, value) && control.valueWidth != 0)
        value = Limited(control, ReadNumber(control, true));
    return value;
}

uint16_t MaximumLengthFor(uint16_t width)
{
    switch (width) {
    case 1:
        return 4;
    case 2:
        return 6;
    case 4:
        return 12;
    default:
        return 24;
    }
}

EFI_STATUS LoadNumeric(UI_OBJECT* object, const void* record)
{
    NUMERIC_CONTROL& control = Numeric(object);
    const auto* source = static_cast<const SETUP_CONTROL_RECORD*>(record);
    const uint16_t width = source ? GetQuestionStorageWidth(source->questionOp) : 0;
    control.maximumLength = MaximumLengthFor(width);
    if (const EFI_STATUS status = LoadPopupEdit(object, record); EFI_ERROR(status))
        return status;
    const IfrOp* op = control.record.questionOp;
    control.mask = 0;
    control.minimum = GetQuestionMinimum(op);
    control.maximum = GetQuestionMaximum(op);
    control.step = GetQuestionStep(op);
    control.valueWidth = width;
    control.record.defaultSize = width;
    control.base = BaseOf(op);
    control.refreshCountdown = control.record.RefreshCount();
    control.value = StoredNumber(control);
    FormatNumericText(control, control.value);
    return EFI_SUCCESS;
}

EFI_STATUS PaintNumeric(UI_OBJECT* object)
{
    NUMERIC_CONTROL& control = Numeric(object);
    if (!control.editing) {
        const uint8_t condition = EvaluateControlCondition(control.record);
        if (condition != ControlActive && condition != ControlGrayedOut)
            return EFI_UNSUPPORTED;
        control.value = StoredNumber(control);
        FormatNumericText(control, control.value);
    }
    return PopupEditControlMethods.Paint(object);
}

// The typed text as a number of the control's width; false when it does not fit the width.
bool ParseFitting(const NUMERIC_CONTROL& control, WideView text, uint64_t& value)
{
    const bool negative = IsSigned(control) && text.starts_with(u'-');
    if (negative)
        text.remove_prefix(1);
    const uint64_t radix = control.base == static_cast<uint8_t>(NumberBase::Hexadecimal) ? 16 : 10;
    uint64_t magnitude = 0;
    for (const char16_t c : text) {
        const int digit = radix == 16 ? HexDigitValue(c) : IsDigit(c) ? c - u'0' : -1;
        if (digit < 0)
            break;
        if (__builtin_mul_overflow(magnitude, radix, &magnitude) ||
            __builtin_add_overflow(magnitude, static_cast<uint64_t>(digit), &magnitude))
            return false;
    }
    const uint16_t width = std::max<uint16_t>(control.valueWidth, 1);
    if (IsSigned(control)) {
        const uint64_t limit = uint64_t{1} << (8 * std::min<uint16_t>(width, 8) - 1); // the magnitude of the lowest
        if (negative ? magnitude > limit : magnitude >= limit)
            return false;
        value = (negative ? 0 - magnitude : magnitude) & WidthMask(width);
        return true;
    }
    if (magnitude > WidthMask(width))
        return false;
    value = magnitude;
    return true;
}

// Hands a carriage return to the class's own ProcessAction, as the commit of a typed number.
EFI_STATUS CommitByEnter(NUMERIC_CONTROL& control, ACTION_OBJECT* actions)
{
    ACTION_OBJECT enter{};
    enter.methods = actions->methods;
    enter.current.kind = ACTION_KEY;
    enter.current.key.Key = {0, u'\r'};
    return NumericControlMethods.ProcessAction(&control, &enter);
}

EFI_STATUS CommitNumeric(NUMERIC_CONTROL& control)
{
    const WideView text = ViewOf(control.text, control.maximumLength + 1u);
    const bool doubleMinus = IsSigned(control) && text.starts_with(u'-') && text.substr(1).find(u'-') != WideView::npos;
    if (text.empty() || doubleMinus)
        FormatNumericText(control, control.minimum);
    uint64_t value = 0;
    if (ParseFitting(control, ViewOf(control.text, control.maximumLength + 1u), value) && IsInRange(control, value)) {
        const EFI_HII_HANDLE handle = control.record.handle;
        const EFI_QUESTION_ID question = control.record.questionId;
        control.value = value;
        const bool interactive = (control.record.flags & ControlInteractive) != 0;
        const EFI_STATUS status =
            ReportControlValue(control, &control.value, control.valueWidth, interactive, question);
        NUMERIC_CONTROL* found = &control;
        if (interactive && ActivePage())
            found = static_cast<NUMERIC_CONTROL*>(FindControlOnCurrentPage(ControlType::Numeric, handle, question));
        if (found)
            found->editing = 0;
        (void)status;
        return EFI_SUCCESS;
    }
    EXIT_CONFIRM_MESSAGE error = ConfirmMessage(ConfirmRow::InvalidInputRange);
    RunMessageBox(error, BoxOk);
    KEY_CODE_DATA escape{};
    escape.Key = {SCAN_ESC, 0};
    return EditPopupText(control, escape);
}

EFI_STATUS EditNumeric(NUMERIC_CONTROL& control, ACTION_OBJECT* actions)
{
    const ACTION_RECORD action = actions->current;
    EvaluateControlCondition(control.record);
    if (IsReadOnly(control))
        return EFI_UNSUPPORTED;
    CONTROL_ACTION mapped = CONTROL_ACTION::None;
    if (action.kind == ACTION_POINTER) {
        mapped = ControlActionOf(control, action);
        if (mapped == CONTROL_ACTION::Select)
            return CommitNumeric(control);
        return EFI_UNSUPPORTED;
    }
    mapped = MapKeyToAction(action.key);
    switch (mapped) {
    case CONTROL_ACTION::Left:
    case CONTROL_ACTION::Right:
    case CONTROL_ACTION::Up:
    case CONTROL_ACTION::Down:
        if (control.editing)
            CommitByEnter(control, actions);
        return EFI_UNSUPPORTED;
    case CONTROL_ACTION::Select:
        return CommitNumeric(control);
    case CONTROL_ACTION::Increase:
    case CONTROL_ACTION::Decrease: {
        const bool up = mapped == CONTROL_ACTION::Increase;
        if (control.editing)
            return IsSigned(control) ? EditPopupText(control, action.key) : EFI_UNSUPPORTED;
        if (control.step == 0)
            return EFI_UNSUPPORTED;
        uint64_t value = 0;
        if (!ParseFitting(control, ViewOf(control.text, control.maximumLength + 1u), value))
            value = control.value;
        bool changed = false;
        if (value != (up ? control.maximum : control.minimum))
            changed = StepNumericValue(value, control, up);
        FormatNumericText(control, value);
        if (changed && IsInRange(control, value))
            CommitByEnter(control, actions);
        return NumericControlMethods.Paint(&control);
    }
    case CONTROL_ACTION::Backspace:
        return EditPopupText(control, action.key);
    case CONTROL_ACTION::Letter:
    case CONTROL_ACTION::Digit: {
        const char16_t c = action.key.Key.UnicodeChar;
        const bool hex = control.base == static_cast<uint8_t>(NumberBase::Hexadecimal);
        if (!(IsDigit(c) || (hex && HexDigitValue(c) >= 0)))
            return EFI_UNSUPPORTED;
        return EditPopupText(control, action.key);
    }
    default:
        // Any other key ends the edit with what was typed, Escape included.
        if (control.editing)
            CommitByEnter(control, actions);
        return action.key.Key.ScanCode != 0 ? EditPopupText(control, action.key) : EFI_UNSUPPORTED;
    }
}

EFI_STATUS ProcessNumericAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    NUMERIC_CONTROL& control = Numeric(object);
    switch (actions->current.kind) {
    case ACTION_TIMER:
        return control.editing ? EFI_UNSUPPORTED : RefreshOnTimer(control, control.refreshCountdown);
    case ACTION_KEY:
    case ACTION_POINTER:
        return EditNumeric(control, actions);
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS MeasureNumeric(UI_OBJECT* object, UI_OBJECT*, uint16_t* rows)
{
    const NUMERIC_CONTROL& control = Numeric(object);
    const WideString prompt = ControlString(control, ControlPrompt(control));
    if (!prompt)
        return EFI_OUT_OF_RESOURCES;
    if (rows)
        *rows = WrappedLines(prompt.View(), PromptColumns());
    return EFI_SUCCESS;
}

EFI_STATUS MeasureNothing(UI_OBJECT*, UI_OBJECT*, uint16_t*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS ConstructPopupEdit(UI_OBJECT** object)
{
    return ConstructControl(object, sizeof(POPUP_EDIT_CONTROL), &PopupEditControlMethods);
}

} // namespace

CONTROL_METHOD_TABLE PopupEditControlMethods{
    {ConstructPopupEdit, ReleasePopupEdit, LoadPopupEdit, PaintPopupEdit, ProcessPopupEdit, SetObjectNotify},
    SetPopupEditFocus,
    ControlObjectMethods.MoveTo,
    ControlObjectMethods.Resize,
    ControlObjectMethods.SetColors,
    MeasureNothing,
};

CONTROL_METHOD_TABLE NumericControlMethods{
    {ConstructNumeric, ReleasePopupEdit, LoadNumeric, PaintNumeric, ProcessNumericAction, SetObjectNotify},
    SetFocusStateIfActive,
    ControlObjectMethods.MoveTo,
    ControlObjectMethods.Resize,
    ControlObjectMethods.SetColors,
    MeasureNumeric,
};

EFI_STATUS ConstructNumeric(UI_OBJECT** object)
{
    const bool made = object && !*object;
    if (made && !(*object = static_cast<UI_OBJECT*>(AllocZeroedPool(sizeof(NUMERIC_CONTROL)))))
        return EFI_OUT_OF_RESOURCES;
    const EFI_STATUS status = ConstructPopupEdit(object);
    if (!EFI_ERROR(status))
        (*object)->methods = &NumericControlMethods;
    return status;
}

bool IsOutOfRange(const NUMERIC_CONTROL& control, uint64_t value)
{
    if (IsSigned(control)) {
        if (!SignedWidth(control.valueWidth))
            return false;
        const int64_t number = SignExtend(value, control.valueWidth);
        return number < SignExtend(control.minimum, control.valueWidth) ||
               number > SignExtend(control.maximum, control.valueWidth);
    }
    return value < control.minimum || value > control.maximum;
}

void FormatNumericText(NUMERIC_CONTROL& control, uint64_t value)
{
    if (!control.text)
        return;
    const std::span<char16_t> buffer{control.text, control.maximumLength + 1u};
    value &= WidthMask(std::max<uint16_t>(control.valueWidth, 1));
    if (control.base == static_cast<uint8_t>(NumberBase::Hexadecimal))
        FormatWideString(buffer, u"%lx", value);
    else if (IsSigned(control))
        FormatWideString(buffer, u"%ld", SignExtend(value, std::max<uint16_t>(control.valueWidth, 1)));
    else
        FormatWideString(buffer, u"%lu", value);
}

bool StepNumericValue(uint64_t& value, const NUMERIC_CONTROL& control, bool up)
{
    const uint16_t width = std::max<uint16_t>(control.valueWidth, 1);
    if (IsSigned(control)) {
        const int64_t number = SignExtend(value, width);
        const auto step = static_cast<int64_t>(control.step);
        int64_t result = 0;
        if (control.step > INT64_MAX ||
            (up ? __builtin_add_overflow(number, step, &result) : __builtin_sub_overflow(number, step, &result)))
            return false;
        if (up ? result > SignExtend(control.maximum, width) : result < SignExtend(control.minimum, width))
            return false;
        if (SignExtend(static_cast<uint64_t>(result) & WidthMask(width), width) != result)
            return false;
        value = static_cast<uint64_t>(result) & WidthMask(width);
        return true;
    }
    uint64_t result = 0;
    if (up ? __builtin_add_overflow(value, control.step, &result)
           : __builtin_sub_overflow(value, control.step, &result))
        return false;
    if (result > WidthMask(width) || (up ? result > control.maximum : result < control.minimum))
        return false;
    value = result;
    return true;
}

bool IsStringValueSet(const CONTROL_OBJECT& control)
{
    const uint64_t maximum = GetQuestionMaximum(control.record.questionOp);
    const size_t bytes = static_cast<size_t>(2 * maximum);
    Owned<char16_t> buffer{static_cast<char16_t*>(AllocZeroedPool(bytes + sizeof(char16_t)))};
    if (!buffer)
        return false;
    GetControlValue(control.record.variableId, GetQuestionVarOffset(control.record), static_cast<uint32_t>(bytes),
                    buffer.get());
    return buffer.get()[0] != 0;
}
