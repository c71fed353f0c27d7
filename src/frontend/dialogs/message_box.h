// The message box: a title, a message and OK and Cancel (or Yes and No, or OK alone) over the page below. Its two
// buttons carry a confirmation code that says what they do; the plain box of ShowMessageBox uses code 22, which
// only answers.
#pragma once

#include "frontend/page_tree.h"

// The title and message of a box.
struct MESSAGE_BOX_RECORD {
    EFI_STRING_ID title;
    EFI_STRING_ID message;
};

enum MessageBoxType : uint32_t {
    MessageBoxOk = 1,
    MessageBoxOkCancel = 2,
    MessageBoxYesNo = 3,
};

// What the two buttons of a box do: the code that the box was filled with. A code without a name launches the shell
// on OK.
enum CONFIRM_ACTION_CODE : uint32_t {
    ConfirmSaveAndExitCode = 1,
    ConfirmExitWithoutSavingCode = 2,
    ConfirmSaveValuesCode = 3,
    ConfirmLoadPreviousCode = 4,
    ConfirmLoadDefaultsCode = 5,
    ConfirmSaveUserDefaultsCode = 6,
    ConfirmRestoreUserDefaultsCode = 7,
    ConfirmSaveAndResetCode = 9,
    ConfirmResetWithoutSavingCode = 10,
    ConfirmBootPriorityCode = 15,
    ConfirmExitToStartCode = 16,
    ConfirmClearPasswordCode = 18,
    ConfirmRetryPasswordCode = 19,
    ConfirmReturn = 20,
    ConfirmNoValidFile = 21,
    ConfirmAnswer = 22, // the plain box of ShowMessageBox: the buttons only answer
    ConfirmUnused = 23,
    ConfirmBbsMenuCode = 24,
};

// The payload of the box's button items: the layout payload, then the confirmation code.
struct MESSAGE_BUTTON_PAYLOAD {
    LAYOUT_ITEM_PAYLOAD layout;
    uint32_t code;
};

// Own ids of the message-box page.
enum : uint32_t {
    MessageBoxRootId = 62,
    MessageBoxPanelId = 63,
    MessageBoxBarId = 64,
    MessageBoxTitleId = 65,
    MessageBoxTextId = 66,
    MessageBoxOkId = 67,
    MessageBoxCancelId = 68,
};

constexpr uint32_t MessageBoxOkLookup = 4101;
constexpr int32_t MessageBoxOkX = 520;
constexpr int32_t MessageBoxLoneOkX = 480;

// 0 OK or Yes, 1 Cancel or No, and 1 when the box ended any other way.
extern uint32_t MessageBoxAnswer;
extern PAGE_NODE* MessageBoxPage;

// The message shown by a popup list that has nothing to offer.
extern const MESSAGE_BOX_RECORD NoValidFileMessage;

EFI_STATUS BuildMessageBoxPage();
void FreeMessageBoxPage();
// The x of the OK button in the page's style table, in design units.
int32_t MessageBoxOkStyleX();

// Sets the texts and the code of both buttons; only on a page whose root is a dialog frame. Nothing is shown.
void FillMessageBoxPage(const MESSAGE_BOX_RECORD& record, uint32_t code);
// Makes the box tall enough for the message's lines, while the box is not on screen.
void FitMessageBoxToText(EFI_STRING_ID message);
uint32_t ShowMessageBox(const MESSAGE_BOX_RECORD& record, uint32_t type);

EFI_STATUS ShowMessageBoxByIdAndText(EFI_STRING_ID title, const char16_t* message, uint32_t type, uint8_t* answer);
EFI_STATUS ShowMessageBoxByIds(EFI_STRING_ID title, EFI_STRING_ID message, uint32_t type, uint8_t* answer);
EFI_STATUS ShowMessageBoxByTexts(const char16_t* title, const char16_t* message, uint32_t type, uint8_t* answer);
