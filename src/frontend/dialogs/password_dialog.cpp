#include "frontend/dialogs/password_dialog.h"

#include "common/debug.h"
#include "common/pool.h"
#include "engine/control_action.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/question_values.h"
#include "engine/security/drive_passwords.h"
#include "engine/security/passwords.h"
#include "engine/variables/variable_cache.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/display_routines.h"
#include "frontend/special_controls.h"
#include "frontend/style_groups.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "toolkit/widgets/theme.h"

#include <algorithm>
#include <array>
#include <cstring>

PAGE_NODE* PasswordPage = nullptr;
uint8_t CurrentPasswordRequired = 0;
uint64_t PasswordResult = PasswordNotChecked;

namespace {

constexpr uint32_t DriveUserPasswordOffset = 18;

BuiltPage builtPage;

constexpr PAGE_LAYOUT_ROW Rows[] = {
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2010, 0, PasswordRootId, 8192},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, PasswordRootId, PasswordPanelId, 8193},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, PasswordRootId, PasswordBarId, 8194},
    {nullptr, Str::EnterPassword, ItemValueKind::ITEM_VALUE_TEXT, 1001, PasswordRootId, PasswordTitleId, 8195},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2002, PasswordRootId, PasswordFieldListId, 8196},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2004, PasswordFieldListId, CurrentPasswordRowId, 8197},
    {nullptr, Str::EnterCurrentPassword, ItemValueKind::ITEM_VALUE_TEXT, 1001, CurrentPasswordRowId,
     CurrentPasswordLabelId, 8198},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_PASSWORD, 1006, CurrentPasswordRowId, CurrentPasswordFieldId, 8199},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2004, PasswordFieldListId, NewPasswordRowId, 8200},
    {nullptr, Str::CreateNewPassword, ItemValueKind::ITEM_VALUE_TEXT, 1001, NewPasswordRowId, NewPasswordLabelId, 8201},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_PASSWORD, 1006, NewPasswordRowId, NewPasswordFieldId, 8208},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2004, PasswordFieldListId, ConfirmPasswordRowId, 8209},
    {nullptr, Str::ConfirmNewPassword, ItemValueKind::ITEM_VALUE_TEXT, 1001, ConfirmPasswordRowId,
     ConfirmPasswordLabelId, 8210},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_PASSWORD, 1006, ConfirmPasswordRowId, ConfirmPasswordFieldId, 8211},
    {OnPasswordConfirm, Str::ButtonOk, ItemValueKind::ITEM_VALUE_TEXT, 1002, PasswordRootId, PasswordOkId, 8212},
    {ClosePasswordDialog, Str::ButtonCancel, ItemValueKind::ITEM_VALUE_TEXT, 1002, PasswordRootId, PasswordCancelId,
     8213},
};

constexpr std::array FieldIds{CurrentPasswordFieldId, NewPasswordFieldId, ConfirmPasswordFieldId};

using enum LayoutAttr;

// A panel of 560 x 300 in the middle of the 1024 x 768 design over a dimmed page: the title on its bar, three rows
// of a label and a field, and the two buttons at the bottom right. The rows sit in the field list, the label and
// the field in their row.
constexpr int32_t PanelX = 232;
constexpr int32_t PanelY = 234;
constexpr int32_t PanelWidth = 560;
constexpr int32_t PanelHeight = 280;
constexpr int32_t RowWidth = 512;
constexpr int32_t FieldX = 256;
constexpr int32_t FieldWidth = 256;
constexpr int32_t ButtonY = PanelY + PanelHeight - 60;

#define PASSWORD_ROW_STYLE(lookup, y)                                                                                  \
    StyleRow(lookup, LAYOUT_ATTR_X, 0), StyleRow(lookup, LAYOUT_ATTR_Y, y),                                            \
        StyleRow(lookup, LAYOUT_ATTR_WIDTH, RowWidth), StyleRow(lookup, LAYOUT_ATTR_HEIGHT, Theme::RowHeight),         \
        StyleEnd(lookup)
#define PASSWORD_LABEL_STYLE(lookup)                                                                                   \
    StyleRow(lookup, LAYOUT_ATTR_X, 0), StyleRow(lookup, LAYOUT_ATTR_Y, 0),                                            \
        StyleRow(lookup, LAYOUT_ATTR_WIDTH, FieldX - 16), StyleRow(lookup, LAYOUT_ATTR_HEIGHT, Theme::RowHeight),      \
        StyleRow(lookup, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),                                                    \
        StyleRow(lookup, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),                                                      \
        StyleRow(lookup, LAYOUT_ATTR_VERTICAL_ALIGNMENT, 1u), StyleEnd(lookup)
#define PASSWORD_FIELD_STYLE(lookup)                                                                                   \
    StyleRow(lookup, LAYOUT_ATTR_X, FieldX), StyleRow(lookup, LAYOUT_ATTR_Y, 4),                                       \
        StyleRow(lookup, LAYOUT_ATTR_WIDTH, FieldWidth), StyleRow(lookup, LAYOUT_ATTR_HEIGHT, 32),                     \
        StyleRow(lookup, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),                                                      \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Background),                                             \
        StyleRow(lookup, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),                                                   \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Raised), StyleEnd(lookup)
#define PASSWORD_BUTTON_STYLE(lookup, x)                                                                               \
    StyleRow(lookup, LAYOUT_ATTR_X, x), StyleRow(lookup, LAYOUT_ATTR_Y, ButtonY),                                      \
        StyleRow(lookup, LAYOUT_ATTR_WIDTH, 88), StyleRow(lookup, LAYOUT_ATTR_HEIGHT, 36),                             \
        StyleRow(lookup, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize), StyleRow(lookup, LAYOUT_ATTR_ALIGNMENT, 1u),         \
        StyleRow(lookup, LAYOUT_ATTR_AUTO_SIZE, 0u), StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),    \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),                                               \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),                                                 \
        StyleRow(lookup, LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent), StyleEnd(lookup)

constexpr STYLE_TABLE_ROW Styles[] = {
    STYLE_BOX(8192, 0, 0, 1024, 768),
    STYLE_FILLED(8192, 0xA0000000u),
    StyleEnd(8192),
    STYLE_BOX(8193, PanelX, PanelY, PanelWidth, PanelHeight),
    STYLE_FRAMED(8193),
    StyleEnd(8193),
    STYLE_BOX(8194, PanelX, PanelY, PanelWidth, 44),
    STYLE_FILLED(8194, Theme::Raised),
    StyleEnd(8194),
    STYLE_BOX(8195, PanelX + 24, PanelY, PanelWidth - 48, 44),
    STYLE_TITLE(8195),
    StyleEnd(8195),
    STYLE_BOX(8196, PanelX + 24, PanelY + 64, RowWidth, 3 * Theme::RowHeight + 16),
    StyleEnd(8196),
    PASSWORD_ROW_STYLE(8197, 0),
    PASSWORD_LABEL_STYLE(8198),
    PASSWORD_FIELD_STYLE(8199),
    PASSWORD_ROW_STYLE(8200, Theme::RowHeight + 8),
    PASSWORD_LABEL_STYLE(8201),
    PASSWORD_FIELD_STYLE(8208),
    PASSWORD_ROW_STYLE(8209, 2 * Theme::RowHeight + 16),
    PASSWORD_LABEL_STYLE(8210),
    PASSWORD_FIELD_STYLE(8211),
    PASSWORD_BUTTON_STYLE(8212, PanelX + PanelWidth - 24 - 88 - 16 - 88),
    PASSWORD_BUTTON_STYLE(8213, PanelX + PanelWidth - 24 - 88),
    StyleEnd(0),
};

#undef PASSWORD_ROW_STYLE
#undef PASSWORD_LABEL_STYLE
#undef PASSWORD_FIELD_STYLE
#undef PASSWORD_BUTTON_STYLE

// What a field holds: the typed characters, in a buffer of the question's storage width and a terminator, made on
// the first key. Only these buffers ever hold what was typed.
struct TypedText {
    char16_t* text = nullptr;
    size_t bytes = 0;

    size_t Length() const { return text ? WideView{text}.size() : 0; }
    void Clear()
    {
        if (text)
            WipeMemory(text, bytes);
        FreePoolAndNull(text);
        bytes = 0;
    }
};

std::array<TypedText, FieldIds.size()> Typed;

TypedText* TypedOf(uint32_t ownId)
{
    for (size_t i = 0; i < FieldIds.size(); ++i) {
        if (FieldIds[i] == ownId)
            return &Typed[i];
    }
    return nullptr;
}

// A zeroed buffer of `bytes` that wipes itself; the working copies of a check.
class SecretBuffer {
public:
    explicit SecretBuffer(size_t size) : bytes(size), text(static_cast<char16_t*>(AllocZeroedPool(size))) {}
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    ~SecretBuffer()
    {
        if (text)
            WipeMemory(text, bytes);
        FreePoolBuffer(text);
    }

    explicit operator bool() const { return text != nullptr; }
    char16_t* Data() const { return text; }
    size_t Length() const { return text ? WideView{text}.size() : 0; }

private:
    size_t bytes;
    char16_t* text;
};

// The encoded copy of a text, wiped when it goes.
class EncodedCopy {
public:
    EncodedCopy(const char16_t* text, size_t size) : source(text), bytes(size), copy(EncodePasswordCopy(text, size)) {}
    EncodedCopy(const EncodedCopy&) = delete;
    EncodedCopy& operator=(const EncodedCopy&) = delete;
    ~EncodedCopy() { WipeEncodedCopy(copy, source, bytes); }

    const char16_t* Data() const { return copy; }

private:
    const char16_t* source;
    size_t bytes;
    char16_t* copy;
};

const SETUP_CONTROL_RECORD* PasswordControlOf(const PAGE_ITEM* item)
{
    if (!HasItem(item))
        return nullptr;
    const SETUP_CONTROL_RECORD* control = item->Control();
    return control && control->type == ControlType::Password && control->questionOp ? control : nullptr;
}

PAGE_NODE* FieldNodeOf(PAGE_NODE* page, const PAGE_ITEM* item)
{
    for (const uint32_t id : FieldIds) {
        PAGE_NODE* node = FindNodeByOwnId(page, id);
        if (node && node->item == item)
            return node;
    }
    return nullptr;
}

// The control that the page is set for: the one behind its confirmation field.
const SETUP_CONTROL_RECORD* PageControl(PAGE_NODE* page)
{
    PAGE_NODE* node = FindNodeByOwnId(page, ConfirmPasswordFieldId);
    return node ? PasswordControlOf(node->item) : nullptr;
}

// A field's item becomes the control's value item, whose binding gives the question's length limits.
void TakeControl(PAGE_ITEM& item, const PAGE_ITEM& control)
{
    if (item.origin != ItemOrigin::EngineControl)
        FreePoolBuffer(item.payload);
    item.origin = ItemOrigin::EngineControl;
    item.classCode = ItemClass::ControlValue;
    item.payload = control.payload;
    item.pageIndex = control.pageIndex;
    item.formId = control.formId;
}

bool LengthFits(size_t length, const IfrOp* op)
{
    return length >= GetQuestionMinimum(op) && length <= GetQuestionMaximum(op);
}

bool SameBytes(const void* left, const void* right, size_t size)
{
    return std::memcmp(left, right, size) == 0;
}

// Whether the typed current password is the stored one.
bool CurrentPasswordMatches(const SETUP_CONTROL_RECORD& control, const char16_t* typed, uint16_t width)
{
    if (control.variableId == DriveSecurityVariable)
        return !EFI_ERROR(VerifyHddPasswordFromDialog(control, typed, true));
    SecretBuffer stored(width + 2u);
    if (!stored || EFI_ERROR(GetControlValue(control.variableId, GetQuestionVarOffset(control), width, stored.Data())))
        return false;
    if (!IsEncodedPassword(control))
        return SameBytes(stored.Data(), typed, width);
    const EncodedCopy encoded(typed, width);
    return encoded.Data() && SameBytes(stored.Data(), encoded.Data(), width);
}

// Stores the new password: on the drive for a drive's question, else into the variable, encoded where the engine's
// rule asks for it. True when it was taken.
bool StorePassword(const SETUP_CONTROL_RECORD& control, const char16_t* text, uint16_t width)
{
    auto& record = const_cast<SETUP_CONTROL_RECORD&>(control);
    SaveTextForCallback(&record, WideView{text});
    SaveValueForCallback(&record);
    EFI_STATUS status = SetHddPasswordFromDialog(control, text);
    if (status == EFI_UNSUPPORTED) {
        const bool encode = text[0] != 0 && IsEncodedPassword(control);
        const EncodedCopy encoded(text, width);
        const char16_t* value = encode ? encoded.Data() : text;
        status = value ? SetControlValue(control.variableId, GetQuestionVarOffset(control), width, value)
                       : EFI_OUT_OF_RESOURCES;
    }
    RefreshHddSecurityItems();
    if (!EFI_ERROR(status) && (control.flags & ControlInteractive))
        InvokeQuestionCallback(control, control.questionId, RequestChanging);
    // The driver has had its text; no copy of it stays behind.
    SaveTextForCallback(nullptr, WideView{});
    return !EFI_ERROR(status);
}

uint64_t Decide(const SETUP_CONTROL_RECORD& control, const char16_t* current, const char16_t* created,
                const char16_t* confirmed, uint16_t width)
{
    const IfrOp* op = control.questionOp;
    const bool drive = control.variableId == DriveSecurityVariable;
    const size_t createdLength = WideView{created}.size();
    const size_t confirmedLength = WideView{confirmed}.size();
    if (current[0] != 0) {
        if (!CurrentPasswordMatches(control, current, width))
            return PasswordWrongCurrent;
        if (createdLength == 0 && confirmedLength == 0 && !drive)
            return PasswordClearOffered;
    } else if (CurrentPasswordRequired) {
        return PasswordInvalid;
    }
    if (!LengthFits(createdLength, op) || !LengthFits(confirmedLength, op) || WideView{created} != WideView{confirmed})
        return PasswordInvalid;
    return StorePassword(control, confirmed, width) ? PasswordStored : PasswordInvalid;
}

void ShowPage(PAGE_NODE* page)
{
    PAGE_ITEM* focus = nullptr;
    for (const uint32_t id : FieldIds) {
        PAGE_NODE* node = FindNodeByOwnId(page, id);
        if (!focus && node && node->parent && node->parent->parent)
            focus = node->item;
    }
    ShowDialogPage(page, focus);
}

// Builds the page afresh for the control and shows it.
void OpenFor(const PAGE_ITEM& control)
{
    PAGE_ITEM item = control;
    if (EFI_ERROR(BuildPasswordPage()))
        return;
    PrintDebugMessage("Setup: password dialog for question %d\n", item.Control()->questionId);
    MarkPasswordItems(PasswordPage, &item);
    PrepareDialogPage(PasswordPage);
    ShowPage(PasswordPage);
}

// The item of the current-password field, which keeps the control while the message box is up.
const PAGE_ITEM* ShownControlItem()
{
    PAGE_NODE* node = FindNodeByOwnId(PasswordPage, CurrentPasswordFieldId);
    return node && PasswordControlOf(node->item) ? node->item : nullptr;
}

} // namespace

EFI_STATUS BuildPasswordPage()
{
    FreePasswordPage();
    builtPage = BuildPageFromRows(Rows, ItemClass::TextButton, nullptr);
    if (!builtPage.Root())
        return EFI_OUT_OF_RESOURCES;
    PasswordPage = builtPage.Root();
    PasswordPage->item->classCode = ItemClass::PasswordPage;
    PasswordPage->actionFlag = 1;
    for (const uint32_t id : {PasswordPanelId, PasswordBarId, PasswordFieldListId, CurrentPasswordRowId,
                              NewPasswordRowId, ConfirmPasswordRowId})
        SetNodeClass(PasswordPage, id, ItemClass::None);
    for (const uint32_t id : FieldIds) {
        SetNodeClass(PasswordPage, id, ItemClass::PasswordShared);
        if (PAGE_NODE* node = FindNodeByOwnId(PasswordPage, id)) {
            node->layoutKind = LayoutKind::TextLimits;
            node->actionFlag = 1;
        }
    }
    ApplyStyleTable(PasswordPage, Styles);
    return EFI_SUCCESS;
}

void FreePasswordPage()
{
    ClearPasswordFields(PasswordPage);
    ReleaseDialogPage(PasswordPage);
    FreeBuiltPage(builtPage);
    PasswordPage = nullptr;
}

void MarkPasswordItems(PAGE_NODE* page, PAGE_ITEM* item)
{
    CurrentPasswordRequired = 0;
    ClearPasswordFields(page);
    const SETUP_CONTROL_RECORD* control = PasswordControlOf(item);
    if (!page || !control)
        return;
    page->Raise(DirtyValue);
    ForEachNode(page, [&](PAGE_NODE* node) {
        node->dirty = DirtyValue;
        if (node->HasItem() &&
            (node->item->classCode == ItemClass::PasswordShared || node->item->classCode == ItemClass::ControlValue))
            TakeControl(*node->item, *item);
    });
    if (control->variableId == DriveSecurityVariable)
        CurrentPasswordRequired = EFI_ERROR(VerifyHddPasswordFromDialog(*control, nullptr, false)) ? 0 : 1;
    else
        CurrentPasswordRequired = IsPasswordSet(item) ? 1 : 0;
    if (CurrentPasswordRequired)
        return;
    // Nothing to ask for: the row leaves the list, and the block of nodes still frees it with the page.
    if (PAGE_NODE* row = FindNodeByOwnId(page, CurrentPasswordRowId); row && row->parent)
        RemoveChildNode(row->parent, row);
}

void EditPasswordField(PAGE_NODE* page, PAGE_ITEM* item, char16_t character, uint32_t action)
{
    PAGE_NODE* node = FieldNodeOf(page, item);
    const SETUP_CONTROL_RECORD* control = PasswordControlOf(item);
    TypedText* typed = node ? TypedOf(node->ownId) : nullptr;
    if (!control || !typed)
        return;
    const uint16_t width = GetQuestionStorageWidth(control->questionOp);
    if (!typed->text) {
        typed->bytes = width + 2u;
        typed->text = static_cast<char16_t*>(AllocZeroedPool(typed->bytes));
        if (!typed->text)
            return;
    }
    const size_t length = typed->Length();
    if (action == static_cast<uint32_t>(CONTROL_ACTION::Backspace)) {
        if (length > 0)
            typed->text[length - 1] = 0;
        return;
    }
    if (length < GetQuestionMaximum(control->questionOp) && (length + 1) * sizeof(char16_t) < typed->bytes)
        typed->text[length] = character;
}

void ClearPasswordFields(PAGE_NODE*)
{
    for (TypedText& typed : Typed)
        typed.Clear();
}

WideView PasswordFieldText(uint32_t ownId)
{
    const TypedText* typed = TypedOf(ownId);
    return typed && typed->text ? WideView{typed->text} : WideView{};
}

bool IsPasswordSet(const PAGE_ITEM* item)
{
    const SETUP_CONTROL_RECORD* control = PasswordControlOf(item);
    if (!control)
        return false;
    const auto maximum = static_cast<uint32_t>(GetQuestionMaximum(control->questionOp));
    SecretBuffer value(2 * maximum + 2);
    if (!value ||
        EFI_ERROR(GetControlValue(control->variableId, GetQuestionVarOffset(*control), 2 * maximum, value.Data())))
        return false;
    return value.Data()[0] != 0;
}

uint64_t ValidatePasswordChange(PAGE_NODE* page, PAGE_ITEM*)
{
    const SETUP_CONTROL_RECORD* control = PageControl(page);
    if (!control)
        return PasswordResult;
    const uint16_t width = GetQuestionStorageWidth(control->questionOp);
    SecretBuffer current(width + 2u), created(width + 2u), confirmed(width + 2u);
    if (!current || !created || !confirmed)
        return EFI_OUT_OF_RESOURCES;
    const auto take = [&](const SecretBuffer& copy, uint32_t ownId) {
        const WideView text = PasswordFieldText(ownId);
        std::copy_n(text.begin(), std::min<size_t>(text.size(), width / sizeof(char16_t)), copy.Data());
        if (control->variableId == PasswordVariable || control->variableId == DriveSecurityVariable)
            UpperCaseChars(copy.Data(), copy.Length());
    };
    take(current, CurrentPasswordFieldId);
    take(created, NewPasswordFieldId);
    take(confirmed, ConfirmPasswordFieldId);
    PasswordResult = Decide(*control, current.Data(), created.Data(), confirmed.Data(), width);
    CurrentPasswordRequired = 0;
    return PasswordResult;
}

void OnPasswordConfirm(PAGE_ITEM* item)
{
    if (item == NoItem)
        return;
    const uint64_t result = ValidatePasswordChange(PasswordPage, item);
    ClearPasswordFields(PasswordPage);
    PrintDebugMessage("Setup: password check %d\n", static_cast<int32_t>(result));
    if (result != PasswordStored && !MessageBoxPage && EFI_ERROR(BuildMessageBoxPage()))
        return;
    switch (result) {
    case PasswordStored:
        RefreshPageItems(CurrentPageRoot);
        ReturnToPage(ReturnFocus::CurrentItem);
        return;
    case PasswordClearOffered:
        AskToConfirm({Str::WarningTitle, Str::ClearOldPasswordQuestion}, ConfirmClearPasswordCode);
        return;
    case PasswordInvalid:
        AskToConfirm({Str::ErrorTitle, Str::InvalidPassword}, ConfirmRetryPasswordCode);
        return;
    case PasswordWrongCurrent:
        AskToConfirm(InvalidCurrentPasswordMessage, ConfirmRetryPasswordCode);
        return;
    default:
        return;
    }
}

void ClosePasswordDialog(PAGE_ITEM* item)
{
    if (item == NoItem)
        return;
    // Whatever was typed goes with the dialog.
    ClearPasswordFields(PasswordPage);
    CurrentPasswordRequired = 0;
    ReturnToPage(ReturnFocus::CurrentItem);
}

bool IsOnPasswordPage(const PAGE_ITEM* item)
{
    return HasItem(item) && PasswordPage && FindNodeByItem(item, PasswordPage) != nullptr;
}

void OnPasswordFieldEntered(PAGE_ITEM* item)
{
    PAGE_NODE* node = FieldNodeOf(PasswordPage, item);
    if (node && node->ownId == ConfirmPasswordFieldId)
        OnPasswordConfirm(item);
}

void OpenPasswordDialog(PAGE_ITEM* item)
{
    if (!PasswordControlOf(item))
        return;
    // Enter has moved the page's focus on before the item asked; the dialog hands the screen back to the item.
    CurrentItem = item;
    OpenFor(*item);
}

void ClearPasswordFromDialog()
{
    const PAGE_ITEM* item = ShownControlItem();
    const SETUP_CONTROL_RECORD* control = PasswordControlOf(item);
    ClearPasswordFields(PasswordPage);
    if (!control)
        return;
    const uint16_t width = GetQuestionStorageWidth(control->questionOp);
    SecretBuffer empty(width + 2u);
    if (!empty)
        return;
    const bool cleared = StorePassword(*control, empty.Data(), width);
    PrintDebugMessage("Setup: password of question %d %a\n", control->questionId, cleared ? "cleared" : "kept");
    RefreshPageItems(CurrentPageRoot);
    ReturnToPage(ReturnFocus::CurrentItem);
}

void ReopenPasswordDialog()
{
    const PAGE_ITEM* item = ShownControlItem();
    if (item)
        OpenFor(*item);
    else
        ReturnToPage(ReturnFocus::CurrentItem);
}

EFI_STATUS VerifyHddPasswordFromDialog(const SETUP_CONTROL_RECORD& control, const char16_t* text, bool unlock)
{
    HDD_DRIVE_RECORD* drive = GetHddDrive(ShownHddDriveIndex());
    HDD_SECURITY_STATUS status{};
    const Bytes copy = CopyCachedVariable(DriveSecurityVariable);
    if (!drive || copy.empty())
        return EFI_NOT_FOUND;
    CopyBytes(WritableBytesOf(status), copy);
    const bool user = GetQuestionVarOffset(control) == DriveUserPasswordOffset;
    if (!status.enabled || (!user && !status.masterUsable))
        return EFI_UNSUPPORTED;
    if (!unlock)
        return EFI_SUCCESS;
    return EFI_ERROR(UnlockHddDrive(text ? text : u"", *drive, user)) ? EFI_UNSUPPORTED : EFI_SUCCESS;
}

EFI_STATUS SetHddPasswordFromDialog(const SETUP_CONTROL_RECORD& control, const char16_t* text)
{
    if (control.variableId != DriveSecurityVariable)
        return EFI_UNSUPPORTED;
    const bool user = GetQuestionVarOffset(control) == DriveUserPasswordOffset;
    // A locked drive or one that refused: the change did not happen, and nothing else may take it.
    return SetHddPassword(ShownHddDriveIndex(), text, user) ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}
