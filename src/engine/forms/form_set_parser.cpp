#include "engine/forms/form_set_parser.h"

#include "common/byte_reader.h"
#include "common/debug.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/forms/conditions.h"
#include "engine/forms/hii_access.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/model_builder.h"
#include "engine/forms/package_notify.h"
#include "engine/forms/refresh_events.h"
#include "engine/forms/setup_model.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "generated/string_ids.h"

uint64_t DynamicPageCount;
Vector<EFI_HII_HANDLE> SendFormHandles;
EFI_GUID SendFormFormSet;
size_t RootLinkCount;
bool ReparsingFormSet;

namespace {

constexpr size_t RefOpLength = 15;
constexpr size_t RootPackageHeadLength = 27;
constexpr size_t RootFormSetOpLength = RootPackageHeadLength - sizeof(EFI_HII_PACKAGE_HEADER);
constexpr size_t SpecialPageLinkRoom = 9;
constexpr EFI_FORM_ID SpecialPageForms[] = {0x2713, 0x2714, 0x2719, 0x271A, 0x271D, 0x271F, 0x2721, 0x2722};
constexpr size_t LinksBeforeBlankLine = 7;
constexpr size_t VariableWarningCount = 299;

void FreePage(SETUP_PAGE_RECORD* page)
{
    FreePoolBuffer(page);
}

void FreeRetiredBlocks()
{
    for (void* block : Model.retired)
        FreePoolBuffer(block);
    Model.retired.Reset();
}

SETUP_PAGE_RECORD* MakePage(const SETUP_PAGE_RECORD& header, std::span<const uint32_t> offsets)
{
    const size_t size = sizeof(SETUP_PAGE_RECORD) + offsets.size_bytes();
    auto* page = static_cast<SETUP_PAGE_RECORD*>(AllocZeroedPool(size));
    if (!page)
        return nullptr;
    *page = header;
    page->controlCount = static_cast<uint32_t>(offsets.size());
    std::ranges::copy(offsets, page->controlOffsets);
    return page;
}

// A copy of a static control whose offsets become pointers into the package of its live form set.
Bytes CopyStaticControl(const SETUP_CONTROL_RECORD& control, const FORMSET_ENTRY* entry)
{
    Bytes copy;
    if (!copy.AppendRange({reinterpret_cast<const uint8_t*>(&control), control.Size()}))
        return {};
    auto& record = *reinterpret_cast<SETUP_CONTROL_RECORD*>(copy.data());
    const auto questionOffset = reinterpret_cast<uintptr_t>(control.questionOp);
    const auto conditionOffset = static_cast<int64_t>(reinterpret_cast<uintptr_t>(control.conditionOp));
    record.questionOp = nullptr;
    record.conditionOp = nullptr;
    if (!entry || !entry->package) {
        record.handle = nullptr;
        return copy;
    }
    record.handle = entry->handle;
    const size_t length = entry->PackageLength();
    if (questionOffset != 0 && questionOffset < length)
        record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(entry->package + questionOffset);
    const auto base = static_cast<int64_t>(questionOffset != 0 ? questionOffset : 0);
    const int64_t condition = base + conditionOffset;
    if (conditionOffset != 0 && condition > 0 && static_cast<uint64_t>(condition) < length)
        record.conditionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(entry->package + condition);
    return copy;
}

// The entry with the form set and class of a static page that holds the form; the root index when none does.
size_t FindFormSetIndex(const FORMSET_LIST_RECORD& record, EFI_FORM_ID form)
{
    const size_t root = Model.formSets.size() - 1;
    for (size_t i = 0; i < root; ++i) {
        const FORMSET_ENTRY& entry = Model.formSets[i];
        if (entry.PackageLength() <= sizeof(EFI_HII_PACKAGE_HEADER) || entry.FormSetGuid() != record.guid ||
            entry.formSetClass != record.formSetClass || entry.subclass != record.subclass)
            continue;
        bool holds = false;
        IfrCursor cursor{entry.Package().subspan(sizeof(EFI_HII_PACKAGE_HEADER))};
        for (const IfrOp* op; !holds && (op = cursor.Op()) != nullptr; cursor.Next())
            holds = (op->OpCode == EFI_IFR_FORM_OP || op->OpCode == EFI_IFR_FORM_MAP_OP) &&
                    OpField<EFI_FORM_ID>(op, IfrOffset::FormId) == form;
        if (holds)
            return i;
    }
    return root;
}

const FORMSET_LIST_RECORD* StaticFormSetOf(const SETUP_PAGE_RECORD& page)
{
    const auto& list = Model.statics.formSets;
    return page.formSetIndex < list.size() ? list[page.formSetIndex] : nullptr;
}

// A static form set whose driver changed its forms: its recorded package length differs from the live one.
bool FormSetChanged(const FORMSET_ENTRY& entry)
{
    const auto& list = Model.statics.formSets;
    for (size_t k = 1; k < list.size() && k - 1 < SetupData.packageLengths.size(); ++k) {
        if (list[k]->guid == entry.FormSetGuid() && list[k]->formSetClass == entry.formSetClass &&
            list[k]->subclass == entry.subclass && SetupData.packageLengths[k - 1].length != entry.PackageLength())
            return true;
    }
    return false;
}

// Every package list in the HII database, whatever packages it holds.
EFI_STATUS ListAllPackageLists(Vector<EFI_HII_HANDLE>& all)
{
    size_t size = 0;
    if (Hii.database->ListPackageLists(Hii.database, EFI_HII_PACKAGE_TYPE_ALL, nullptr, &size, nullptr) !=
        EFI_BUFFER_TOO_SMALL)
        return EFI_NOT_FOUND;
    if (!all.Resize(size / sizeof(EFI_HII_HANDLE)))
        return EFI_OUT_OF_RESOURCES;
    size = all.size() * sizeof(EFI_HII_HANDLE);
    if (const EFI_STATUS status =
            Hii.database->ListPackageLists(Hii.database, EFI_HII_PACKAGE_TYPE_ALL, nullptr, &size, all.data());
        EFI_ERROR(status))
        return status;
    all.Truncate(size / sizeof(EFI_HII_HANDLE));
    return EFI_SUCCESS;
}

EFI_STATUS CollectPackageLists()
{
    if (const EFI_STATUS status = LocateHiiProtocols(); EFI_ERROR(status))
        return status;
    Vector<EFI_HII_HANDLE> all;
    if (!SendFormHandles.empty()) {
        if (!all.Assign(SendFormHandles))
            return EFI_OUT_OF_RESOURCES;
    } else if (const EFI_STATUS status = ListAllPackageLists(all); EFI_ERROR(status)) {
        return status;
    }
    for (EFI_HII_HANDLE handle : all) {
        FORMSET_ENTRY entry{};
        entry.package = GetFormsPackage(handle, &entry.exportSize);
        if (!entry.package)
            continue;
        entry.handle = handle;
        ReadFormSetClass(entry);
        if (!Model.handles.Append(handle) || !Model.formSets.Append(entry)) {
            FreeFormsPackage(entry.package);
            return EFI_OUT_OF_RESOURCES;
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS RegisterNotifications()
{
    constexpr size_t types[] = {EFI_HII_DATABASE_NOTIFY_NEW_PACK, EFI_HII_DATABASE_NOTIFY_REMOVE_PACK,
                                EFI_HII_DATABASE_NOTIFY_ADD_PACK};
    if (const EFI_STATUS status = LocateHiiProtocols(); EFI_ERROR(status))
        return status;
    for (size_t i = 0; i < std::size(types); ++i) {
        const EFI_STATUS status = Hii.database->RegisterPackageNotify(
            Hii.database, EFI_HII_PACKAGE_FORMS, nullptr, OnHiiPackageNotify, types[i], &Model.notifications[i]);
        if (EFI_ERROR(status))
            return status;
    }
    return EFI_SUCCESS;
}

// The synthetic root form set: a form-set op with the root GUID, then one REF op per static page.
EFI_STATUS AddRootEntry()
{
    const size_t size = RootPackageHeadLength + RefOpLength * SetupData.pages.size();
    FORMSET_ENTRY root{};
    root.package = static_cast<uint8_t*>(AllocZeroedPool(size));
    Model.linkOps = static_cast<uint8_t*>(AllocZeroedPool(RefOpLength * SpecialPageLinkRoom));
    if (!root.package || !Model.linkOps || !RegisterIfrRegion({root.package, size}) ||
        !RegisterIfrRegion({Model.linkOps, RefOpLength * SpecialPageLinkRoom})) {
        FreePoolBuffer(root.package);
        return EFI_OUT_OF_RESOURCES;
    }
    const EFI_HII_PACKAGE_HEADER header{static_cast<uint32_t>(size), EFI_HII_PACKAGE_FORMS};
    std::memcpy(root.package, &header, sizeof(header));
    root.package[4] = EFI_IFR_FORM_SET_OP;
    root.package[5] = RootFormSetOpLength;
    std::memcpy(root.package + 6, &SetupData.rootFormSetGuid, sizeof(EFI_GUID));
    root.handle = Model.formSets.empty() ? nullptr : Model.formSets[0].handle;
    root.exportSize = size;
    Model.rootIndex = Model.formSets.size();
    return Model.formSets.Append(root) ? EFI_SUCCESS : (FreePoolBuffer(root.package), EFI_OUT_OF_RESOURCES);
}

IfrOp* WriteRefOp(uint8_t* at, EFI_STRING_ID prompt, EFI_STRING_ID help)
{
    at[0] = EFI_IFR_REF_OP;
    at[1] = RefOpLength;
    auto* op = reinterpret_cast<IfrOp*>(at);
    SetOpField<EFI_STRING_ID>(op, IfrOffset::Prompt, prompt);
    SetOpField<EFI_STRING_ID>(op, IfrOffset::Help, help);
    return op;
}

struct RootLink {
    size_t refOffset; // in the root package
    const FORMSET_ENTRY* entry;
};

// The root page's links to the top-level static pages whose form sets are installed.
EFI_STATUS WriteRootLinks(Vector<RootLink>& links)
{
    FORMSET_ENTRY& root = Model.formSets.back();
    size_t next = RootPackageHeadLength;
    for (size_t j = 1; j < SetupData.pages.size(); ++j) {
        const auto& page = *SetupData.pages[j];
        const auto* record = StaticFormSetOf(page);
        if (page.parentPageId != 0 || !record)
            continue;
        ++RootLinkCount;
        const size_t found = FindFormSetIndex(*record, page.formId);
        const FORMSET_ENTRY& entry = Model.formSets[found];
        if (found == Model.formSets.size() - 1 || !entry.package)
            continue;
        const IfrOp* formSet = entry.FormSetOp();
        WriteRefOp(root.package + next, OpField<EFI_STRING_ID>(formSet, IfrOffset::FormSetTitle),
                   OpField<EFI_STRING_ID>(formSet, IfrOffset::FormSetHelp));
        if (!links.Append({next, &entry}))
            return EFI_OUT_OF_RESOURCES;
        next += RefOpLength;
    }
    return EFI_SUCCESS;
}

void BindRootControls(const Vector<RootLink>& links)
{
    SETUP_PAGE_RECORD* rootPage = ModelPage(0);
    const uint8_t* package = Model.formSets.back().package;
    for (uint32_t i = 0; rootPage && i < rootPage->controlCount; ++i) {
        auto& control = ModelControlAt(rootPage->controlOffsets[i]);
        control.flags &= ~ControlLoadable;
        for (const RootLink& link : links) {
            if (control.questionOp == reinterpret_cast<const IfrOp*>(package + link.refOffset) ||
                control.type == ControlType::None)
                control.handle = link.entry->handle;
        }
    }
}

// A static page of one of the special forms gets a link of its own on the root page.
EFI_STATUS AddSpecialPageLink(const SETUP_PAGE_RECORD& page, uint16_t pageIndex)
{
    const auto* record = StaticFormSetOf(page);
    if (!record || record->guid != ENGINE_FORMSET_GUID || !std::ranges::count(SpecialPageForms, page.formId) ||
        Model.linkOpCount == SpecialPageLinkRoom)
        return EFI_SUCCESS;
    SETUP_CONTROL_RECORD link{};
    link.handle = page.handle;
    link.type = ControlType::Submenu;
    link.destinationPageId = pageIndex;
    link.flags = ControlLoadable;
    link.questionOp = WriteRefOp(Model.linkOps + RefOpLength * Model.linkOpCount++, page.title, 0);
    link.prompt = page.title;
    const auto offset = AppendControlRecord(BytesOf(link));
    return offset && AppendRootLink(*offset) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS CopyStaticPage(size_t j)
{
    const SETUP_PAGE_RECORD& page = *SetupData.pages[j];
    const auto* record = StaticFormSetOf(page);
    const size_t index = j == 0 || !record ? Model.formSets.size() - 1 : FindFormSetIndex(*record, page.formId);
    FORMSET_ENTRY* entry = &Model.formSets[index];
    SETUP_PAGE_RECORD copy = page;
    copy.controlCount = 0;
    copy.pageId = static_cast<uint16_t>(j);
    if (j != 0 && index == Model.formSets.size() - 1) {
        copy.handle = nullptr;
        entry = nullptr;
    } else if (j != 0 && FormSetChanged(*entry)) {
        // The driver changed its forms: they are parsed instead, and this slot stays empty.
        if (!entry->pagesBuilt)
            ParseFormSet(*entry);
        copy.handle = nullptr;
        entry = nullptr;
    } else {
        entry->pagesBuilt = 1;
        copy.handle = entry->handle;
    }

    Vector<uint32_t> offsets;
    for (uint32_t i = 0; i < page.controlCount; ++i) {
        const auto& control =
            *reinterpret_cast<const SETUP_CONTROL_RECORD*>(Model.statics.controlTable + page.controlOffsets[i]);
        Bytes bytes = CopyStaticControl(control, entry);
        if (bytes.empty())
            return EFI_OUT_OF_RESOURCES;
        auto& copied = *reinterpret_cast<SETUP_CONTROL_RECORD*>(bytes.data());
        if (entry) {
            if (copied.IsCheckBox())
                copied.type = GetCheckboxControlType(copied);
            if (copied.variableId < Model.variables.size() && !Model.variables[copied.variableId]->handle)
                Model.variables[copied.variableId]->handle = entry->handle;
        }
        const auto offset = AppendControlRecord(bytes);
        if (!offset || !offsets.Append(*offset))
            return EFI_OUT_OF_RESOURCES;
        if (entry && (copied.flags & ControlInRefreshGroup))
            RegisterRefreshEventGroup(ModelControlAt(*offset));
    }
    if (page.controlCount == 0 && !AppendControlRecord({Model.statics.controlTable, sizeof(SETUP_CONTROL_RECORD)}))
        return EFI_OUT_OF_RESOURCES;
    if (copy.handle == nullptr && j != 0)
        offsets.Clear();
    const auto added = AppendPageRecord(copy, offsets);
    if (!added)
        return EFI_OUT_OF_RESOURCES;
    return j == 0 || !copy.handle ? EFI_SUCCESS : AddSpecialPageLink(*ModelPage(*added), *added);
}

// The page that holds the static link to form sets added at run time: the parent of their pages.
void FindDynamicParentPage()
{
    for (size_t i = 0; i < Model.pages.size(); ++i) {
        const auto* page = Model.pages[i];
        for (uint32_t c = 0; IsLivePage(page) && c < page->controlCount; ++c) {
            SPECIAL_CONTROL_RECORD* special = nullptr;
            auto& control = ModelControlAt(page->controlOffsets[c]);
            if (control.conditionOp && GetConditionTestValue(control, &special) != NotSpecialControl && special &&
                special->kind == SpecialKind::FormSetEntry) {
                DynamicParentPageId = static_cast<uint16_t>(i);
                return;
            }
        }
    }
}

EFI_STATUS BuildModel()
{
    if (EFI_ERROR(LocateHiiProtocols()))
        return EFI_NOT_FOUND;
    if (const EFI_STATUS status = RegisterNotifications(); EFI_ERROR(status))
        return status;
    if (const EFI_STATUS status = CollectPackageLists(); EFI_ERROR(status))
        return status;
    if (const EFI_STATUS status = AddRootEntry(); EFI_ERROR(status))
        return status;

    Vector<RootLink> links;
    if (const EFI_STATUS status = WriteRootLinks(links); EFI_ERROR(status))
        return status;
    for (const auto* variable : Model.statics.variables) {
        if (!AddVariableRecord(*variable))
            return EFI_OUT_OF_RESOURCES;
    }
    for (const auto* record : Model.statics.formSets) {
        if (!Model.formSetList.Append(static_cast<FORMSET_LIST_RECORD*>(AllocCopiedPool(record, sizeof(*record)))) ||
            !Model.formSetList.back())
            return EFI_OUT_OF_RESOURCES;
    }
    for (size_t j = 0; j < SetupData.pages.size(); ++j) {
        if (const EFI_STATUS status = CopyStaticPage(j); EFI_ERROR(status))
            return status;
        if (j == 0)
            BindRootControls(links);
    }
    // The static pages are current while the page for form sets added at run time is looked for.
    if (const EFI_STATUS status = MergeModelTables(); EFI_ERROR(status))
        return status;
    FindDynamicParentPage();
    for (size_t i = 0; i + 1 < Model.formSets.size(); ++i) {
        FORMSET_ENTRY& entry = Model.formSets[i];
        if (!entry.pagesBuilt)
            ParseFormSet(entry);
    }
    return MergeModelTables();
}

bool SaveStaticTables()
{
    auto& statics = Model.statics;
    if (statics.saved)
        return true;
    statics.controlTable = SetupData.controlTable;
    statics.saved = statics.pages.Assign(SetupData.pages) && statics.variables.Assign(SetupData.variables) &&
                    statics.formSets.Assign(SetupData.formSets);
    return statics.saved;
}

void RestoreStaticTables()
{
    auto& statics = Model.statics;
    if (!statics.saved)
        return;
    SetupData.controlTable = statics.controlTable;
    // The model's tables were made from the static ones and hold at least as many entries, so the copies go into the
    // room they have. Should one not fit, the table is left empty rather than pointing into the freed model.
    const auto restore = [](auto& table, const auto& saved) {
        table.Clear();
        if (!table.AppendRange(saved))
            table.Clear();
    };
    restore(SetupData.pages, statics.pages);
    restore(SetupData.variables, statics.variables);
    restore(SetupData.formSets, statics.formSets);
}

bool SameDeviceText(EFI_HII_HANDLE handle, WideView wanted)
{
    const WideString text = DevicePathTextOfHandle(handle);
    return text && text.View() == wanted;
}

// The first page with no parent whose driver's device path reads as the text; nothing when none does.
std::optional<uint16_t> FindPageByDevicePath(EFI_HII_HANDLE strings, EFI_STRING_ID pathId)
{
    const WideString wanted = GetHiiString(strings, pathId);
    for (size_t i = 1; wanted && i < Model.pages.size(); ++i) {
        if (IsLivePage(Model.pages[i]) && SameDeviceText(Model.pages[i]->handle, wanted))
            return static_cast<uint16_t>(i);
    }
    return std::nullopt;
}

bool PageHoldsQuestion(uint16_t pageIndex, EFI_QUESTION_ID question)
{
    const auto* page = ModelPage(pageIndex);
    for (uint32_t i = 0; page && i < page->controlCount; ++i) {
        if (ModelControlAt(page->controlOffsets[i]).questionId == question)
            return true;
    }
    return false;
}

void ResolveStoredRef(SETUP_CONTROL_RECORD& control)
{
    EFI_HII_REF ref{};
    CopyBytes(WritableBytesOf(ref), control.StandardDefault());
    std::optional<uint16_t> destination;
    size_t found = 0;
    if (ref.DevicePath != 0)
        destination = FindPageByDevicePath(control.handle, ref.DevicePath);
    else if (ref.FormSetGuid != EFI_GUID{} &&
             !EFI_ERROR(FindPageByFormSetGuidAndForm(ref.FormSetGuid, ref.FormId, &found)))
        destination = static_cast<uint16_t>(found);
    if (destination && PageHoldsQuestion(*destination, ref.QuestionId)) {
        control.destinationPageId = *destination;
        control.destinationQuestionId = ref.QuestionId;
    } else {
        control.destinationPageId = control.pageId;
        control.destinationQuestionId = 0;
    }
}

void ResolveRefDestination(SETUP_PAGE_RECORD& page, SETUP_CONTROL_RECORD& control)
{
    const IfrOp* op = control.questionOp;
    const size_t length = OpLength(op);
    if (length <= 13) {
        if (control.valueSize == sizeof(EFI_HII_REF))
            ResolveStoredRef(control);
        return;
    }
    if (length <= 16)
        return;
    control.destinationQuestionId = OpField<EFI_QUESTION_ID>(op, IfrOffset::RefQuestionId);
    const auto form = OpField<EFI_FORM_ID>(op, IfrOffset::RefFormId);
    const auto guid = OpField<EFI_GUID>(op, IfrOffset::RefFormSetGuid);
    size_t found = 0;
    if (length > 32 && guid != EFI_GUID{} && !EFI_ERROR(FindPageByFormSetGuidAndForm(guid, form, &found))) {
        control.destinationPageId = static_cast<uint16_t>(found);
        Model.pages[found]->parentPageId = page.pageId;
        return;
    }
    if (length >= 35) {
        const auto pathId = OpField<EFI_STRING_ID>(op, IfrOffset::RefDevicePath);
        const auto byPath = pathId != 0 ? FindPageByDevicePath(control.handle, pathId) : std::nullopt;
        if (pathId != 0) {
            control.destinationPageId = byPath.value_or(NoPage);
            return;
        }
    }
    if (length > 32 && guid != EFI_GUID{}) {
        control.destinationPageId = NoPage;
        return;
    }
    const auto* record = page.formSetIndex < Model.formSetList.size() ? Model.formSetList[page.formSetIndex] : nullptr;
    if (record && form != 0 && !EFI_ERROR(FindPageByFormSetGuidAndForm(record->guid, form, &found)))
        control.destinationPageId = static_cast<uint16_t>(found);
}

// Each form set with its pages and controls, for the log.
void LogModel()
{
    for (const FORMSET_ENTRY& entry : Model.formSets) {
        size_t pages = 0, controls = 0;
        for (const auto* page : Model.pages) {
            if (IsLivePage(page) && page->handle == entry.handle && (&entry != &Model.formSets[Model.rootIndex])) {
                ++pages;
                controls += page->controlCount;
            }
        }
        if (entry.package && &entry != &Model.formSets[Model.rootIndex])
            PrintDebugMessage("Setup: form set %g: %d pages, %d controls\n", entry.FormSetGuid(), pages, controls);
    }
    PrintDebugMessage("Setup: model of %d form sets, %d pages, %d variables, %d added\n", Model.formSets.size() - 1,
                      Model.pages.size(), Model.variables.size(), DynamicPageCount);
}

} // namespace

SETUP_PAGE_RECORD* ModelPage(size_t index)
{
    return index < Model.pages.size() ? Model.pages[index] : nullptr;
}

SETUP_CONTROL_RECORD& ModelControlAt(uint32_t offset)
{
    return *reinterpret_cast<SETUP_CONTROL_RECORD*>(Model.controls.data() + offset);
}

namespace {

// The current tables read the control table until the next merge: a table that has to move leaves its old block to
// that merge to free.
bool GrowControlTable(size_t size)
{
    Bytes& table = Model.controls;
    if (size <= table.Capacity() || table.data() != SetupData.controlTable)
        return table.Resize(size);
    Bytes grown;
    if (!grown.Reserve(std::max(size, 2 * table.Capacity())) || !grown.AppendRange(table) || !grown.Resize(size) ||
        !Model.retired.Append(table.data()))
        return false;
    (void)table.Release();
    table = std::move(grown);
    return true;
}

} // namespace

std::optional<uint32_t> AppendControlRecord(ByteSpan record)
{
    const size_t size = AlignUp(record.size(), 8);
    if (ReparsingFormSet) {
        // A removed form set's records are free for the same form set's new ones of the same size.
        for (size_t offset = 0; offset + sizeof(SETUP_CONTROL_RECORD) <= Model.controls.size();) {
            auto& slot = ModelControlAt(static_cast<uint32_t>(offset));
            const size_t slotSize = AlignUp(slot.Size(), 8);
            if (!slot.handle && slotSize == size) {
                std::ranges::copy(record, Model.controls.begin() + offset);
                return static_cast<uint32_t>(offset);
            }
            offset += slotSize;
        }
    }
    const size_t offset = Model.controls.size();
    if (offset + size > UINT32_MAX || !GrowControlTable(offset + size))
        return std::nullopt;
    std::ranges::copy(record, Model.controls.begin() + offset);
    return static_cast<uint32_t>(offset);
}

std::optional<uint16_t> AppendPageRecord(const SETUP_PAGE_RECORD& header, std::span<const uint32_t> offsets)
{
    if (Model.pages.size() >= NoPage)
        return std::nullopt;
    SETUP_PAGE_RECORD* page = MakePage(header, offsets);
    if (!page || !Model.pages.Append(page)) {
        FreePage(page);
        return std::nullopt;
    }
    page->pageId = static_cast<uint16_t>(Model.pages.size() - 1);
    return page->pageId;
}

bool AppendToRootPage(uint32_t offset)
{
    SETUP_PAGE_RECORD* root = ModelPage(0);
    if (!root)
        return false;
    Vector<uint32_t> offsets;
    if (!offsets.AppendRange({root->controlOffsets, root->controlCount}) || !offsets.Append(offset))
        return false;
    // Until the next merge the current tables may still show the old root page.
    const bool shown = !SetupData.pages.empty() && SetupData.pages[0] == root;
    SETUP_PAGE_RECORD* grown = MakePage(*root, offsets);
    if (!grown || (shown && !Model.retired.Append(root))) {
        FreePage(grown);
        return false;
    }
    Model.pages[0] = grown;
    if (!shown)
        FreePage(root);
    return true;
}

bool AppendRootLink(uint32_t linkOffset)
{
    constexpr uint32_t BlankLine = 0;
    bool added = AppendToRootPage(BlankLine);
    if (added && RootLinkCount == LinksBeforeBlankLine)
        added = AppendToRootPage(BlankLine);
    added = added && AppendToRootPage(linkOffset);
    RootLinkCount += added ? 1 : 0;
    return added;
}

std::optional<uint32_t> AddVariableRecord(const SETUP_VARIABLE_RECORD& record)
{
    auto* copy = static_cast<SETUP_VARIABLE_RECORD*>(AllocCopiedPool(&record, sizeof(record)));
    if (!copy || !Model.variables.Append(copy)) {
        FreePoolBuffer(copy);
        return std::nullopt;
    }
    if (Model.variables.size() > VariableWarningCount)
        ShowUnrecoverableError(GetHiiString(OwnPackageList(), Str::TooManyVariables));
    return static_cast<uint32_t>(Model.variables.size() - 1);
}

std::optional<uint16_t> FindOrAddFormSetListRecord(const EFI_GUID& guid, uint16_t formSetClass, uint16_t subclass)
{
    for (size_t i = 0; i < Model.formSetList.size(); ++i) {
        const auto* record = Model.formSetList[i];
        if (record->guid == guid && record->formSetClass == formSetClass && record->subclass == subclass)
            return static_cast<uint16_t>(i);
    }
    const FORMSET_LIST_RECORD record{guid, formSetClass, subclass};
    auto* copy = static_cast<FORMSET_LIST_RECORD*>(AllocCopiedPool(&record, sizeof(record)));
    if (!copy || !Model.formSetList.Append(copy)) {
        FreePoolBuffer(copy);
        return std::nullopt;
    }
    return static_cast<uint16_t>(Model.formSetList.size() - 1);
}

uint8_t* GetFormsPackage(EFI_HII_HANDLE handle, uint64_t* exportSize)
{
    if (EFI_ERROR(LocateHiiProtocols()))
        return nullptr;
    size_t size = 0;
    Bytes exported;
    EFI_STATUS status = Hii.database->ExportPackageLists(Hii.database, handle, &size, nullptr);
    if (status == EFI_BUFFER_TOO_SMALL && exported.Resize(size))
        status = Hii.database->ExportPackageLists(Hii.database, handle, &size,
                                                  reinterpret_cast<EFI_HII_PACKAGE_LIST_HEADER*>(exported.data()));
    if (EFI_ERROR(status))
        return nullptr;
    if (exportSize)
        *exportSize = size;
    ByteReader list{std::span{exported}.first(std::min(size, exported.size()))};
    list.Seek(sizeof(EFI_GUID));
    const uint32_t listLength = list.Read<uint32_t>();
    ByteReader packages{std::span{exported}.first(std::min<size_t>(listLength, exported.size()))};
    packages.Seek(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
    while (packages.Ok() && !packages.AtEnd()) {
        const auto header = packages.Peek<EFI_HII_PACKAGE_HEADER>();
        if (header.Length < sizeof(header) || header.Type == EFI_HII_PACKAGE_END)
            return nullptr;
        const ByteSpan package = packages.ReadBytes(header.Length);
        if (!packages.Ok() || header.Type != EFI_HII_PACKAGE_FORMS)
            continue;
        const bool startsWithFormSet =
            package.size() > sizeof(header) + 1 && package[sizeof(header)] == EFI_IFR_FORM_SET_OP;
        if (!startsWithFormSet)
            return nullptr;
        auto* copy = static_cast<uint8_t*>(AllocCopiedPool(package.data(), package.size()));
        if (copy && !RegisterIfrRegion({copy, package.size()}))
            FreePoolAndNull(copy);
        return copy;
    }
    return nullptr;
}

void FreeFormsPackage(uint8_t*& package)
{
    UnregisterIfrRegion(package);
    FreePoolAndNull(package);
}

void ReadFormSetClass(FORMSET_ENTRY& entry)
{
    constexpr EFI_GUID ClassGuid = "0F0B1735-87A0-4193-B266-538C38AF48CE"_guid;
    constexpr size_t ExtendedOpcode = 18;
    constexpr size_t MinimumLength = 21;
    enum : uint8_t { ClassOpcode = 3, SubclassOpcode = 4 };
    entry.formSetClass = 0;
    entry.subclass = 0;
    ForEachOpInScope(entry.FormSetOp(), [&](const IfrOp* op, size_t) {
        if (op->OpCode != EFI_IFR_GUID_OP || OpLength(op) < MinimumLength || OpField<EFI_GUID>(op, 2) != ClassGuid)
            return true;
        const auto kind = OpField<uint8_t>(op, ExtendedOpcode);
        if (kind == ClassOpcode)
            entry.formSetClass = OpField<uint16_t>(op, ExtendedOpcode + 1);
        if (kind == SubclassOpcode)
            entry.subclass = OpField<uint16_t>(op, ExtendedOpcode + 1);
        return kind != SubclassOpcode;
    });
}

// The cache keeps one entry per variable; a new one is loaded when first used. The value of a question without a
// varstore starts at zero.
bool FitVariableCaches(size_t count)
{
    for (auto* table : {VariableCache.get(), ManufacturingDefaults.get(), StandardDefaults.get()}) {
        if (table && table->entries.size() != count && !table->entries.Resize(count))
            return false;
    }
    for (size_t id = 0; VariableCache && id < count && id < Model.variables.size(); ++id) {
        auto& entry = VariableCache->entries[id];
        const auto& record = *Model.variables[id];
        if ((record.flags & VariableCacheOnly) && record.handle && !entry.IsLoaded())
            (void)entry.value.Resize(std::max<uint16_t>(record.size, 1));
    }
    return true;
}

EFI_STATUS MergeModelTables()
{
    if (!FitVariableCaches(Model.variables.size()))
        return EFI_OUT_OF_RESOURCES;
    // All or nothing: on failure the current tables stay as the last merge left them.
    Vector<SETUP_PAGE_RECORD*> pages;
    Vector<SETUP_VARIABLE_RECORD*> variables;
    Vector<FORMSET_LIST_RECORD*> formSets;
    if (!pages.Assign(Model.pages) || !variables.Assign(Model.variables) || !formSets.Assign(Model.formSetList))
        return EFI_OUT_OF_RESOURCES;
    SetupData.controlTable = Model.controls.data();
    SetupData.pages.Swap(pages);
    SetupData.variables.Swap(variables);
    SetupData.formSets.Swap(formSets);
    FreeRetiredBlocks();
    for (auto* page : Model.pages) {
        for (uint32_t i = 0; page->handle && i < page->controlCount; ++i) {
            auto& control = ModelControlAt(page->controlOffsets[i]);
            if (control.handle && IsOp(control.questionOp, EFI_IFR_REF_OP))
                ResolveRefDestination(*page, control);
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS FindPageByFormSetGuidAndForm(const EFI_GUID& guid, EFI_FORM_ID form, size_t* pageIndex)
{
    for (size_t i = 0; i < Model.pages.size(); ++i) {
        const auto* page = Model.pages[i];
        if (!page->handle || page->formId != form || page->formSetIndex >= Model.formSetList.size())
            continue;
        if (Model.formSetList[page->formSetIndex]->guid == guid) {
            *pageIndex = i;
            return EFI_SUCCESS;
        }
    }
    return EFI_INVALID_PARAMETER;
}

void StoreDynamicPageCount()
{
    WriteVariable(u"DynamicPageCount", DynamicPageCountGuid, VolatileVariable, BytesOf(DynamicPageCount));
    ReloadCachedVariable(DynamicPageCountVariable);
}

EFI_STATUS BuildSetupModel()
{
    if (Model.built || !Model.formSets.empty())
        FreeSetupModel();
    if (SetupData.pages.empty())
        return EFI_NOT_READY;
    if (!SaveStaticTables())
        return EFI_OUT_OF_RESOURCES;
    Model.built = true;
    RootLinkCount = 0;
    const EFI_STATUS status = BuildModel();
    if (EFI_ERROR(status)) {
        PrintDebugMessage("Setup: the setup model could not be built: %r\n", status);
        return status;
    }
    CountDynamicPages();
    LogModel();
    return EFI_SUCCESS;
}

EFI_STATUS FreeSetupModel()
{
    CloseRefreshEvents();
    DropPackageNotifyQueue();
    if (Hii.database) {
        for (EFI_HANDLE& registration : Model.notifications) {
            if (registration)
                Hii.database->UnregisterPackageNotify(Hii.database, std::exchange(registration, nullptr));
        }
    }
    for (FORMSET_ENTRY& entry : Model.formSets)
        FreeFormsPackage(entry.package);
    Model.formSets.Reset();
    Model.handles.Reset();
    for (auto* page : Model.pages)
        FreePage(page);
    Model.pages.Reset();
    for (auto* variable : Model.variables)
        FreePoolBuffer(variable);
    Model.variables.Reset();
    for (auto* record : Model.formSetList)
        FreePoolBuffer(record);
    Model.formSetList.Reset();
    for (uint8_t*& clone : Model.clones)
        FreeFormsPackage(clone);
    Model.clones.Reset();
    FreeFormsPackage(Model.linkOps);
    Model.linkOpCount = 0;
    RestoreStaticTables();
    FreeRetiredBlocks();
    FitVariableCaches(SetupData.variables.size());
    Model.controls.Reset();
    Model.built = false;
    RootLinkCount = 0;
    return EFI_SUCCESS;
}
