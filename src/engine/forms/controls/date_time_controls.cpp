#include "engine/forms/controls/date_time_controls.h"

#include "common/format.h"
#include "common/pool.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/question_control.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/question_values.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"

#include <algorithm>

namespace {

constexpr uint8_t GrayedOut = 0x08;
constexpr EFI_STRING_ID SundayText = 60;
constexpr uint16_t LastYear = 9999;

// One typing buffer of each kind serves every control: only the focused one edits.
char16_t TimeTyping[3];
char16_t DateTyping[5];

DATE_TIME_CONTROL& Of(UI_OBJECT* object)
{
    return *static_cast<DATE_TIME_CONTROL*>(object);
}

bool IsTime(const DATE_TIME_CONTROL& control)
{
    return control.record.type == ControlType::Time;
}

// The buffers keep only the digits they have room for, whatever is stored.
void SetTwoDigits(char16_t* buffer, uint32_t number)
{
    FormatWideString(std::span<char16_t>{buffer, 3}, u"%02d", number % 100);
}

void SetYearDigits(uint32_t year)
{
    FormatWideString(std::span<char16_t>{DateTyping}, u"%04d", year % 10000);
}

void SetFieldText(const DATE_TIME_CONTROL& control, uint32_t value, bool padded)
{
    if (IsTime(control)) {
        FormatWideString(std::span<char16_t>{TimeTyping}, padded ? u"%02d" : u"%d", value % 100);
    } else if (control.field == 2) {
        SetYearDigits(value);
    } else {
        FormatWideString(std::span<char16_t>{DateTyping}, padded ? u"%02d" : u"%d", value % 100);
    }
}

EFI_STATUS Read(const DATE_TIME_CONTROL& control, EFI_TIME& time)
{
    time = {};
    return GetDateTimeValue(control.record, time);
}

EFI_STATUS Write(const DATE_TIME_CONTROL& control, const EFI_TIME& time)
{
    return SetDateTimeValue(control.record, time);
}

EFI_STATUS LoadDateTime(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    DATE_TIME_CONTROL& control = Of(object);
    control.record.help = GetHelpToken(control.record.questionOp);
    control.field = 0;
    control.focus = 0;
    control.editing = 0;
    control.refreshCountdown = control.record.RefreshCount();
    control.valueColumn = static_cast<uint8_t>(ValueColumn());
    control.baseForeground = ControlColor(4);
    control.fieldBackground = ControlColor(5);
    control.fieldForeground = ControlColor(6);
    control.background = ControlColor(7);
    control.valueForeground = ControlColor(8);
    control.promptFocused = ControlColor(10);
    control.promptUnfocused = ControlColor(11);
    control.foreground = control.baseForeground;
    if (IsTime(control) && !control.time) {
        control.time = static_cast<EFI_TIME*>(AllocZeroedPool(sizeof(EFI_TIME)));
        if (!control.time)
            return EFI_OUT_OF_RESOURCES;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ReleaseDateTime(UI_OBJECT* object, bool free)
{
    FreePoolBuffer(Of(object).time);
    Of(object).time = nullptr;
    return ControlObjectMethods.Release(object, free);
}

struct Attributes {
    uint8_t prompt;
    uint8_t value;
    uint8_t field;
};

// The condition rule and the colours of prompt, value and the current field; nothing for a hidden control.
bool AttributesOf(const DATE_TIME_CONTROL& control, Attributes& attributes, bool& grayed)
{
    const uint8_t condition = EvaluateControlCondition(control.record);
    if (condition != ControlActive && condition != ControlGrayedOut)
        return false;
    grayed = condition == ControlGrayedOut;
    const bool focused = control.focus != 0;
    attributes.prompt = static_cast<uint8_t>((grayed    ? GrayedOut
                                              : focused ? control.promptFocused
                                                        : control.promptUnfocused) |
                                             control.background);
    attributes.value = static_cast<uint8_t>((grayed ? GrayedOut : control.valueForeground) | control.background);
    attributes.field =
        focused && !grayed ? static_cast<uint8_t>(control.fieldForeground | control.fieldBackground) : attributes.value;
    return true;
}

void PaintPromptOf(const DATE_TIME_CONTROL& control, uint8_t attribute)
{
    const WideString prompt = ControlString(control, ControlPrompt(control));
    PaintPrompt(control, prompt && !prompt.IsEmpty() ? prompt.View() : WideView{u" "}, attribute);
}

EFI_STATUS PaintTime(UI_OBJECT* object)
{
    DATE_TIME_CONTROL& control = Of(object);
    if (!control.editing && control.time)
        Read(control, *control.time);
    Attributes attributes{};
    bool grayed = false;
    if (!AttributesOf(control, attributes, grayed))
        return EFI_UNSUPPORTED;
    PaintPromptOf(control, attributes.prompt);
    const int32_t column = control.left + control.valueColumn;
    WriteTextAt(column, control.top, u"[  :  :  ]", attributes.value);
    const EFI_TIME time = control.time ? *control.time : EFI_TIME{};
    const uint8_t fields[] = {time.Hour, time.Minute, time.Second};
    for (uint8_t i = 0; i < 3; ++i) {
        char16_t digits[10]{};
        const WideView text = control.editing && control.field == i
                                  ? WideView{TimeTyping}
                                  : WideView{FormatTwoDigits(fields[i] % 100, digits)};
        WriteTextAt(column + 1 + 3 * i, control.top, text,
                    control.focus && control.field == i ? attributes.field : attributes.value);
    }
    MarkControlRows(control);
    return grayed ? static_cast<EFI_STATUS>(ControlGrayedOut) : EFI_SUCCESS;
}

EFI_STATUS PaintDate(UI_OBJECT* object)
{
    DATE_TIME_CONTROL& control = Of(object);
    EFI_TIME date{};
    Read(control, date);
    Attributes attributes{};
    bool grayed = false;
    if (!AttributesOf(control, attributes, grayed))
        return EFI_UNSUPPORTED;
    PaintPromptOf(control, attributes.prompt);
    WideString weekday = GetHiiString(OwnPackageList(), static_cast<EFI_STRING_ID>(SundayText + GetDayOfWeek(date)));
    if (!weekday || weekday.IsEmpty())
        weekday = WideString::Copy(u" ");
    const auto w = static_cast<int32_t>(GetTextColumns(weekday));
    const int32_t column = control.left + control.valueColumn;
    WriteTextAt(column, control.top, FormatText(u"[%s XX/XX/XXXX]", weekday), attributes.value);
    char16_t month[10]{};
    char16_t day[10]{};
    const WideString year = FormatText(date.Year < 1000 ? u"%04d" : u"%d", date.Year);
    const WideView fields[] = {FormatTwoDigits(date.Month % 100, month), FormatTwoDigits(date.Day % 100, day),
                               year.View()};
    const int32_t offsets[] = {w + 2, w + 5, w + 8};
    for (uint8_t i = 0; i < 3; ++i) {
        const WideView text = control.editing && control.field == i ? WideView{DateTyping} : fields[i];
        WriteTextAt(column + offsets[i], control.top, text,
                    control.focus && control.field == i ? attributes.field : attributes.value);
    }
    MarkControlRows(control);
    return grayed ? static_cast<EFI_STATUS>(ControlGrayedOut) : EFI_SUCCESS;
}

void Commit(DATE_TIME_CONTROL& control)
{
    if (IsTime(control))
        CommitTimeField(control);
    else
        CommitDateField(control);
}

uint32_t FieldValue(const DATE_TIME_CONTROL& control)
{
    EFI_TIME time{};
    Read(control, time);
    if (IsTime(control))
        return control.field == 0 ? time.Hour : control.field == 1 ? time.Minute : time.Second;
    return control.field == 0 ? time.Month : control.field == 1 ? time.Day : time.Year;
}

// The typed digit rolls in from the right; the digits before it move one place left.
void RollDigit(char16_t* buffer, size_t size, char16_t digit)
{
    size_t length = ViewOf(buffer, size).size();
    if (length < size - 1) {
        // Fewer digits than places: right-align them behind zeros first.
        const size_t places = size - 1;
        std::copy_backward(buffer, buffer + length, buffer + places);
        std::fill_n(buffer, places - length, u'0');
        buffer[places] = 0;
        length = places;
    }
    std::copy(buffer + 1, buffer + length, buffer);
    buffer[length - 1] = digit;
}

// The field editing of both classes: they differ only in their fields and the routines that step them.
EFI_STATUS EditDateTimeField(DATE_TIME_CONTROL& control, const ACTION_RECORD& action)
{
    const CONTROL_ACTION mapped = ControlActionOf(control, action);
    const bool time = IsTime(control);
    switch (mapped) {
    case CONTROL_ACTION::NextField:
    case CONTROL_ACTION::Select:
        Commit(control);
        control.field = static_cast<uint8_t>((control.field + 1) % 3);
        return EFI_SUCCESS;
    case CONTROL_ACTION::PreviousField:
        Commit(control);
        control.field = static_cast<uint8_t>((control.field + 2) % 3);
        return EFI_SUCCESS;
    case CONTROL_ACTION::Increase:
    case CONTROL_ACTION::Decrease:
        Commit(control);
        if (mapped == CONTROL_ACTION::Increase)
            time ? IncrementTimeField(control) : IncrementDateField(control);
        else
            time ? DecrementTimeField(control) : DecrementDateField(control);
        control.editing = 1;
        return EFI_SUCCESS;
    case CONTROL_ACTION::Escape:
        if (!control.editing)
            return EFI_UNSUPPORTED;
        control.editing = 0;
        return EFI_SUCCESS;
    case CONTROL_ACTION::Digit:
        if (action.kind == ACTION_KEY) {
            if (!control.editing) {
                control.editing = 1;
                SetFieldText(control, FieldValue(control), false);
            }
            if (time)
                RollDigit(TimeTyping, std::size(TimeTyping), action.key.Key.UnicodeChar);
            else
                RollDigit(DateTyping, control.field == 2 ? std::size(DateTyping) : 3, action.key.Key.UnicodeChar);
            return control.methods->Paint(&control);
        }
        [[fallthrough]];
    default:
        Commit(control);
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS EditTimeField(DATE_TIME_CONTROL& control, const ACTION_RECORD& action)
{
    return EditDateTimeField(control, action);
}

EFI_STATUS EditDateField(DATE_TIME_CONTROL& control, const ACTION_RECORD& action)
{
    return EditDateTimeField(control, action);
}

using FieldEditor = EFI_STATUS (*)(DATE_TIME_CONTROL&, const ACTION_RECORD&);

// A timer refreshes the value; keys and clicks reach the fields of a focused question that may be changed.
EFI_STATUS ProcessDateTimeAction(UI_OBJECT* object, ACTION_OBJECT* actions, FieldEditor edit)
{
    DATE_TIME_CONTROL& control = Of(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER)
        return RefreshOnTimer(control, control.refreshCountdown);
    if ((action.kind != ACTION_KEY && action.kind != ACTION_POINTER) || !control.focus || IsReadOnly(control))
        return EFI_UNSUPPORTED;
    return edit(control, action);
}

EFI_STATUS ProcessTimeAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    return ProcessDateTimeAction(object, actions, EditTimeField);
}

EFI_STATUS ProcessDateAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    return ProcessDateTimeAction(object, actions, EditDateField);
}

EFI_STATUS SetDateTimeFocus(UI_OBJECT* object, bool focus)
{
    DATE_TIME_CONTROL& control = Of(object);
    if (focus && EvaluateControlCondition(control.record) != ControlActive)
        return EFI_UNSUPPORTED;
    if (control.focus != (focus ? 1 : 0))
        control.field = 0;
    control.focus = focus ? 1 : 0;
    return EFI_SUCCESS;
}

EFI_STATUS NoNotify(UI_OBJECT*, void*, NOTIFY_CALLBACK, void*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS MeasureDateTime(UI_OBJECT* object, UI_OBJECT*, uint16_t* rows)
{
    const DATE_TIME_CONTROL& control = Of(object);
    const WideString prompt = ControlString(control, ControlPrompt(control));
    if (rows)
        *rows = WrappedLines(prompt.View(), PromptColumns());
    return EFI_SUCCESS;
}

// A step that storage took in no form: storage still holds the date, and the field shows it again.
void KeepDate(const DATE_TIME_CONTROL& control, const EFI_TIME& date)
{
    SetFieldText(control, control.field == 0 ? date.Month : control.field == 1 ? date.Day : date.Year, true);
}

uint32_t Parsed(const char16_t* buffer, size_t size)
{
    return static_cast<uint32_t>(ParseNumber(ViewOf(buffer, size), static_cast<uint8_t>(NumberBase::Decimal)));
}

void CommitField(DATE_TIME_CONTROL& control)
{
    if (!control.editing)
        return;
    EFI_TIME time{};
    Read(control, time);
    const bool isTime = IsTime(control);
    const uint32_t value =
        isTime ? Parsed(TimeTyping, std::size(TimeTyping)) : Parsed(DateTyping, std::size(DateTyping));
    if (isTime) {
        uint8_t* fields[] = {&time.Hour, &time.Minute, &time.Second};
        *fields[control.field % 3] = static_cast<uint8_t>(value);
    } else if (control.field == 2) {
        time.Year = static_cast<uint16_t>(value);
    } else {
        (control.field == 0 ? time.Month : time.Day) = static_cast<uint8_t>(value);
    }
    SaveValueForCallback(&control.record);
    Write(control, time);
    if ((control.record.flags & ControlInteractive) && DateTimeStorageOf(control.record.questionOp) == 0)
        InvokeQuestionCallback(control.record, control.record.questionId, RequestChanging);
    control.editing = 0;
}

EFI_STATUS ConstructWith(UI_OBJECT** object, const CONTROL_METHOD_TABLE* methods)
{
    return ConstructControl(object, sizeof(DATE_TIME_CONTROL), methods);
}

} // namespace

CONTROL_METHOD_TABLE TimeControlMethods{
    {ConstructTime, ReleaseDateTime, LoadDateTime, PaintTime, ProcessTimeAction, NoNotify},
    SetDateTimeFocus,
    ControlObjectMethods.MoveTo,
    ControlObjectMethods.Resize,
    ControlObjectMethods.SetColors,
    MeasureDateTime,
};

CONTROL_METHOD_TABLE DateControlMethods{
    {ConstructDate, ReleaseDateTime, LoadDateTime, PaintDate, ProcessDateAction, NoNotify},
    SetDateTimeFocus,
    ControlObjectMethods.MoveTo,
    ControlObjectMethods.Resize,
    ControlObjectMethods.SetColors,
    MeasureDateTime,
};

EFI_STATUS ConstructTime(UI_OBJECT** object)
{
    return ConstructWith(object, &TimeControlMethods);
}

EFI_STATUS ConstructDate(UI_OBJECT** object)
{
    return ConstructWith(object, &DateControlMethods);
}

uint8_t GetDayOfWeek(const EFI_TIME& date)
{
    // Gauss's congruence with March as the first month. A stored month outside 1 to 12 counts as the nearest one.
    const int32_t month = std::clamp<int32_t>(date.Month, 1, 12);
    const int32_t m = month >= 3 ? month - 2 : month + 10;
    const int32_t Y = date.Year - (month < 3 ? 1 : 0);
    // Year 0 in January or February would be year -1: the floor division keeps the congruence right.
    const int32_t C = Y >= 0 ? Y / 100 : (Y - 99) / 100;
    const int32_t y = Y - 100 * C;
    const int32_t result = (date.Day + (13 * m - 1) / 5 + y + y / 4 + C / 4 + 5 * C) % 7;
    return static_cast<uint8_t>((result + 7) % 7);
}

void IncrementTimeField(DATE_TIME_CONTROL& control)
{
    control.editing = 1;
    EFI_TIME time{};
    Read(control, time);
    uint8_t* fields[] = {&time.Hour, &time.Minute, &time.Second};
    uint8_t& field = *fields[control.field % 3];
    const uint8_t last = control.field == 0 ? 23 : 59;
    field = field >= last ? 0 : static_cast<uint8_t>(field + 1);
    SetTwoDigits(TimeTyping, field);
    Write(control, time);
    control.editing = 0;
}

void DecrementTimeField(DATE_TIME_CONTROL& control)
{
    control.editing = 1;
    EFI_TIME time{};
    Read(control, time);
    uint8_t* fields[] = {&time.Hour, &time.Minute, &time.Second};
    uint8_t& field = *fields[control.field % 3];
    const uint8_t last = control.field == 0 ? 23 : 59;
    field = field == 0 || field > last ? last : static_cast<uint8_t>(field - 1);
    SetTwoDigits(TimeTyping, field);
    Write(control, time);
    control.editing = 0;
}

void CommitTimeField(DATE_TIME_CONTROL& control)
{
    CommitField(control);
}

void IncrementDateField(DATE_TIME_CONTROL& control)
{
    EFI_TIME before{};
    Read(control, before);
    EFI_TIME date = before;
    switch (control.field) {
    case 0:
        date.Month = date.Month >= 12 ? 1 : static_cast<uint8_t>(date.Month + 1);
        SetTwoDigits(DateTyping, date.Month);
        break;
    case 1:
        date.Day = date.Day >= 31 ? 1 : static_cast<uint8_t>(date.Day + 1);
        SetTwoDigits(DateTyping, date.Day);
        break;
    default:
        date.Year = date.Year >= LastYear ? 0 : static_cast<uint16_t>(date.Year + 1);
        SetYearDigits(date.Year);
        break;
    }
    if (!EFI_ERROR(Write(control, date)))
        return;
    // The clock refuses impossible dates: a day that the new month lacks becomes the first.
    date.Day = 1;
    if (control.field == 1)
        SetTwoDigits(DateTyping, 1);
    if (!EFI_ERROR(Write(control, date)))
        return;
    // No form of the step is taken: the date stays as it was, rather than the step undone with its day changed.
    KeepDate(control, before);
}

void DecrementDateField(DATE_TIME_CONTROL& control)
{
    EFI_TIME before{};
    Read(control, before);
    EFI_TIME date = before;
    switch (control.field) {
    case 0:
        date.Month = date.Month <= 1 ? 12 : static_cast<uint8_t>(date.Month - 1);
        SetTwoDigits(DateTyping, date.Month);
        break;
    case 1:
        date.Day = date.Day <= 1 ? 31 : static_cast<uint8_t>(date.Day - 1);
        SetTwoDigits(DateTyping, date.Day);
        break;
    default:
        date.Year = date.Year == 0 ? LastYear : static_cast<uint16_t>(date.Year - 1);
        SetYearDigits(date.Year);
        break;
    }
    EFI_STATUS status = Write(control, date);
    while (EFI_ERROR(status) && date.Day >= 29) {
        --date.Day;
        if (control.field == 1)
            SetTwoDigits(DateTyping, date.Day);
        status = Write(control, date);
    }
    if (EFI_ERROR(status))
        KeepDate(control, before);
}

void CommitDateField(DATE_TIME_CONTROL& control)
{
    CommitField(control);
}
