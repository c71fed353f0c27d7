#include "engine/forms/controls/text_entry_control.h"

#include "common/pool.h"
#include "engine/exit_messages.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/control_classes.h"
#include "engine/forms/controls/edit_box_control.h"
#include "engine/forms/controls/frame_layout.h"
#include "engine/forms/controls/numeric_control.h"
#include "engine/forms/controls/question_control.h"
#include "engine/forms/front_end_calls.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/question_values.h"
#include "engine/hooks.h"
#include "engine/security/passwords.h"
#include "engine/text/display_width.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_output.h"
#include "engine/text_pages/page.h"
#include "engine/variables/variable_cache.h"
#include "generated/string_ids.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t GrayedForeground = 0x08;

EXIT_CONFIRM_MESSAGE InvalidInputRange{0, Str::ErrorTitle, 0, UINT64_MAX, Str::InvalidInputRange, 0, 0};
EXIT_CONFIRM_MESSAGE InvalidPassword{0, Str::ErrorTitle, 0, UINT64_MAX, Str::InvalidPassword, 0, 0};
EXIT_CONFIRM_MESSAGE ClearOldPassword{0, Str::WarningTitle, 0, UINT64_MAX, Str::ClearOldPasswordQuestion, 0, 0};

TEXT_ENTRY_CONTROL& Entry(UI_OBJECT* object)
{
    return *static_cast<TEXT_ENTRY_CONTROL*>(object);
}

PASSWORD_CONTROL& Password(UI_OBJECT* object)
{
    return *static_cast<PASSWORD_CONTROL*>(object);
}

uint16_t StorageWidth(const CONTROL_OBJECT& control)
{
    return GetQuestionStorageWidth(control.record.questionOp);
}

// The question's maximum, or half its storage when it names none.
uint16_t MaximumOf(const CONTROL_OBJECT& control)
{
    const uint64_t maximum = GetQuestionMaximum(control.record.questionOp);
    return static_cast<uint16_t>(std::min<uint64_t>(maximum ? maximum : StorageWidth(control) / 2u, 0x7FFF));
}

// The stored text, up to its terminator or the question's maximum.
WideString ReadStoredText(const CONTROL_OBJECT& control, uint16_t maximum)
{
    WideString text = WideString::WithRoomFor(maximum);
    if (!text)
        return {};
    GetControlValue(control.record.variableId, GetQuestionVarOffset(control.record), maximum * 2u, text.Data());
    return text;
}

// `maximum` characters as the variable keeps them: the text, then zeros.
Owned<char16_t> StoredForm(WideView text, uint16_t maximum)
{
    Owned<char16_t> bytes{static_cast<char16_t*>(AllocZeroedPool((maximum + 1u) * sizeof(char16_t)))};
    if (bytes)
        std::copy_n(text.data(), std::min<size_t>(text.size(), maximum), bytes.get());
    return bytes;
}

// The condition's colours: 0 active, 3 grayed out (foreground 8); nothing to draw otherwise.
std::optional<uint8_t> PaintCondition(const CONTROL_OBJECT& control)
{
    const uint8_t condition = EvaluateControlCondition(control.record);
    if (condition == ControlActive || condition == ControlGrayedOut)
        return condition;
    return std::nullopt;
}

EFI_STATUS LoadEntry(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    TEXT_ENTRY_CONTROL& entry = Entry(object);
    entry.focusBackground = ControlColor(5);
    entry.focusForeground = ControlColor(6);
    entry.background = ControlColor(7);
    entry.foreground = ControlColor(8);
    entry.focusedValue = ControlColor(10);
    entry.unfocusedValue = ControlColor(11);
    if (!entry.record.help)
        entry.record.help = GetHelpToken(entry.record.questionOp);
    entry.valueColumn = ValueColumn();
    entry.refreshCountdown = entry.record.RefreshCount();
    entry.maximumLength = MaximumOf(entry);
    entry.shownWidth = entry.maximumLength;
    FreePoolAndNull(entry.value);
    FreePoolAndNull(entry.spare);
    const size_t bytes = (entry.maximumLength + 1u) * sizeof(char16_t);
    entry.value = static_cast<char16_t*>(AllocZeroedPool(bytes));
    entry.spare = static_cast<char16_t*>(AllocZeroedPool(bytes));
    return entry.value && entry.spare ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// The prompt in the focus colours while focused with an empty value, else in the value colour.
uint8_t PromptAttribute(const CONTROL_OBJECT& control, uint8_t focusForeground, uint8_t focusBackground,
                        uint8_t valueColour, bool emptyValue, bool grayed)
{
    if (grayed)
        return static_cast<uint8_t>(GrayedForeground | control.background);
    if (control.focus && emptyValue)
        return static_cast<uint8_t>(focusForeground | focusBackground);
    return static_cast<uint8_t>(valueColour | control.background);
}

EFI_STATUS PaintEntry(UI_OBJECT* object)
{
    TEXT_ENTRY_CONTROL& entry = Entry(object);
    const auto condition = PaintCondition(entry);
    if (!condition)
        return EFI_UNSUPPORTED;
    const bool grayed = *condition == ControlGrayedOut;
    const WideString stored = ReadStoredText(entry, entry.maximumLength);
    CopyText({entry.value, entry.maximumLength + 1u}, stored.View());
    const WideView value = ViewOf(entry.value);
    const uint8_t valueColour = entry.focus ? entry.focusedValue : entry.unfocusedValue;
    const WideString prompt = ControlString(entry, ControlPrompt(entry));
    PaintPrompt(
        entry, prompt.View(),
        PromptAttribute(entry, entry.focusForeground, entry.focusBackground, valueColour, value.empty(), grayed));

    const uint8_t attribute = grayed ? static_cast<uint8_t>(GrayedForeground | entry.background)
                                     : static_cast<uint8_t>(entry.focus ? entry.focusForeground | entry.focusBackground
                                                                        : entry.unfocusedValue | entry.background);
    const int32_t column = entry.left + entry.valueColumn;
    const int32_t room = entry.width - entry.valueColumn;
    entry.shownWidth = static_cast<uint16_t>(std::clamp<int32_t>(room - 2, 0, entry.maximumLength));
    if (entry.height <= 1) {
        const WideString shown = FitText(value, room - 3, room - 6);
        WriteTextAt(column, entry.top, shown, attribute);
        const auto end = column + static_cast<int32_t>(GetTextColumns(shown));
        for (int32_t x = end; x < entry.left + entry.width; ++x)
            WriteTextAt(x, entry.top, u" ", static_cast<uint8_t>(entry.unfocusedValue | entry.background));
    } else {
        PrintWrappedText(column, entry.top, std::max(room - 1, 1), entry.height, value, attribute);
    }
    MarkControlRows(entry);
    return grayed ? EFI_STATUS{ControlGrayedOut} : EFI_SUCCESS;
}

EFI_STATUS EditEntry(TEXT_ENTRY_CONTROL& entry)
{
    const WideString old = ReadStoredText(entry, entry.maximumLength);
    WideString text = old.Clone();
    if (!text)
        return EFI_OUT_OF_RESOURCES;
    bool entered = false;
    entry.editing = 1;
    const EFI_STATUS status = RunStringEditBox(entry.record, ControlPrompt(entry), text, &entered);
    entry.editing = 0;
    if (EFI_ERROR(status) || !entered)
        return status;
    const size_t length = text.Length();
    if (length != 0 && (length < GetQuestionMinimum(entry.record.questionOp) || length > entry.maximumLength)) {
        RunMessageBox(InvalidInputRange, BoxOk);
        return EFI_ABORTED;
    }
    const Owned<char16_t> value = StoredForm(text, entry.maximumLength);
    const Owned<char16_t> before = StoredForm(old, entry.maximumLength);
    if (!value || !before)
        return EFI_OUT_OF_RESOURCES;
    const uint32_t width = entry.maximumLength * 2u;
    const bool interactive = (entry.record.flags & ControlInteractive) != 0;
    const SETUP_CONTROL_RECORD record = entry.record;
    const EFI_STATUS reported = ReportControlValue(entry, value.get(), width, interactive, record.questionId);
    if (!interactive)
        return EFI_SUCCESS;
    // The driver's callback may have rebuilt the page; a refusal puts the old text back.
    if (EFI_ERROR(reported)) {
        SetControlValue(record.variableId, GetQuestionVarOffset(record), width, before.get());
        if (auto* found = static_cast<TEXT_ENTRY_CONTROL*>(
                FindControlOnCurrentPage(ControlType::String, record.handle, record.questionId)))
            CopyText({found->value, found->maximumLength + 1u}, old.View());
        return EFI_ABORTED;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ProcessEntryAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    TEXT_ENTRY_CONTROL& entry = Entry(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER)
        return RefreshOnTimer(entry, entry.refreshCountdown);
    if (IsReadOnly(entry) || ControlActionOf(entry, action) != CONTROL_ACTION::Select)
        return EFI_UNSUPPORTED;
    return EditEntry(entry);
}

EFI_STATUS MeasureEntry(UI_OBJECT* object, UI_OBJECT* frameObject, uint16_t* rows)
{
    TEXT_ENTRY_CONTROL& entry = Entry(object);
    const auto* frame = static_cast<const FRAME_OBJECT*>(frameObject);
    const int32_t frameWidth = frame ? frame->layout.width : entry.width;
    const int32_t frameLeft = frame ? frame->layout.left : 0;
    const WideString value = ReadStoredText(entry, entry.maximumLength);
    const WideString prompt = ControlString(entry, ControlPrompt(entry));
    const uint16_t valueLines =
        WrappedLines(value.View(), frameWidth - entry.valueColumn - ScreenLayout.frameMargin - 2);
    const uint16_t promptLines = WrappedLines(prompt.View(), entry.valueColumn - frameLeft - ScreenLayout.promptGap);
    if (rows)
        *rows = std::max<uint16_t>(std::max(valueLines, promptLines), 1);
    return EFI_SUCCESS;
}

// Shared by both classes: what each owns goes with it, a password wiped first.
EFI_STATUS ReleaseEntry(UI_OBJECT* object, bool free)
{
    if (!object)
        return EFI_SUCCESS;
    TEXT_ENTRY_CONTROL& entry = Entry(object);
    FreePoolAndNull(entry.value);
    FreePoolAndNull(entry.spare);
    return ControlObjectMethods.Release(object, free);
}

EFI_STATUS ReleasePassword(UI_OBJECT* object, bool free)
{
    if (!object)
        return EFI_SUCCESS;
    PASSWORD_CONTROL& control = Password(object);
    if (control.stored) {
        WipeMemory(control.stored, ViewOf(control.stored).size() * sizeof(char16_t));
        FreePoolAndNull(control.stored);
    }
    return ControlObjectMethods.Release(object, free);
}

EFI_STATUS LoadPassword(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    PASSWORD_CONTROL& control = Password(object);
    control.focusBackground = ControlColor(5);
    control.focusForeground = ControlColor(6);
    control.background = ControlColor(7);
    control.foreground = ControlColor(8);
    if (!control.record.help)
        control.record.help = GetHelpToken(control.record.questionOp);
    return EFI_SUCCESS;
}

EFI_STATUS PaintPassword(UI_OBJECT* object)
{
    PASSWORD_CONTROL& control = Password(object);
    const auto condition = PaintCondition(control);
    if (!condition)
        return EFI_UNSUPPORTED;
    const bool grayed = *condition == ControlGrayedOut;
    const WideString prompt = ControlString(control, ControlPrompt(control));
    // A password shows no value, so a focused prompt always takes the focus colours.
    PaintPrompt(
        control, prompt.View(),
        PromptAttribute(control, control.focusForeground, control.focusBackground, control.foreground, true, grayed));
    MarkControlRows(control);
    return grayed ? EFI_STATUS{ControlGrayedOut} : EFI_SUCCESS;
}

bool UpperCases(const CONTROL_OBJECT& control)
{
    return control.record.variableId == PasswordVariable || control.record.variableId == DriveSecurityVariable;
}

void UpperCase(WideString& text)
{
    if (text)
        UpperCaseChars(text.Data(), text.Length());
}

// Asks for one of the dialog's passwords; false when Esc left the box.
bool AskPassword(const PASSWORD_CONTROL& control, EFI_STRING_ID prompt, WideString& text)
{
    WipeAndFreeString(text);
    text = WideString::Copy(u"");
    return !EFI_ERROR(RunPasswordEditBox(control.record, prompt, text));
}

EFI_STATUS VerifyDrivePassword(const PASSWORD_CONTROL& control, const char16_t* text, bool unlock)
{
    if (!FrontEnd.VerifyHddPasswordFromDialog)
        return EFI_UNSUPPORTED;
    return FrontEnd.VerifyHddPasswordFromDialog(control.record, text, unlock);
}

// The current password when one is needed: a drive's only when the drive has one, checked by the drive; the
// setup's whenever one is set.
bool KnowsCurrentPassword(const PASSWORD_CONTROL& control, WideString& current)
{
    if (control.record.variableId == DriveSecurityVariable) {
        if (EFI_ERROR(VerifyDrivePassword(control, nullptr, false)))
            return true; // the drive has no password to know
        if (!AskPassword(control, Str::EnterCurrentPassword, current))
            return false;
        UpperCase(current);
        if (EFI_ERROR(VerifyDrivePassword(control, current.CStr(), true))) {
            RunMessageBox(InvalidPassword, BoxOk);
            return false;
        }
        return true;
    }
    if (!IsStringValueSet(control))
        return true;
    if (!AskPassword(control, Str::EnterCurrentPassword, current))
        return false;
    if (!CheckCurrentPassword(control, current)) {
        RunMessageBox(InvalidPassword, BoxOk);
        return false;
    }
    return true;
}

void StoreNewPassword(PASSWORD_CONTROL& control, const WideString& entry)
{
    const SETUP_CONTROL_RECORD record = control.record;
    if (control.notify && control.cookie) {
        auto* data = static_cast<PASSWORD_CALLBACK_DATA*>(control.cookie);
        if (data->kind == CALLBACK_PASSWORD) {
            data->variableId = record.variableId;
            data->offset = GetQuestionVarOffset(record);
            data->width = MaximumOf(control) * 2u;
            data->text = entry.CStr();
        }
        SaveTextForCallback(&control.record, entry.View());
        SaveValueForCallback(&control.record);
        control.notify(control.container, &control, control.cookie);
        if (data->kind == CALLBACK_PASSWORD)
            data->text = nullptr;
        if (FrontEnd.RefreshHddSecurityItems)
            FrontEnd.RefreshHddSecurityItems();
    }
    if (record.flags & ControlInteractive) {
        InvokeQuestionCallback(record, record.questionId, RequestChanging);
        if (CONTROL_OBJECT* found = FindControlOnCurrentPage(ControlType::Password, record.handle, record.questionId))
            found->editing = 0;
    } else {
        control.editing = 0;
    }
}

// The new password and its confirmation; none when the dialog ended without one to store.
bool AskNewPassword(const PASSWORD_CONTROL& control, WideString& entry, WideString& confirmation)
{
    const bool upper = UpperCases(control);
    const bool driveSecurity = control.record.variableId == DriveSecurityVariable;
    const bool valueSet = !driveSecurity && IsStringValueSet(control);
    for (;;) {
        if (!AskPassword(control, Str::CreateNewPassword, entry))
            return false;
        if (upper)
            UpperCase(entry);
        if (entry.IsEmpty() && valueSet) {
            // An empty password clears the old one, once the user agrees.
            if (RunMessageBox(ClearOldPassword, BoxYesNo) != 0)
                continue;
            WipeAndFreeString(confirmation);
            confirmation = WideString::Copy(u"");
            return static_cast<bool>(confirmation);
        }
        const size_t length = entry.Length();
        if (length != 0 && (length < GetQuestionMinimum(control.record.questionOp) || length > MaximumOf(control))) {
            RunMessageBox(InvalidInputRange, BoxOk);
            return false;
        }
        if (length != 0 || driveSecurity) {
            if (!AskPassword(control, Str::ConfirmNewPassword, confirmation))
                return false;
            if (upper)
                UpperCase(confirmation);
        }
        // Without a confirmation, or with one that differs, nothing is stored.
        if (!confirmation || confirmation.View() != entry.View()) {
            RunMessageBox(InvalidPassword, BoxOk);
            return false;
        }
        return true;
    }
}

void RunPasswordDialog(PASSWORD_CONTROL& control)
{
    WideString current;
    WideString entry;
    WideString confirmation;
    if (KnowsCurrentPassword(control, current) && AskNewPassword(control, entry, confirmation))
        StoreNewPassword(control, entry);
    WipeAndFreeString(current);
    WipeAndFreeString(entry);
    WipeAndFreeString(confirmation);
}

EFI_STATUS ProcessPasswordAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    PASSWORD_CONTROL& control = Password(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER || ControlActionOf(control, action) != CONTROL_ACTION::Select)
        return EFI_UNSUPPORTED;
    control.editing = 1;
    RunPasswordDialog(control);
    control.editing = 0;
    return EFI_SUCCESS;
}

EFI_STATUS MeasurePassword(UI_OBJECT* object, UI_OBJECT* frameObject, uint16_t* rows)
{
    PASSWORD_CONTROL& control = Password(object);
    const auto* frame = static_cast<const FRAME_OBJECT*>(frameObject);
    const WideString prompt = ControlString(control, ControlPrompt(control));
    if (rows)
        *rows = WrappedLines(prompt.View(), (frame ? frame->layout.width : control.width) - 2);
    return EFI_SUCCESS;
}

} // namespace

CONTROL_METHOD_TABLE TextEntryControlMethods{
    {ConstructTextEntry, ReleaseEntry, LoadEntry, PaintEntry, ProcessEntryAction, SetObjectNotify},
    SetFocusStateIfActive,
    ControlObjectMethods.MoveTo,
    ControlObjectMethods.Resize,
    ControlObjectMethods.SetColors,
    MeasureEntry,
};

CONTROL_METHOD_TABLE PasswordControlMethods{
    {ConstructPassword, ReleasePassword, LoadPassword, PaintPassword, ProcessPasswordAction, SetObjectNotify},
    SetFocusStateIfActive,
    ControlObjectMethods.MoveTo,
    ControlObjectMethods.Resize,
    ControlObjectMethods.SetColors,
    MeasurePassword,
};

EFI_STATUS ConstructTextEntry(UI_OBJECT** object)
{
    return ConstructControl(object, sizeof(TEXT_ENTRY_CONTROL), &TextEntryControlMethods);
}

EFI_STATUS ConstructPassword(UI_OBJECT** object)
{
    return ConstructControl(object, sizeof(PASSWORD_CONTROL), &PasswordControlMethods);
}

void PasswordNotify(void*, UI_OBJECT* object, void* cookie)
{
    const auto* data = static_cast<const PASSWORD_CALLBACK_DATA*>(cookie);
    if (!object || !data || data->kind != CALLBACK_PASSWORD || data->variableId >= VariableCount() || !data->text)
        return;
    const auto& control = *static_cast<const CONTROL_OBJECT*>(object);
    // The drive's own service takes a drive's password; it stores nothing in the variable.
    if (!FrontEnd.SetHddPasswordFromDialog ||
        EFI_ERROR(FrontEnd.SetHddPasswordFromDialog(control.record, data->text))) {
        const Owned<char16_t> padded = StoredForm(ViewOf(data->text), static_cast<uint16_t>(data->width / 2));
        if (padded) {
            const char16_t* text = padded.get();
            char16_t* encoded = nullptr;
            if (IsEncodedPassword(control.record)) {
                encoded = EncodePasswordCopy(text, data->width);
                text = encoded;
            }
            if (text)
                SetControlValue(data->variableId, data->offset, data->width, text);
            if (encoded)
                WipeEncodedCopy(encoded, padded.get(), data->width);
            WipeMemory(padded.get(), data->width);
        }
    }
    if (control.record.flags & ControlResetRequired)
        ResetRequired = true;
}

bool CheckCurrentPassword(const PASSWORD_CONTROL& control, WideView entered)
{
    const uint16_t maximum = MaximumOf(control);
    const size_t bytes = maximum * 2u;
    Owned<char16_t> stored{static_cast<char16_t*>(AllocZeroedPool(bytes + sizeof(char16_t)))};
    Owned<char16_t> typed{static_cast<char16_t*>(AllocZeroedPool(bytes + sizeof(char16_t)))};
    if (!stored || !typed)
        return false;
    GetControlValue(control.record.variableId, GetQuestionVarOffset(control.record), static_cast<uint32_t>(bytes),
                    stored.get());
    std::copy_n(entered.data(), std::min<size_t>(entered.size(), maximum), typed.get());
    if (UpperCases(control))
        UpperCaseChars(typed.get(), maximum);
    if (IsEncodedPassword(control.record))
        RunHookWithArgs(HOOK_ENCODE_PASSWORD, EncodePasswordDefault, static_cast<void*>(typed.get()), bytes);
    const bool same = std::memcmp(stored.get(), typed.get(), bytes) == 0;
    WipeMemory(stored.get(), bytes);
    WipeMemory(typed.get(), bytes);
    return same;
}
