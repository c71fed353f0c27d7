// The calls that the forms layer makes into the graphical front end, which fills this table when it starts. A call
// whose slot is empty does nothing: there is no front end to tell.
#pragma once

#include "engine/setup_records.h"

struct FormsFrontEnd {
    // The form pages of the advanced frame follow the new page and control records.
    void (*RefreshDynamicFormItems)() = nullptr;
    // Marks the front end's page object of an engine page for deletion, when it shows that form.
    void (*DropFormPage)(uint16_t pageIndex, EFI_HII_HANDLE handle, EFI_FORM_ID form) = nullptr;
    void (*BuildFormPageNodes)(size_t first, size_t end) = nullptr;
    void (*SelectFormPage)(size_t pageIndex) = nullptr;
    EFI_STATUS (*HandleBrowserActionRequest)(uint64_t request) = nullptr;
    // The row of the exit-action table whose id is `id`; false when no row has it.
    bool (*RunExitAction)(uint8_t id) = nullptr;
    // The drive-password services of the password dialog: check a drive's password (with `unlock` also unlock the
    // drive with it), set it, and read the drive's security state again.
    EFI_STATUS(*VerifyHddPasswordFromDialog)
    (const SETUP_CONTROL_RECORD& control, const char16_t* text, bool unlock) = nullptr;
    EFI_STATUS (*SetHddPasswordFromDialog)(const SETUP_CONTROL_RECORD& control, const char16_t* text) = nullptr;
    void (*RefreshHddSecurityItems)() = nullptr;
};

extern FormsFrontEnd FrontEnd;
