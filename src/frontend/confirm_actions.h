// Confirmations: every question before the setup saves, discards, loads defaults or leaves is the message box with a
// title and message record and an action code in its buttons. OK runs the action, Cancel goes back to the page the
// box came from. The exit items of the setup forms, the hot keys and the form drivers' browser requests ask here.
#pragma once

#include "engine/exit_messages.h"
#include "frontend/dialogs/message_box.h"

// The front end's own records, beside the engine's confirmation table.
extern const MESSAGE_BOX_RECORD GeneralHelpMessage;
extern const MESSAGE_BOX_RECORD InvalidCurrentPasswordMessage;

// The language value when the advanced mode was entered; a save moves it on, a discard puts it back.
extern uint8_t LanguageAtEntry[20];

// What the pages that other parts of the front end build bring to the actions. An empty slot does nothing, and a
// missing page counts as not built.
struct ExitActionPages {
    PAGE_NODE* (*startPage)() = nullptr;
    PAGE_NODE* (*simpleModePage)() = nullptr;
    PAGE_NODE* (*fanControlPage)() = nullptr;
    PAGE_NODE* (*favoritesPage)() = nullptr;
    PAGE_NODE* (*bootPriorityPage)() = nullptr;
    PAGE_NODE* (*bbsMenuPage)() = nullptr;
    // Kept front-end values written with the setup variables: the start page's order, the favourites, and, while
    // the simple mode is the page, its tuning mode and boot order.
    EFI_STATUS (*saveStartPageOrder)() = nullptr;
    EFI_STATUS (*saveFavorites)() = nullptr;
    void (*saveSimpleModeState)() = nullptr;
    void (*saveSimpleBootOrder)() = nullptr;
    // After the defaults were loaded: the board's tuning snapshot again, and the simple mode's items from it.
    void (*rereadTuningSnapshot)() = nullptr;
    void (*reloadSimpleMode)() = nullptr;
    // The boot priority page's new order, written when its box is confirmed.
    void (*writeHeldBootOrder)() = nullptr;
    // The password dialog's two boxes: code 18 clears the password on OK; 18 Cancel and 19 OK open the dialog again.
    void (*clearPassword)() = nullptr;
    void (*reopenPasswordDialog)() = nullptr;
    // The update utility, for the exit item that opens it, and the output-window client's window.
    void (*launchFlashUtility)() = nullptr;
    void (*hideOutputWindow)() = nullptr;
};
extern ExitActionPages ExitPages;

// The message-box buttons' callbacks; the item's payload holds the action code.
int RunConfirmAction(PAGE_ITEM* item);
int HandleMessageBoxCancel(PAGE_ITEM* item);
// OK or Cancel of an action code, as the two buttons run it.
EFI_STATUS RunConfirmCode(uint32_t code, bool ok);

// Fills the message box with the record and the code and shows it; the answer comes later through its buttons.
void AskToConfirm(const MESSAGE_BOX_RECORD& record, uint32_t code);
MESSAGE_BOX_RECORD RecordOf(const EXIT_CONFIRM_MESSAGE& row);
// A save that a no-submit check refused (EFI_ACCESS_DENIED) or that failed keeps the session as it is, and says so.
void ReportUnsavedChanges(EFI_STATUS status);

// One row of the exit-item table each.
void ConfirmSaveAndExit();
void ConfirmExitWithoutSaving();
void ConfirmResetWithoutSaving();
void ConfirmSaveSetupValues();
void ConfirmLoadPreviousValues();
void ConfirmLoadOptimizedDefaults();
void ConfirmSaveUserDefaults();
void ConfirmRestoreUserDefaults();

struct EXIT_ACTION_HANDLER {
    uint64_t id;
    void (*handler)();
};
// Ends with the id 0xFF.
extern const EXIT_ACTION_HANDLER ExitActionHandlers[11];
// Runs the handler of the exit item; false when no row has the id.
bool RunExitAction(uint8_t id);

// The action request that a form driver's callback returned.
EFI_STATUS HandleBrowserActionRequest(uint64_t request);

// Marks the advanced frame, the simple-mode page, the fan-control page and the favourites page for a refresh.
void InvalidateFrontPages();

// The old side of the change log and the language at entry; run after each build of the setup model.
void TakeSessionEntryState();
// Undoes what the front end changed for the session when it is left without saving: the language comes back.
void ResetFrontEndAtExit();

// Connects the actions to the engine and the widget events; run when the graphical setup starts.
void StartExitActions();
