// The setup model as the rest of the engine reads it: pages, their controls, variables and form sets.
//
// The tables in SetupData are the current ones: the static data's until the form-set parser builds the model, its
// merged tables afterwards, and the static data's again once the model is freed.
#pragma once

#include "common/text.h"
#include "engine/setup_data.h"

#include <utility>

struct FORMSET_ENTRY {
    uint8_t* package; // our copy of the forms package: its header, then the ops, the form-set op first
    EFI_HII_HANDLE handle;
    uint16_t formSetClass;
    uint8_t reserved18[6];
    uint64_t exportSize; // nonzero when the entry owns the copy
    uint8_t pagesBuilt;
    uint8_t reserved33;
    uint16_t subclass;
    uint8_t reserved36[12];

    size_t PackageLength() const;
    ByteSpan Package() const { return {package, PackageLength()}; }
    const EFI_IFR_OP_HEADER* FormSetOp() const;
    EFI_GUID FormSetGuid() const;
};
static_assert(sizeof(FORMSET_ENTRY) == 48);

// The engine's own form set: the root form, the start form, the tabs; the front end's layout items carry it.
inline constexpr EFI_GUID ENGINE_FORMSET_GUID = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
// The form set whose first form is left out of the page list when no page was asked for at entry.
inline constexpr EFI_GUID EXCLUDED_FORMSET_GUID = "80E1202E-2697-4264-9CC9-80762C3E5863"_guid;

// The variable id of a question that stores no value (an action, a link).
constexpr uint32_t NoVariable = 0xFFFFFFFF;

// What the form-set parser holds between a build and the next free.
struct SetupModel {
    Vector<EFI_HII_HANDLE> handles; // one per entry but the root one
    Vector<FORMSET_ENTRY> formSets; // the root entry is the last one at build time
    size_t rootIndex = 0;
    Bytes controls; // the merged control table
    Vector<SETUP_PAGE_RECORD*> pages;
    Vector<SETUP_VARIABLE_RECORD*> variables;
    Vector<FORMSET_LIST_RECORD*> formSetList;
    uint8_t* linkOps = nullptr; // REF ops of the special-page links
    size_t linkOpCount = 0;
    Vector<uint8_t*> clones; // blocks of CloneControlOps
    // Blocks that the builder replaced while the tables in SetupData still read them; freed once these are merged.
    Vector<void*> retired;
    EFI_HANDLE notifications[3]{};
    bool built = false;

    // The static tables, put back when the model is freed.
    struct {
        Vector<SETUP_PAGE_RECORD*> pages;
        uint8_t* controlTable = nullptr;
        Vector<SETUP_VARIABLE_RECORD*> variables;
        Vector<FORMSET_LIST_RECORD*> formSets;
        bool saved = false;
    } statics;

    // The entry of a package list; the root entry only when asked for.
    FORMSET_ENTRY* FindEntry(EFI_HII_HANDLE handle, bool withRoot = false);
    // Where a page parsed as planned id `planned` really lies.
    Vector<std::pair<uint16_t, uint16_t>> pageRemap;
};

extern SetupModel Model;

// The page the front end shows, and the page under which form sets added at run time hang.
extern uint32_t CurrentPageIndex;
extern uint16_t DynamicParentPageId;

EFI_STATUS GetPageRecord(size_t pageIndex, SETUP_PAGE_RECORD** record);
bool IsPageInactive(size_t pageIndex);
EFI_STATUS GetPageControl(size_t pageIndex, size_t controlIndex, SETUP_CONTROL_RECORD** control);
EFI_STATUS GetPageControlCount(size_t pageIndex, uint32_t* count);

// The page's controls in display order, for a page that is live.
template <typename Visitor>
void ForEachPageControl(const SETUP_PAGE_RECORD& page, Visitor visit)
{
    for (uint32_t i = 0; i < page.controlCount; ++i) {
        if (!visit(SetupData.ControlAt(page.controlOffsets[i])))
            return;
    }
}

// A page with a live form set: neither empty nor removed.
inline bool IsLivePage(const SETUP_PAGE_RECORD* page)
{
    return page && page->handle && page->handle != RemovedFormSetHandle();
}

// Null when the id is not below the count.
SETUP_VARIABLE_RECORD* VariableRecord(size_t variableId);

// Copies the control's conditions and question op into a block with room behind the question op for `extraEntries`
// one-of options, and points the record at the copy. Null when out of memory; the record is then unchanged.
EFI_IFR_OP_HEADER* CloneControlOps(size_t extraEntries, SETUP_CONTROL_RECORD& control);

// The warning box of a model that outgrew what it supports; on the console when the box cannot be shown.
EFI_STATUS ShowUnrecoverableError(WideView text);
