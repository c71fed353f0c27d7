// HII package notifications: queued when the database calls, applied by the page loops between two user actions.
#pragma once

#include "common/vector.h"
#include "engine/forms/setup_model.h"
#include "uefi/hii_database.h"

EFI_STATUS OnHiiPackageNotify(uint8_t packageType, const EFI_GUID* packageGuid, const EFI_HII_PACKAGE_HEADER* package,
                              EFI_HII_HANDLE handle, size_t notifyType);

// Notifications wait for this.
extern bool PackageNotificationsQueued;

// Normalises the queue and applies it, unless a config-access call is running.
EFI_STATUS ProcessPackageNotifyQueue();
void DropPackageNotifyQueue();
size_t QueuedPackageNotifications();

EFI_STATUS AddFormSet(EFI_HII_HANDLE handle, uint8_t* package);
EFI_STATUS RemoveFormSet(EFI_HII_HANDLE handle);
EFI_STATUS MergeFormSetPages(FORMSET_ENTRY& entry);
EFI_STATUS FinishFormSetUpdates();

// While a form set is parsed again: a page takes the slot of its removed namesake when it has as many controls.
// True when the page needs no slot of its own.
bool TakeRemovedPageSlot(SETUP_PAGE_RECORD& page, std::span<const uint32_t> offsets);

// The page on screen whose form set went away, for the front end to replace.
struct RemovedPage {
    EFI_HII_HANDLE handle;
    EFI_FORM_ID form;
    bool pending;
};
extern RemovedPage RemovedPageRecord;

// The number of live pages of form sets added to the setup, into "DynamicPageCount".
void CountDynamicPages();
