// The password dialog: one page with the current password, the new one and its confirmation, through which every
// password question of the setup is changed. It checks the current password (against the stored value, or by
// unlocking the drive), the lengths and the two new entries, then stores the new password or sets it on the drive.
// What was typed lives in the dialog's own buffers only, and is wiped on every way out.
#pragma once

#include "frontend/page_tree.h"

// Own ids of the password page.
enum : uint32_t {
    PasswordRootId = 24,
    PasswordPanelId = 25,
    PasswordBarId = 26,
    PasswordTitleId = 27,
    PasswordFieldListId = 28,
    CurrentPasswordRowId = 29,
    CurrentPasswordLabelId = 30,
    CurrentPasswordFieldId = 31,
    NewPasswordRowId = 32,
    NewPasswordLabelId = 33,
    NewPasswordFieldId = 34,
    ConfirmPasswordRowId = 35,
    ConfirmPasswordLabelId = 36,
    ConfirmPasswordFieldId = 37,
    PasswordOkId = 38,
    PasswordCancelId = 39,
};

// What a check of the dialog's fields found.
enum PasswordCheck : uint64_t {
    PasswordNotChecked = 0,
    PasswordStored = 1,
    PasswordClearOffered = 2, // the current password was right and both new fields are empty
    PasswordInvalid = 3,
    PasswordWrongCurrent = 4,
};

extern PAGE_NODE* PasswordPage;
// 1 while the current-password row is shown because the question has a password.
extern uint8_t CurrentPasswordRequired;
extern uint64_t PasswordResult;

EFI_STATUS BuildPasswordPage();
void FreePasswordPage();

// Retargets the page at a password control's item and wipes whatever was typed before.
void MarkPasswordItems(PAGE_NODE* page, PAGE_ITEM* item);
// One key for the field whose item this is: a character to append (up to the question's maximum length), or the
// delete action, which removes the last one.
void EditPasswordField(PAGE_NODE* page, PAGE_ITEM* item, char16_t character, uint32_t action);
// Wipes and frees the three typed texts.
void ClearPasswordFields(PAGE_NODE* page);
// The characters typed into a field so far.
WideView PasswordFieldText(uint32_t ownId);

// True when the control's stored value starts with a character that is not 0.
bool IsPasswordSet(const PAGE_ITEM* item);
// One of PasswordCheck, or EFI_OUT_OF_RESOURCES.
uint64_t ValidatePasswordChange(PAGE_NODE* page, PAGE_ITEM* item);

// The two buttons.
void OnPasswordConfirm(PAGE_ITEM* item);
void ClosePasswordDialog(PAGE_ITEM* item);

// Whether the item belongs to the password page.
bool IsOnPasswordPage(const PAGE_ITEM* item);
// Enter in a field: the confirmation field confirms the dialog as its Ok button does; the others have moved on.
void OnPasswordFieldEntered(PAGE_ITEM* item);
// Builds the page for this password control and shows it.
void OpenPasswordDialog(PAGE_ITEM* item);
// The answers to the dialog's questions: clearing the password, and showing the dialog again.
void ClearPasswordFromDialog();
void ReopenPasswordDialog();

// A drive's password question: EFI_SUCCESS when the drive has that password (unlock false), or when the text
// unlocks it (unlock true); EFI_UNSUPPORTED when it does not, EFI_NOT_FOUND without drive data.
EFI_STATUS VerifyHddPasswordFromDialog(const SETUP_CONTROL_RECORD& control, const char16_t* text, bool unlock);
// EFI_UNSUPPORTED for a control that is not a drive's password; an error when the drive refuses the change.
EFI_STATUS SetHddPasswordFromDialog(const SETUP_CONTROL_RECORD& control, const char16_t* text);
