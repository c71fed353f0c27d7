// The controls of string and password questions: a prompt with the string's value beside it, edited in an edit box
// on Enter; and a prompt alone, whose Enter asks for the current, a new and the confirmed password.
#pragma once

#include "common/text.h"
#include "engine/forms/controls/ui_object.h"

struct TEXT_ENTRY_CONTROL : CONTROL_OBJECT {
    char16_t* value; // owned; maximum + 1 characters
    char16_t* spare; // owned; the same size
    uint16_t valueColumn;
    uint16_t maximumLength; // characters
    uint16_t shownWidth;
    uint8_t focusedValue;
    uint8_t unfocusedValue;
    uint8_t refreshCountdown;
    uint8_t focusForeground;
    uint8_t focusBackground;
};

struct PASSWORD_CONTROL : CONTROL_OBJECT {
    char16_t* stored; // never kept: a password changed here stays only where it is stored, encoded
    uint8_t focusForeground;
    uint8_t focusBackground;
};

extern CONTROL_METHOD_TABLE TextEntryControlMethods;
extern CONTROL_METHOD_TABLE PasswordControlMethods;

EFI_STATUS ConstructTextEntry(UI_OBJECT** object);
EFI_STATUS ConstructPassword(UI_OBJECT** object);

// The notify record of a changed password.
struct PASSWORD_CALLBACK_DATA {
    uint32_t kind; // CALLBACK_PASSWORD
    uint32_t size;
    uint32_t variableId;
    uint32_t offset;
    uint32_t width;
    uint32_t reserved;
    const char16_t* text;
    uint64_t reserved2;
};
static_assert(sizeof(PASSWORD_CALLBACK_DATA) == 40 && offsetof(PASSWORD_CALLBACK_DATA, text) == 24);

// Offers a new password to the drive's service, else stores it, encoded where the variable keeps it so.
void PasswordNotify(void* container, UI_OBJECT* control, void* data);

// The typed text against the password the control's variable holds.
bool CheckCurrentPassword(const PASSWORD_CONTROL& control, WideView entered);
