// The item callback of every bound widget: confirmations become engine value changes (variable cache, config-access
// callbacks, the real-time clock), links open their pages, layout items reach their builders' callbacks, and keys
// that no widget used go to the hot keys.
#pragma once

#include "frontend/page_tree.h"
#include "toolkit/widgets/popup_state.h"

// The page that dialogs return to, and the item focused there.
extern PAGE_NODE* CurrentPageRoot;
extern PAGE_ITEM* CurrentItem;
// The simple mode's page, once it is built.
extern PAGE_NODE* SimpleModeRoot;
// The form page open in the advanced frame.
extern PAGE_NODE* CurrentFormPage;
extern bool LanguageChanged;
extern bool AutoRefresh;

// What the pages built on this core supply; an empty slot does nothing.
struct FrontEndPages {
    // Opens the engine page of that index in the advanced frame.
    void (*selectFormPage)(uint16_t pageIndex) = nullptr;
    // Esc on a form page of the advanced frame.
    void (*leaveFormPage)() = nullptr;
    // The page timer on the advanced frame.
    void (*pageTimer)(PAGE_ITEM* item) = nullptr;
    // A key that no widget used; the application's last key data tells which.
    void (*hotKey)() = nullptr;
    // Asks a question before an exit action: title and text string ids and the action code.
    void (*confirm)(EFI_STRING_ID title, EFI_STRING_ID text, uint32_t action) = nullptr;
};
extern FrontEndPages Pages;

void HandleWidgetEvent(uint64_t userData, uint32_t* event, void* data);

// The class code of the item that a widget's user data names, 0 for none: what the editors ask of the front end.
uint32_t ItemClassOf(uint64_t userData);
// 1 when the control stood for a list entry or an action that keeps the page, else 0.
int RunSpecialControl(SETUP_CONTROL_RECORD* control, PAGE_ITEM* item);

// The six fields of the date and time popup, Year to Second.
constexpr bool IsDateTimeField(ItemClass classCode)
{
    return classCode >= ItemClass::Year && classCode <= ItemClass::Second;
}
// The popup's limits: a year of 1998-2097, a month of 1-12 that lowers the day to fit; a year change lowers it too.
void ApplyDateField(EFI_TIME& time, ItemClass field, uint16_t value);
