#include "frontend/confirm_actions.h"

#include "common/debug.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/exit_actions.h"
#include "engine/forms/callback_context.h"
#include "engine/forms/conditions.h"
#include "engine/forms/front_end_calls.h"
#include "engine/forms/question_values.h"
#include "engine/forms/setup_model.h"
#include "engine/forms/variable_commit.h"
#include "engine/hooks.h"
#include "engine/text/languages.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"
#include "frontend/board_data/board_data.h"
#include "frontend/boot_pages.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/dialogs/language_popup.h"
#include "frontend/dialogs/password_dialog.h"
#include "frontend/fan/fan_page.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/simple_mode/simple_mode_page.h"
#include "frontend/simple_mode/tuning_mode.h"
#include "frontend/special_controls.h"
#include "frontend/update_entry.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "toolkit/deferred_call.h"
#include "uefi/hii_config_access.h"

#include <algorithm>
#include <cstring>

const MESSAGE_BOX_RECORD GeneralHelpMessage{Str::GeneralHelpBoxTitle, Str::GeneralHelpBoxKeys};
const MESSAGE_BOX_RECORD InvalidCurrentPasswordMessage{Str::ErrorTitle, Str::InvalidCurrentPasswordRetry};

uint8_t LanguageAtEntry[20] = {};
ExitActionPages ExitPages;

namespace {

constexpr EFI_GUID ShellFile = "C57AD6B7-0515-40A8-9D21-551652854E37"_guid;
constexpr char16_t ShellPath[] = u"\\EFI\\BOOT\\BOOTX64.EFI";

PAGE_NODE* Page(PAGE_NODE* (*find)())
{
    return find ? find() : nullptr;
}

void Run(void (*step)())
{
    if (step)
        step();
}

void Quit()
{
    if (CApplication* application = CApplication::GetInstance())
        application->quit = true;
}

void Return()
{
    ReturnToPage(ReturnFocus::CurrentItem);
}

// "Show as for Load Previous Values": the tab last chosen on the advanced frame, else the item that was current.
// New values can change what is suppressed or greyed, so the open form page's groups are looked at again.
void ReturnToTab()
{
    if (CurrentFormPage)
        RefreshPageItems(CurrentFormPage);
    ReturnToPage(ReturnFocus::LastTabOrCurrentItem);
}

// The page becomes the one dialogs return to, focused on its own item.
void ShowAsCurrent(PAGE_NODE* page)
{
    if (!page) {
        Return();
        return;
    }
    CurrentPageRoot = page;
    CurrentItem = page->item;
    ShowDialogPage(page, page->item);
}

void ShowStartPage()
{
    ShowAsCurrent(Page(ExitPages.startPage));
}

void CopyLanguage(uint8_t (&to)[20], ByteSpan from)
{
    std::memset(to, 0, sizeof(to));
    if (!from.empty())
        std::memcpy(to, from.data(), std::min(from.size(), sizeof(to)));
}

// The reset stays due after a discard only when values were saved earlier in this session.
void KeepResetOnlyIfSaved()
{
    if (!ValuesSaved)
        ResetRequired = false;
}

// Codes 1 and 9. Nothing is written, not even the start page's order, while a no-submit check refuses the save.
void SaveAndLeave(bool reset)
{
    if (CheckNoSubmitIf()) {
        ReportUnsavedChanges(EFI_ACCESS_DENIED);
        return;
    }
    const EFI_STATUS order = ExitPages.saveStartPageOrder ? ExitPages.saveStartPageOrder() : EFI_SUCCESS;
    Run(ExitPages.saveSimpleModeState);
    if (const EFI_STATUS status = SaveSessionValues(); EFI_ERROR(status) || EFI_ERROR(order)) {
        ReportUnsavedChanges(EFI_ERROR(status) ? status : order);
        return;
    }
    if (reset)
        ResetRequired = true;
    Quit();
}

void SaveValues()
{
    if (const EFI_STATUS status = SaveSessionValues(); EFI_ERROR(status)) {
        ReportUnsavedChanges(status);
        return;
    }
    std::memcpy(LanguageAtEntry, CurrentLanguageValue, sizeof(LanguageAtEntry));
    ValuesSaved = true;
    Return();
}

void DiscardAndLeave()
{
    KeepResetOnlyIfSaved();
    DiscardChanges(false);
    DiscardSimpleBootOrder();
    InvalidateFrontPages();
    ValuesSaved = false;
    Quit();
}

void LoadPreviousValues()
{
    DiscardChanges(false);
    DiscardSimpleBootOrder();
    CopyLanguage(CurrentLanguageValue, LanguageAtDefaults);
    RefreshShownPages();
    ReturnToTab();
}

void LoadOptimizedDefaults()
{
    RunHookWithArgs(HOOK_LOAD_DEFAULTS, LoadDefaults, StandardDefaults.get(),
                    static_cast<const EXIT_CONFIRM_MESSAGE*>(nullptr));
    Run(ExitPages.rereadTuningSnapshot);
    PAGE_NODE* simple = Page(ExitPages.simpleModePage);
    if (simple && CurrentPageRoot == simple)
        Run(ExitPages.reloadSimpleMode);
    InvalidateFrontPages();
    ReturnToTab();
}

void SaveAsUserDefaults()
{
    if (const EFI_STATUS status = SaveUserDefaults(); EFI_ERROR(status)) {
        ReportUnsavedChanges(status);
        return;
    }
    std::memcpy(LanguageAtEntry, CurrentLanguageValue, sizeof(LanguageAtEntry));
    Return();
}

void RestoreOwnDefaults()
{
    RestoreUserDefaults();
    InvalidateFrontPages();
    ReturnToTab();
}

void ResetWithoutSaving()
{
    ResetRequired = true;
    ValuesSaved = false;
    Quit();
}

// Esc on the advanced frame: the changes go, and the session goes on at the start page.
void ExitToStartPage()
{
    KeepResetOnlyIfSaved();
    DiscardChanges(false);
    DiscardSimpleBootOrder();
    InvalidateFrontPages();
    ResetFrontEndAtExit();
    ValuesSaved = false;
    ShowStartPage();
}

EFI_STATUS LaunchShell()
{
    EFI_STATUS status = LaunchFirmwareVolumeFile(ShellFile);
    if (EFI_ERROR(status))
        status = LaunchFileOnDevices(ShellPath);
    return status;
}

constexpr bool HasRow(uint32_t code)
{
    constexpr uint32_t Rows[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 15, 16, 18, 19, 20, 21, 22, 23, 24};
    return std::ranges::find(Rows, code) != std::end(Rows);
}

uint32_t CodeOf(const PAGE_ITEM* item)
{
    if (!HasItem(item) || item->origin != ItemOrigin::LayoutRow || !item->payload)
        return ConfirmReturn;
    return static_cast<const MESSAGE_BUTTON_PAYLOAD*>(item->payload)->code;
}

void RunPlainAnswer(bool ok)
{
    MessageBoxAnswer = ok ? 0 : 1;
    EndDialogLoop();
    // The box hands the screen back itself once its loop is over.
}

EFI_STATUS RunOk(uint32_t code)
{
    switch (code) {
    case ConfirmSaveAndExitCode:
        SaveAndLeave(false);
        return EFI_SUCCESS;
    case ConfirmExitWithoutSavingCode:
        DiscardAndLeave();
        return EFI_SUCCESS;
    case ConfirmSaveValuesCode:
        SaveValues();
        return EFI_SUCCESS;
    case ConfirmLoadPreviousCode:
        LoadPreviousValues();
        return EFI_SUCCESS;
    case ConfirmLoadDefaultsCode:
        LoadOptimizedDefaults();
        return EFI_SUCCESS;
    case ConfirmSaveUserDefaultsCode:
        SaveAsUserDefaults();
        return EFI_SUCCESS;
    case ConfirmRestoreUserDefaultsCode:
        RestoreOwnDefaults();
        return EFI_SUCCESS;
    case ConfirmSaveAndResetCode:
        SaveAndLeave(true);
        return EFI_SUCCESS;
    case ConfirmResetWithoutSavingCode:
        ResetWithoutSaving();
        return EFI_SUCCESS;
    case ConfirmBootPriorityCode:
        Run(ExitPages.writeHeldBootOrder);
        ShowStartPage();
        return EFI_SUCCESS;
    case ConfirmExitToStartCode:
        ExitToStartPage();
        return EFI_SUCCESS;
    case ConfirmClearPasswordCode:
        Run(ExitPages.clearPassword);
        return EFI_SUCCESS;
    case ConfirmRetryPasswordCode:
        Run(ExitPages.reopenPasswordDialog);
        return EFI_SUCCESS;
    case ConfirmReturn:
    case ConfirmNoValidFile:
    case ConfirmUnused:
        Return();
        return EFI_SUCCESS;
    case ConfirmAnswer:
        RunPlainAnswer(true);
        return EFI_SUCCESS;
    case ConfirmBbsMenuCode:
        ShowStartPage();
        return EFI_SUCCESS;
    default:
        return LaunchShell();
    }
}

void RunCancel(uint32_t code)
{
    switch (code) {
    case ConfirmBootPriorityCode:
        ShowDialogPage(Page(ExitPages.bootPriorityPage), nullptr);
        return;
    case ConfirmClearPasswordCode:
        Run(ExitPages.reopenPasswordDialog);
        return;
    case ConfirmAnswer:
        RunPlainAnswer(false);
        Return();
        return;
    case ConfirmBbsMenuCode:
        ShowDialogPage(Page(ExitPages.bbsMenuPage), nullptr);
        return;
    default:
        // A code without a row of its own stands for the shell, whose Cancel goes to the start page.
        if (HasRow(code))
            Return();
        else
            ShowStartPage();
        return;
    }
}

// The actions run after the button's own event is over: a box that they show, such as the no-submit check's, builds
// the message box anew, and the button that was pressed must not go with it while its handler still runs.
class CConfirmCall final : public CDeferredCall {
public:
    void Run() override { RunConfirmCode(code, ok); }

    uint32_t code = 0;
    bool ok = false;
};
CConfirmCall* PendingConfirm;

bool Defer(uint32_t code, bool ok)
{
    // The plain answers end a modal loop at once, and a launched shell reports its status to the button.
    if (!HasRow(code) || code == ConfirmReturn || code == ConfirmNoValidFile || code == ConfirmAnswer ||
        code == ConfirmUnused)
        return false;
    if (!PendingConfirm) {
        void* block = AllocZeroedPool(sizeof(CConfirmCall));
        PendingConfirm = block ? ::new (block) CConfirmCall : nullptr;
    }
    if (!PendingConfirm || PendingConfirm->IsPending())
        return false;
    PendingConfirm->code = code;
    PendingConfirm->ok = ok;
    PendingConfirm->Post();
    return true;
}

// The boot priority page's order holds the disabled marker for the options that are off: it goes into the cached
// order, and "BootOrder" is written from there as the save writes it, with the real options in those places.
void WriteHeldBootOrder()
{
    if (!EditedPriorityOrder)
        return;
    if (EFI_ERROR(
            SetControlValue(BootOrderVariable, 0, static_cast<uint32_t>(EditedPrioritySize), EditedPriorityOrder)) ||
        EFI_ERROR(CommitBootOrder()))
        PrintDebugMessage("Setup: the boot order was not written\n");
    FreePoolAndNull(EditedPriorityOrder);
    EditedPrioritySize = 0;
}

void AskRow(ConfirmRow row, uint32_t code)
{
    AskToConfirm(RecordOf(ConfirmMessage(row)), code);
}

void OnPageConfirm(EFI_STRING_ID, EFI_STRING_ID, uint32_t code)
{
    // The widget events ask only before a boot that a changed reset value holds back.
    if (code == ConfirmSaveAndResetCode)
        AskRow(ConfirmRow::SaveAndReset, code);
}

void ShowChangeLog()
{
    ShowChangeLogPopup();
}

void LaunchFlash()
{
    Run(ExitPages.launchFlashUtility);
}

} // namespace

void ReportUnsavedChanges(EFI_STATUS status)
{
    PrintDebugMessage("Setup: the changes were not saved (%r); setup stays open\n", status);
    // A refusal has been told already, by the no-submit check's own box with the form's reason.
    if (status == EFI_ACCESS_DENIED)
        ReturnToPage(ReturnFocus::CurrentItem);
    else
        AskToConfirm({Str::ErrorTitle, Str::SaveFailed}, ConfirmReturn);
}

MESSAGE_BOX_RECORD RecordOf(const EXIT_CONFIRM_MESSAGE& row)
{
    return {row.title, row.message};
}

void AskToConfirm(const MESSAGE_BOX_RECORD& record, uint32_t code)
{
    // Without the box's page nothing is shown, and so no action can run.
    if (!MessageBoxPage)
        return;
    FitMessageBoxToText(record.message);
    FillMessageBoxPage(record, code);
    ShowDialogPage(MessageBoxPage, nullptr);
}

EFI_STATUS RunConfirmCode(uint32_t code, bool ok)
{
    // A box shown outside a modal loop has none to end; inside one, the loop ends with the answer.
    if (ok)
        return RunOk(code);
    RunCancel(code);
    return EFI_SUCCESS;
}

int RunConfirmAction(PAGE_ITEM* item)
{
    if (!HasItem(item))
        return 0;
    const uint32_t code = CodeOf(item);
    if (Defer(code, true))
        return 0;
    return static_cast<int>(RunConfirmCode(code, true));
}

int HandleMessageBoxCancel(PAGE_ITEM* item)
{
    if (!HasItem(item))
        return 0;
    const uint32_t code = CodeOf(item);
    if (!Defer(code, false))
        RunConfirmCode(code, false);
    return 0;
}

void ConfirmSaveAndExit()
{
    AskRow(ConfirmRow::SaveAndExit, ConfirmSaveAndExitCode);
}

void ConfirmExitWithoutSaving()
{
    AskRow(ConfirmRow::ExitWithoutSaving, ConfirmExitWithoutSavingCode);
}

void ConfirmResetWithoutSaving()
{
    AskRow(ConfirmRow::ResetWithoutSaving, ConfirmResetWithoutSavingCode);
}

void ConfirmSaveSetupValues()
{
    AskRow(ConfirmRow::SaveSetupValues, ConfirmSaveValuesCode);
}

void ConfirmLoadPreviousValues()
{
    AskRow(ConfirmRow::LoadPreviousValues, ConfirmLoadPreviousCode);
}

void ConfirmLoadOptimizedDefaults()
{
    AskRow(ConfirmRow::LoadOptimizedDefaults, ConfirmLoadDefaultsCode);
}

void ConfirmSaveUserDefaults()
{
    AskRow(ConfirmRow::SaveUserDefaults, ConfirmSaveUserDefaultsCode);
}

void ConfirmRestoreUserDefaults()
{
    AskRow(ConfirmRow::RestoreUserDefaults, ConfirmRestoreUserDefaultsCode);
}

const EXIT_ACTION_HANDLER ExitActionHandlers[11] = {
    {0x27, LaunchFlash},
    {1, ConfirmSaveAndExit},
    {2, ConfirmExitWithoutSaving},
    {9, ShowChangeLog},
    {10, ConfirmResetWithoutSaving},
    {3, ConfirmSaveSetupValues},
    {4, ConfirmLoadPreviousValues},
    {5, ConfirmLoadOptimizedDefaults},
    {6, ConfirmSaveUserDefaults},
    {7, ConfirmRestoreUserDefaults},
    {0xFF, nullptr},
};

bool RunExitAction(uint8_t id)
{
    for (const EXIT_ACTION_HANDLER& row : ExitActionHandlers) {
        if (row.id == 0xFF)
            break;
        if (row.id == id) {
            row.handler();
            return true;
        }
    }
    return false;
}

EFI_STATUS HandleBrowserActionRequest(uint64_t request)
{
    switch (request) {
    case EFI_BROWSER_ACTION_REQUEST_RESET:
        ConfirmResetWithoutSaving();
        break;
    case EFI_BROWSER_ACTION_REQUEST_SUBMIT:
        ConfirmSaveAndExit();
        break;
    case EFI_BROWSER_ACTION_REQUEST_EXIT:
        ConfirmExitWithoutSaving();
        break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT:
    case EFI_BROWSER_ACTION_REQUEST_FORM_APPLY:
        SavePageValues(CurrentPageIndex);
        break;
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT:
    case EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD:
        DiscardMark = true;
        DiscardPageValues(CurrentPageIndex);
        break;
    default:
        break;
    }
    ClearVisitedPages();
    return EFI_SUCCESS;
}

void InvalidateFrontPages()
{
    for (PAGE_NODE* page : {AdvancedFrameRoot, Page(ExitPages.simpleModePage), Page(ExitPages.fanControlPage),
                            Page(ExitPages.favoritesPage)}) {
        if (page)
            MarkPageForRefresh(page);
    }
}

void TakeSessionEntryState()
{
    if (EFI_ERROR(TakeEntryValues()))
        PrintDebugMessage("Setup: no copy of the values at entry; the change log shows no changes\n");
    if (VariableCount() > LanguageVariable)
        CopyLanguage(CurrentLanguageValue, CopyCachedVariable(LanguageVariable));
    uint16_t first = 0;
    std::memcpy(&first, LanguageAtEntry, sizeof(first));
    if (first == 0)
        std::memcpy(LanguageAtEntry, CurrentLanguageValue, sizeof(LanguageAtEntry));
}

void ResetFrontEndAtExit()
{
    Run(ExitPages.hideOutputWindow);
    if (std::memcmp(CurrentLanguageValue, LanguageAtEntry, sizeof(LanguageAtEntry)) == 0)
        return;
    std::memcpy(CurrentLanguageValue, LanguageAtEntry, sizeof(LanguageAtEntry));
    // The texts follow: the value is the language's code.
    const size_t length = std::min(sizeof(CurrentLanguageCode) - 1, sizeof(LanguageAtEntry));
    std::memcpy(CurrentLanguageCode, LanguageAtEntry, length);
    CurrentLanguageCode[length] = 0;
    RefreshShownPages();
}

void StartExitActions()
{
    ExitPages.startPage = [] { return StartPageRoot; };
    ExitPages.simpleModePage = [] { return SimpleModeRoot; };
    ExitPages.fanControlPage = [] { return FanPageRoot; };
    ExitPages.bootPriorityPage = [] { return BootPriorityRoot; };
    ExitPages.bbsMenuPage = [] { return BbsMenuRoot; };
    ExitPages.saveStartPageOrder = SaveStartPageOrder;
    ExitPages.saveSimpleBootOrder = SaveSimpleBootOrder;
    ExitPages.writeHeldBootOrder = WriteHeldBootOrder;
    ExitPages.rereadTuningSnapshot = RememberOcSettings;
    ExitPages.reloadSimpleMode = ReloadSimpleModePage;
    ExitPages.clearPassword = ClearPasswordFromDialog;
    ExitPages.reopenPasswordDialog = ReopenPasswordDialog;
    ExitPages.launchFlashUtility = LaunchFlashUtility;
    // The simple mode's tuning mode and boot order are written only while it is the page.
    ExitPages.saveSimpleModeState = [] {
        if (!SimpleModeRoot || CurrentPageRoot != SimpleModeRoot)
            return;
        SetSystemTuningMode(CurrentTuningMode);
        SaveSimpleBootOrder();
    };
    FrontEnd.RunExitAction = RunExitAction;
    FrontEnd.HandleBrowserActionRequest = HandleBrowserActionRequest;
    Pages.confirm = OnPageConfirm;
}
