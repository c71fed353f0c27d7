#include "engine/boot/exit_actions.h"

#include "common/services.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/boot_order_edit.h"
#include "engine/boot/setup_variables.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/conditions.h"
#include "engine/forms/variable_commit.h"
#include "engine/hooks.h"
#include "engine/post/post_display.h"
#include "engine/post/program_strings.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"

namespace {

constexpr EFI_GUID SIGNAL_AFTER_DISCARD = "AD138458-C1BF-4D2A-A806-6DFDA004024F"_guid;
constexpr uint32_t YesNoBox = 3;
constexpr uint32_t RetrieveRequest = 2;

constexpr EXIT_CONFIRM_MESSAGE Row(EFI_STRING_ID title, EFI_STRING_ID message)
{
    return {0, title, 0, UINT64_MAX, message, 0, 0};
}

} // namespace

const std::array<EXIT_CONFIRM_MESSAGE, 20> ExitConfirmMessages{
    Row(Str::LoadPreviousValuesTitle, Str::LoadPreviousValuesQuestion),
    Row(Str::LoadFailSafeDefaultsTitle, Str::LoadFailSafeDefaultsQuestion),
    Row(Str::LoadOptimizedDefaultsTitle, Str::LoadOptimizedDefaultsQuestion),
    Row(Str::SaveValuesTitle, Str::SaveConfigurationQuestion),
    Row(Str::SaveAndExitTitle, Str::SaveAndExitQuestion),
    Row(Str::ExitWithoutSavingTitle, Str::ExitWithoutSavingQuestion),
    Row(Str::SaveAndResetTitle, Str::SaveAndResetQuestion),
    Row(Str::ResetWithoutSavingTitle, Str::ResetWithoutSavingQuestion),
    Row(Str::GeneralHelpTitle, Str::GeneralHelpKeys),
    Row(Str::SaveUserDefaultsTitle, Str::SaveConfigurationQuestion),
    Row(Str::RestoreUserDefaultsTitle, Str::RestoreUserDefaultsQuestion),
    Row(Str::ErrorTitle, Str::InvalidPassword),
    Row(Str::WarningTitle, Str::ClearOldPasswordQuestion),
    Row(Str::WarningTitle, Str::ClearOld),
    Row(Str::WarningTitle, Str::SecureBootShellNotice),
    Row(Str::ErrorTitle, Str::InvalidInputRange),
    Row(Str::WarningTitle, Str::ReservedBootOption),
    Row(Str::WarningTitle, Str::ReservedBootOptionName),
    Row(Str::WarningTitle, Str::BootOptionNameAndPathNeeded),
    Row(Str::WarningTitle, Str::DriverOptionNameAndPathNeeded),
};

const EXIT_CONFIRM_MESSAGE& ConfirmMessage(ConfirmRow row)
{
    return ExitConfirmMessages[static_cast<size_t>(row)];
}

bool AskConfirmation(const EXIT_CONFIRM_MESSAGE& row)
{
    const WideString title = GetProgramString(row.title);
    const WideString message = GetProgramString(row.message);
    uint8_t answer = 0xFF;
    ShowEngineMessageBox(title.CStr(), message.CStr(), YesNoBox, &answer);
    return answer == 0;
}

bool SaveChanges(const EXIT_CONFIRM_MESSAGE* confirmation)
{
    if (confirmation && !AskConfirmation(*confirmation))
        return false;
    if (CheckNoSubmitIf())
        return false;
    // Every variable is tried; a changed one that could not be written makes the save fail.
    const EFI_STATUS status = SaveAllVariables();
    if (status == EFI_ACCESS_DENIED)
        return false;
    DeleteRemovedOptionVariables();
    LanguageAtDefaults = CopyCachedVariable(LanguageVariable);
    return !EFI_ERROR(status);
}

bool SaveAndReset()
{
    if (!SaveChanges(&ConfirmMessage(ConfirmRow::SaveAndReset)))
        return false;
    ValuesSaved = true;
    ResetRequired = true;
    return true;
}

EFI_STATUS DiscardChanges(bool ask)
{
    if (ask && !AskConfirmation(ConfirmMessage(ConfirmRow::LoadPreviousValues)))
        return EFI_ABORTED;
    const std::optional<uint16_t> legacyGroup =
        CurrentLegacyGroup ? std::optional{CurrentLegacyGroup->number} : std::nullopt;
    RestoreRemovedOptions();
    FreeOriginalVariables();
    LoadVariableCache();
    if (!LanguageAtDefaults.empty())
        WriteVariableById(LanguageVariable, LanguageAtDefaults);
    RunHook(HOOK_CHANGES_DISCARDED);
    CurrentLegacyGroup = legacyGroup ? FindBootOption(*legacyGroup) : nullptr;
    if (CurrentLegacyGroup) {
        const uint16_t count = CurrentLegacyGroup->deviceCount;
        SetControlValue(LegacyGroupDeviceCountVariable, 0, sizeof(count), &count);
    }
    if (!ValuesSaved)
        ResetRequired = false;
    InvokeAllCallbacks(RetrieveRequest);
    SignalProtocolGuid(SIGNAL_AFTER_DISCARD);
    return EFI_SUCCESS;
}

bool ConfirmDiscardChanges()
{
    if (!AskConfirmation(ConfirmMessage(ConfirmRow::ExitWithoutSaving)))
        return false;
    if (!ValuesSaved)
        ResetRequired = false;
    DiscardChanges(false);
    ValuesSaved = false;
    return true;
}
