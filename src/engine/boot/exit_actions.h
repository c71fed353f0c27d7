// The exit actions that end the changes made in setup: save them, with or without a reset, discard them, or quit.
// Each may first ask a yes/no question from the confirmation table, which the front end shows in its own boxes too.
#pragma once

#include "engine/exit_messages.h"
#include "uefi/base.h"

#include <array>

enum class ConfirmRow : uint8_t {
    LoadPreviousValues = 0,
    LoadFailSafeDefaults = 1,
    LoadOptimizedDefaults = 2,
    SaveSetupValues = 3,
    SaveAndExit = 4,
    ExitWithoutSaving = 5,
    SaveAndReset = 6,
    ResetWithoutSaving = 7,
    GeneralHelp = 8,
    SaveUserDefaults = 9,
    RestoreUserDefaults = 10,
    InvalidPassword = 11,
    ClearOldPassword = 12,
    ClearOld = 13,
    SecureBootShell = 14,
    InvalidInputRange = 15,
    ReservedBootOption = 16,
    ReservedBootOptionName = 17,
    BootOptionNameAndPath = 18,
    DriverOptionNameAndPath = 19,
};

extern const std::array<EXIT_CONFIRM_MESSAGE, 20> ExitConfirmMessages;

const EXIT_CONFIRM_MESSAGE& ConfirmMessage(ConfirmRow row);

// True when the user answered the row's question with its first button.
bool AskConfirmation(const EXIT_CONFIRM_MESSAGE& row);

// Writes every cached variable; false when refused, or when a changed variable could not be written.
bool SaveChanges(const EXIT_CONFIRM_MESSAGE* confirmation);
bool SaveAndReset();
EFI_STATUS DiscardChanges(bool ask);
bool ConfirmDiscardChanges();
