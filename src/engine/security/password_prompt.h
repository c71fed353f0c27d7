// The text-mode password prompt that guards POST and setup entry. Three wrong passwords lock the machine until it
// is reset; a login sets the access level for the rest of the boot.
#pragma once

#include "uefi/base.h"
#include "uefi/hii.h"

#include <cstdint>

enum class AccessLevel : uint32_t;

// True after a login; false when no prompt was needed. A failed prompt does not return.
bool PromptPostPassword();
void PromptSetupPasswordAtEntry();
// Asks until a password matches or the tries run out; returns the access level reached, 0 when none.
uint32_t PromptSetupPassword(uint32_t kind, uint32_t* tries);
void SetSystemAccess(uint32_t level);

// The password box, centred, with its title; the entry field's cell comes back.
void DrawPasswordBox(EFI_STRING_ID title, uint32_t fieldWidth, uint32_t* column, uint32_t* row);
// Reads at most `characters` printable characters into `buffer` (room for one more), shown as stars.
// EFI_ABORTED on Escape, with the buffer empty.
EFI_STATUS ReadPasswordText(char16_t* buffer, uint32_t characters, uint32_t column, uint32_t row);
void ShowPasswordMessage(uint32_t width, EFI_STRING_ID message, uint32_t column, uint32_t row, bool wait);

// The text of `title` laid out as the box shows it; for the drive prompts, which title the box with a drive name.
void DrawPasswordBoxWithTitle(const char16_t* title, uint32_t fieldWidth, uint32_t* column, uint32_t* row);
