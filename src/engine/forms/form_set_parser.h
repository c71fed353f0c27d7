// The form-set parser: builds the setup model from the static setup data and the forms packages of the HII
// database. A form set that the static data describes and that is installed unchanged is taken from there; every
// other one is parsed from its IFR.
#pragma once

#include "engine/forms/setup_model.h"

constexpr EFI_GUID DynamicPageCountGuid = "B63BF800-F267-4F55-9217-E97FB3B69846"_guid;
constexpr EFI_GUID DriverHealthFormSetGuid = "F22FC20C-8CF4-45EB-8E06-AD4E50B95DD3"_guid;
constexpr EFI_GUID UserCredentialFormSetGuid = "337F4407-5AEE-4B83-B2A7-4EADCA3088CD"_guid;

// The number of form sets parsed from IFR, also kept in "DynamicPageCount".
extern uint64_t DynamicPageCount;

// The handles that SendForm was given; when there are any, only they are taken into the model.
extern Vector<EFI_HII_HANDLE> SendFormHandles;
// The form set that SendForm named; zero when it named none.
extern EFI_GUID SendFormFormSet;

EFI_STATUS BuildSetupModel();
// Frees the model and makes the static tables current again. Always succeeds.
EFI_STATUS FreeSetupModel();

// A new copy of the package list's forms package, registered for reading; null when it has none that starts with a
// form set. `exportSize` gets the size of the exported package list.
uint8_t* GetFormsPackage(EFI_HII_HANDLE handle, uint64_t* exportSize = nullptr);
void FreeFormsPackage(uint8_t*& package);

void ReadFormSetClass(FORMSET_ENTRY& entry);

// Parses one form set into the builder tables. EFI_ABORTED for a form set of another class, which is skipped.
EFI_STATUS ParseFormSet(FORMSET_ENTRY& entry);

// Makes the builder tables current (SetupData), and points the REF controls at their destinations.
EFI_STATUS MergeModelTables();

EFI_STATUS FindPageByFormSetGuidAndForm(const EFI_GUID& guid, EFI_FORM_ID form, size_t* pageIndex);

// Writes "DynamicPageCount" and reloads its cached copy.
void StoreDynamicPageCount();

// 31 for a check box that asks to be shown as a switch, else 10.
ControlType GetCheckboxControlType(const SETUP_CONTROL_RECORD& control);

// While set, a form set being parsed again takes the slots of its removed pages and controls.
extern bool ReparsingFormSet;
