#include "engine/forms/callbacks.h"

#include "common/services.h"
#include "engine/forms/callback_context.h"
#include "engine/forms/front_end_calls.h"
#include "engine/forms/hii_access.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/package_notify.h"
#include "engine/forms/question_values.h"
#include "engine/forms/setup_model.h"
#include "engine/hooks.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "uefi/hii_config_access.h"

namespace {

constexpr uint64_t NeverCalls = ~uint64_t{0};

// Taken before an edit and after typing; both go after the next callback.
struct {
    Bytes oldValue;
    WideString text;
} Saved;

void DropSaved()
{
    WipeMemory(Saved.oldValue.data(), Saved.oldValue.size());
    Saved.oldValue.Reset();
    WipeAndFreeString(Saved.text);
}

std::optional<uint64_t> BrowserActionOf(uint32_t request)
{
    switch (request) {
    case RequestChanging:
        return EFI_BROWSER_ACTION_CHANGING;
    case RequestRetrieve:
        return EFI_BROWSER_ACTION_RETRIEVE;
    case RequestFormOpen:
        return EFI_BROWSER_ACTION_FORM_OPEN;
    case RequestFormClose:
        return EFI_BROWSER_ACTION_FORM_CLOSE;
    case RequestDefaultStandard:
        return EFI_BROWSER_ACTION_DEFAULT_STANDARD;
    case RequestDefaultManufacturing:
        return EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING;
    default:
        return std::nullopt;
    }
}

const EFI_HII_CONFIG_ACCESS_PROTOCOL* ConfigAccessOf(EFI_HII_HANDLE handle, EFI_STATUS& status)
{
    EFI_HANDLE driver = nullptr;
    status = LocateHiiProtocols();
    if (!EFI_ERROR(status))
        status = Hii.database->GetPackageListHandle(Hii.database, handle, &driver);
    const auto* access = EFI_ERROR(status) ? nullptr : HandleProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(driver);
    if (!EFI_ERROR(status) && !access)
        status = EFI_UNSUPPORTED;
    return access;
}

bool IsTextQuestion(const IfrOp* op)
{
    return IsOp(op, EFI_IFR_STRING_OP) || IsOp(op, EFI_IFR_PASSWORD_OP);
}

bool IsValueQuestion(uint8_t opcode)
{
    return IsQuestionOp(opcode) && opcode != EFI_IFR_REF_OP && opcode != EFI_IFR_RESET_BUTTON_OP;
}

// The value that travels to the driver, in a buffer that holds also an ordered list's containers.
struct CallbackValue {
    uint8_t type = EFI_IFR_TYPE_UNDEFINED;
    Bytes bytes;
    EFI_STRING_ID sentText = 0; // the id made for a string or password
    bool typedText = false;

    EFI_IFR_TYPE_VALUE* Value() { return reinterpret_cast<EFI_IFR_TYPE_VALUE*>(bytes.data()); }
};

EFI_STATUS BuildValue(const SETUP_CONTROL_RECORD& control, uint32_t request, CallbackValue& value)
{
    const IfrOp* op = control.questionOp;
    const uint16_t width = QuestionWidth(control);
    if (!value.bytes.Resize(std::max<size_t>(sizeof(EFI_IFR_TYPE_VALUE), width + sizeof(char16_t))))
        return EFI_OUT_OF_RESOURCES;
    if (request == RequestFormOpen) {
        value.type = EFI_IFR_TYPE_UNDEFINED;
        return EFI_SUCCESS;
    }
    if (IsOp(op, EFI_IFR_ACTION_OP)) {
        value.type = EFI_IFR_TYPE_OTHER;
        value.Value()->string = OpField<EFI_STRING_ID>(op, IfrOffset::ActionConfig);
        return EFI_SUCCESS;
    }
    if (IsOp(op, EFI_IFR_REF_OP)) {
        value.type = EFI_IFR_TYPE_REF;
        return EFI_SUCCESS;
    }
    switch (op ? op->OpCode : 0) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
        value.type = OpField<uint8_t>(op, IfrOffset::Flags) & 0x03;
        break;
    case EFI_IFR_CHECKBOX_OP:
        value.type = EFI_IFR_TYPE_BOOLEAN;
        break;
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
        value.type = EFI_IFR_TYPE_STRING;
        break;
    case EFI_IFR_DATE_OP:
        value.type = EFI_IFR_TYPE_DATE;
        break;
    case EFI_IFR_TIME_OP:
        value.type = EFI_IFR_TYPE_TIME;
        break;
    case EFI_IFR_ORDERED_LIST_OP:
        value.type = EFI_IFR_TYPE_BUFFER;
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    const uint16_t offset = GetQuestionVarOffset(control);
    if (IsOp(op, EFI_IFR_PASSWORD_OP) && Saved.text) {
        CopyBytes(std::span{value.bytes}.first(width), BytesOfRange(Saved.text.View()));
        value.typedText = true;
    } else if (const EFI_STATUS status = GetControlValue(control.variableId, offset, width, value.bytes.data());
               EFI_ERROR(status)) {
        return status;
    }
    // The cache holds the old value while the driver is asked; the new one travels in the call.
    if (!Saved.oldValue.empty())
        SetControlValue(control.variableId, offset, static_cast<uint32_t>(Saved.oldValue.size()),
                        Saved.oldValue.data());
    if (value.type == EFI_IFR_TYPE_STRING) {
        WideString text = ReadWideString(std::span{value.bytes}.first(width));
        // A password goes into the package list without a copy on the way, and is blanked after the call.
        value.sentText = IsOp(op, EFI_IFR_PASSWORD_OP) ? SetStringInAllLanguages(control.handle, 0, text.CStr())
                                                       : AddStringInAllLanguages(control.handle, text);
        text.Wipe();
        WipeMemory(value.bytes.data(), value.bytes.size());
        if (value.sentText == NoString)
            return EFI_OUT_OF_RESOURCES;
        value.Value()->string = value.sentText;
    }
    return EFI_SUCCESS;
}

// The driver's answer goes into the cache: for a text question the text of the id it left.
void WriteBack(const SETUP_CONTROL_RECORD& control, CallbackValue& value)
{
    const uint16_t width = QuestionWidth(control);
    const uint16_t offset = GetQuestionVarOffset(control);
    if (value.type != EFI_IFR_TYPE_STRING) {
        SetControlValue(control.variableId, offset, width, value.bytes.data());
        return;
    }
    const bool password = IsOp(control.questionOp, EFI_IFR_PASSWORD_OP);
    // A password comes back only for one that was typed: the stored one is encoded already.
    if (password && !value.typedText)
        return;
    WideString text = GetHiiString(control.handle, value.Value()->string);
    Bytes stored;
    if (!stored.Resize(width))
        return;
    CopyBytes(stored, BytesOfRange(text.View()));
    // An empty password stays empty: encoded, it would read as one that is set.
    const bool empty = text.IsEmpty();
    text.Wipe();
    if (password && !empty && IsEncodedPassword(control))
        RunHookWithArgs(HOOK_ENCODE_PASSWORD, NoHookDefault, static_cast<void*>(stored.data()), stored.size());
    SetControlValue(control.variableId, offset, width, stored.data());
    WipeMemory(stored.data(), stored.size());
}

// A typed password lives on in no package list.
void BlankSentText(const SETUP_CONTROL_RECORD& control, const CallbackValue& value)
{
    if (value.sentText && IsOp(control.questionOp, EFI_IFR_PASSWORD_OP))
        SetStringInAllLanguages(control.handle, value.sentText, u"");
}

} // namespace

EFI_STATUS CallConfigAccessCallback(EFI_HII_HANDLE handle, EFI_QUESTION_ID question, uint8_t type,
                                    EFI_IFR_TYPE_VALUE* value, uint64_t action)
{
    EFI_STATUS status = EFI_SUCCESS;
    const auto* access = ConfigAccessOf(handle, status);
    if (!access)
        return status;
    EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
    {
        const ConfigCallScope calling;
        CallbacksRunning = true;
        RunningBrowserAction = action;
        status = access->Callback(access, static_cast<EFI_BROWSER_ACTION>(action), question, type, value, &request);
        RunningBrowserAction = 0;
        CallbacksRunning = false;
    }
    if (EFI_ERROR(status))
        return status;
    const EFI_STATUS finished = FinishFormSetUpdates();
    if (request != EFI_BROWSER_ACTION_REQUEST_NONE && FrontEnd.HandleBrowserActionRequest)
        return FrontEnd.HandleBrowserActionRequest(request);
    return finished == EFI_UNSUPPORTED ? EFI_SUCCESS : finished;
}

EFI_STATUS InvokeQuestionCallback(const SETUP_CONTROL_RECORD& control, EFI_QUESTION_ID question, uint32_t request)
{
    const auto action = BrowserActionOf(request);
    if (!action)
        return EFI_UNSUPPORTED;
    if (reinterpret_cast<uint64_t>(control.handle) == NeverCalls)
        return EFI_SUCCESS;
    const IfrOp* op = control.questionOp;
    CallbackValue value;
    EFI_STATUS status = BuildValue(control, request, value);
    if (EFI_ERROR(status)) {
        DropSaved();
        return status == EFI_UNSUPPORTED ? EFI_SUCCESS : status;
    }
    {
        const CallbackContextScope context{control.handle, control.variableId};
        DiscardMark = false;
        status = CallConfigAccessCallback(control.handle, question, value.type, value.Value(), *action);
    }
    const bool opensOrCloses = request == RequestFormOpen || request == RequestFormClose;
    const bool valued = op && IsValueQuestion(op->OpCode) && !IsOp(op, EFI_IFR_ACTION_OP);
    // A driver that does not handle the change leaves the user's value as it is.
    const bool notHandled = status == EFI_UNSUPPORTED && request == RequestChanging;
    if (control.type != ControlType::Submenu) {
        if ((!EFI_ERROR(status) || status == EFI_NOT_FOUND || notHandled) && valued && !DiscardMark && !opensOrCloses)
            WriteBack(control, value);
        if (request == RequestChanging && (!EFI_ERROR(status) || notHandled) && op && IsValueQuestion(op->OpCode)) {
            const CallbackContextScope context{control.handle, control.variableId};
            CallConfigAccessCallback(control.handle, question, value.type, value.Value(), EFI_BROWSER_ACTION_CHANGED);
            status = EFI_SUCCESS;
        }
    }
    BlankSentText(control, value);
    WipeMemory(value.bytes.data(), value.bytes.size());
    DropSaved();
    return status;
}

EFI_STATUS InvokeActionCallback(const SETUP_CONTROL_RECORD& control, EFI_QUESTION_ID question)
{
    EFI_IFR_TYPE_VALUE value{};
    value.string = GetPromptToken(control.questionOp);
    const CallbackContextScope context{control.handle, control.variableId};
    return CallConfigAccessCallback(control.handle, question, EFI_IFR_TYPE_OTHER, &value, EFI_BROWSER_ACTION_CHANGING);
}

void SaveValueForCallback(const SETUP_CONTROL_RECORD* control)
{
    WipeMemory(Saved.oldValue.data(), Saved.oldValue.size());
    Saved.oldValue.Reset();
    if (!control || !(control->flags & ControlInteractive))
        return;
    const uint16_t width = QuestionWidth(*control);
    if (width == 0 || !Saved.oldValue.Resize(width))
        return;
    if (EFI_ERROR(GetControlValue(control->variableId, GetQuestionVarOffset(*control), width, Saved.oldValue.data())))
        Saved.oldValue.Reset();
}

void SaveTextForCallback(const SETUP_CONTROL_RECORD* control, WideView text)
{
    WipeAndFreeString(Saved.text);
    if (!control || !(control->flags & ControlInteractive) || !IsTextQuestion(control->questionOp))
        return;
    const size_t characters = GetQuestionStorageWidth(control->questionOp) / sizeof(char16_t);
    // All its room at once, so that the secret is never moved.
    Saved.text = WideString::WithRoomFor(characters);
    if (Saved.text)
        CopyText({Saved.text.Data(), characters + 1}, text.substr(0, characters));
}

void InvokeAllCallbacks(uint32_t request)
{
    const bool wasRunning = CallbacksRunning;
    CallbacksRunning = true;
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        const auto* page = SetupData.pages[i];
        if (!IsLivePage(page) || page->controlCount == 0)
            continue;
        for (uint32_t c = 0; c < page->controlCount; ++c) {
            const auto& control = SetupData.ControlAt(page->controlOffsets[c]);
            if (!(control.flags & ControlInteractive))
                continue;
            SaveValueForCallback(nullptr);
            InvokeQuestionCallback(control, control.questionId, request);
        }
    }
    CallbacksRunning = wasRunning;
}

EFI_STATUS SendChangedCallback(EFI_HII_HANDLE handle, EFI_QUESTION_ID question, uint64_t number)
{
    EFI_STATUS status = EFI_SUCCESS;
    const auto* access = ConfigAccessOf(handle, status);
    if (!access)
        return status;
    {
        const ConfigCallScope calling;
        EFI_IFR_TYPE_VALUE value{};
        value.u64 = number;
        EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
        access->Callback(access, EFI_BROWSER_ACTION_CHANGED, question, EFI_IFR_TYPE_NUM_SIZE_64, &value, &request);
    }
    return FinishFormSetUpdates();
}
