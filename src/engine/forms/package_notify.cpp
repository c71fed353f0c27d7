#include "engine/forms/package_notify.h"

#include "common/debug.h"
#include "common/scope.h"
#include "engine/forms/callback_context.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/front_end_calls.h"
#include "engine/forms/model_builder.h"
#include "engine/forms/refresh_events.h"
#include "engine/forms/variable_commit.h"

bool PackageNotificationsQueued;
RemovedPage RemovedPageRecord;

namespace {

struct PACKAGE_NOTIFY_ENTRY {
    EFI_HII_HANDLE handle;
    size_t type;
};

// Oldest first.
Vector<PACKAGE_NOTIFY_ENTRY> Queue;

// The removal applied last, whose form set may come back as an update.
struct {
    bool marked = false;
    EFI_HII_HANDLE handle = nullptr;
} Reparse;

bool IsKnown(EFI_HII_HANDLE handle)
{
    return handle && Model.FindEntry(handle) != nullptr;
}

// Drops the entries that match, but the one at `keep`; returns where that one is then.
template <typename Predicate>
size_t DropWhere(size_t keep, Predicate predicate)
{
    for (size_t i = Queue.size(); i > 0; --i) {
        if (i - 1 != keep && predicate(Queue[i - 1])) {
            Queue.RemoveAt(i - 1);
            keep -= i - 1 < keep ? 1 : 0;
        }
    }
    return keep;
}

bool HasOlder(size_t index, EFI_HII_HANDLE handle, size_t type)
{
    for (size_t i = 0; i < index; ++i) {
        if (Queue[i].handle == handle && Queue[i].type == type)
            return true;
    }
    return false;
}

// Leaves one entry of each kind per package list, and of a list that came and went, nothing.
void Normalise()
{
    for (size_t i = Queue.size(); i > 0; --i) {
        if (i - 1 < Queue.size() && Queue[i - 1].type != EFI_HII_DATABASE_NOTIFY_NEW_PACK) {
            const auto entry = Queue[i - 1];
            i = DropWhere(i - 1,
                          [&](const auto& other) { return other.handle == entry.handle && other.type == entry.type; }) +
                1;
        }
    }
    for (size_t i = Queue.size(); i > 0;) {
        const size_t at = --i;
        const auto entry = Queue[at];
        const bool announced = HasOlder(at, entry.handle, EFI_HII_DATABASE_NOTIFY_NEW_PACK);
        if (entry.type == EFI_HII_DATABASE_NOTIFY_REMOVE_PACK) {
            if (announced) {
                Queue.RemoveIf([&](const auto& other) { return other.handle == entry.handle; });
                i = Queue.size();
            } else if (!IsKnown(entry.handle)) {
                Queue.RemoveAt(at);
            } else {
                i = DropWhere(at, [&](const auto& other) { return other.handle == entry.handle; });
            }
        } else if (entry.type == EFI_HII_DATABASE_NOTIFY_ADD_PACK) {
            // A new package list is read whole when it is added, and an unknown one is not ours to update.
            if (announced || !IsKnown(entry.handle)) {
                Queue.RemoveAt(at);
                continue;
            }
            // A removal before an add of the same package list is an update: both stay.
            for (size_t older = at; older > 0; --older) {
                if (Queue[older - 1].handle == entry.handle &&
                    Queue[older - 1].type == EFI_HII_DATABASE_NOTIFY_REMOVE_PACK) {
                    i = older - 1;
                    break;
                }
            }
        }
    }
}

void FinishPendingRemoval()
{
    if (Reparse.marked)
        FinishFormSetUpdates();
}

// The form set of a known package list takes its new forms.
void UpdateFormSet(EFI_HII_HANDLE handle)
{
    uint64_t exportSize = 0;
    uint8_t* package = GetFormsPackage(handle, &exportSize);
    FORMSET_ENTRY* entry = Model.FindEntry(handle);
    if (!package) {
        Reparse.marked = false;
        FinishFormSetUpdates();
        return;
    }
    if (!entry) {
        AddFormSet(handle, package);
        return;
    }
    FreeFormsPackage(entry->package);
    entry->package = package;
    entry->exportSize = exportSize;
    entry->pagesBuilt = 0;
    ReadFormSetClass(*entry);
    const size_t oldCount = Model.variables.size();
    {
        const ScopedValue reparsing{ReparsingFormSet, Reparse.marked};
        MergeFormSetPages(*entry);
    }
    GrowVariableCache(handle, static_cast<uint32_t>(oldCount));
    CountDynamicPages();
    Reparse.marked = false;
    FinishFormSetUpdates();
}

void Apply(const PACKAGE_NOTIFY_ENTRY& entry)
{
    switch (entry.type) {
    case EFI_HII_DATABASE_NOTIFY_NEW_PACK:
        FinishPendingRemoval();
        AddFormSet(entry.handle, nullptr);
        break;
    case EFI_HII_DATABASE_NOTIFY_REMOVE_PACK:
        FinishPendingRemoval();
        RemoveFormSet(entry.handle);
        Reparse = {true, entry.handle};
        break;
    default:
        UpdateFormSet(entry.handle);
        break;
    }
}

} // namespace

EFI_STATUS OnHiiPackageNotify(uint8_t, const EFI_GUID*, const EFI_HII_PACKAGE_HEADER*, EFI_HII_HANDLE handle,
                              size_t notifyType)
{
    if (!Queue.Append({handle, notifyType}))
        return EFI_OUT_OF_RESOURCES;
    PackageNotificationsQueued = true;
    return EFI_SUCCESS;
}

EFI_STATUS ProcessPackageNotifyQueue()
{
    if (Queue.empty() || ConfigInCallback)
        return EFI_SUCCESS;
    Normalise();
    while (!Queue.empty()) {
        const PACKAGE_NOTIFY_ENTRY entry = Queue[0];
        Queue.RemoveAt(0);
        Apply(entry);
    }
    FinishFormSetUpdates();
    PackageNotificationsQueued = false;
    return EFI_SUCCESS;
}

void DropPackageNotifyQueue()
{
    Queue.Reset();
    PackageNotificationsQueued = false;
    Reparse = {};
}

size_t QueuedPackageNotifications()
{
    return Queue.size();
}

void CountDynamicPages()
{
    DynamicPageCount = static_cast<uint64_t>(std::ranges::count_if(
        Model.pages, [](const SETUP_PAGE_RECORD* page) { return IsLivePage(page) && (page->flags & PageDynamic); }));
    StoreDynamicPageCount();
}

EFI_STATUS AddFormSet(EFI_HII_HANDLE handle, uint8_t* package)
{
    if (Model.formSets.empty()) {
        FreeFormsPackage(package);
        return EFI_SUCCESS;
    }
    uint64_t exportSize = 0;
    if (!package && !(package = GetFormsPackage(handle, &exportSize)))
        return EFI_SUCCESS;
    FORMSET_ENTRY added{};
    added.package = package;
    added.handle = handle;
    added.exportSize = exportSize ? exportSize : 1;
    ReadFormSetClass(added);
    if (!Model.handles.Append(handle) || !Model.formSets.Append(added)) {
        FreeFormsPackage(package);
        return EFI_OUT_OF_RESOURCES;
    }
    const size_t oldCount = Model.variables.size();
    const EFI_STATUS status = MergeFormSetPages(Model.formSets.back());
    GrowVariableCache(handle, static_cast<uint32_t>(oldCount));
    CountDynamicPages();
    return status;
}

EFI_STATUS RemoveFormSet(EFI_HII_HANDLE handle)
{
    if (Model.formSets.empty())
        return EFI_SUCCESS;
    for (size_t i = 0; i < Model.pages.size(); ++i) {
        SETUP_PAGE_RECORD* page = Model.pages[i];
        if (page->handle != handle)
            continue;
        for (uint32_t c = 0; c < page->controlCount; ++c) {
            auto& control = ModelControlAt(page->controlOffsets[c]);
            if (control.handle != handle)
                continue;
            if (control.flags & ControlInRefreshGroup)
                CloseRefreshEventOf(control);
            // The slot is free; its ops go with the package.
            control.handle = nullptr;
            control.questionOp = nullptr;
            control.conditionOp = nullptr;
        }
        if (FrontEnd.DropFormPage)
            FrontEnd.DropFormPage(static_cast<uint16_t>(i), handle, page->formId);
        if (i == CurrentPageIndex)
            RemovedPageRecord = {handle, page->formId, true};
        page->handle = RemovedFormSetHandle();
    }
    // Links of the root page to the form set's pages lead nowhere now.
    if (SETUP_PAGE_RECORD* root = ModelPage(0)) {
        for (uint32_t c = 0; c < root->controlCount; ++c) {
            auto& link = ModelControlAt(root->controlOffsets[c]);
            if (link.handle == handle && !link.questionOp)
                link.handle = nullptr;
        }
    }
    CountDynamicPages();
    if (FORMSET_ENTRY* entry = Model.FindEntry(handle)) {
        entry->formSetClass = 0;
        entry->subclass = 0;
        entry->exportSize = 0;
        entry->pagesBuilt = 0;
        FreeFormsPackage(entry->package);
    }
    return EFI_SUCCESS;
}

EFI_STATUS MergeFormSetPages(FORMSET_ENTRY& entry)
{
    const EFI_STATUS status = ParseFormSet(entry);
    const EFI_STATUS merged = MergeModelTables();
    if (FrontEnd.RefreshDynamicFormItems)
        FrontEnd.RefreshDynamicFormItems();
    PrintDebugMessage("Setup: form set %g parsed again: %r\n", entry.FormSetGuid(), status);
    return EFI_ERROR(merged) ? merged : status;
}

EFI_STATUS FinishFormSetUpdates()
{
    if (Model.pages.empty() || Model.formSets.empty())
        return EFI_UNSUPPORTED;
    if (Reparse.marked && Reparse.handle)
        GrowVariableCache(Reparse.handle, static_cast<uint32_t>(Model.variables.size()));
    Reparse = {};
    for (auto* page : Model.pages) {
        if (page->handle == RemovedFormSetHandle())
            page->handle = nullptr;
    }
    return EFI_SUCCESS;
}

bool TakeRemovedPageSlot(SETUP_PAGE_RECORD& page, std::span<const uint32_t> offsets)
{
    for (size_t i = 1; i < Model.pages.size(); ++i) {
        SETUP_PAGE_RECORD* slot = Model.pages[i];
        if (slot->handle != RemovedFormSetHandle() || slot->formId != page.formId)
            continue;
        if (slot->controlCount != offsets.size())
            return false;
        const auto slotId = static_cast<uint16_t>(i);
        *slot = page;
        slot->pageId = slotId;
        slot->controlCount = static_cast<uint32_t>(offsets.size());
        std::ranges::copy(offsets, slot->controlOffsets);
        page.pageId = slotId;
        return true;
    }
    // A form that first appears in an update is not added.
    page.pageId = NoPage;
    return true;
}
