// The parse of one form set from its IFR: its pages, their controls with their default values, and the variables
// behind its varstores.
#include "common/services.h"
#include "common/variables.h"
#include "engine/forms/conditions.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/model_builder.h"
#include "engine/forms/option_list.h"
#include "engine/forms/package_notify.h"
#include "engine/forms/refresh_events.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "generated/string_ids.h"

namespace {

constexpr EFI_GUID EFI_HII_STANDARD_FORM_GUID = "3BD2F4EC-E524-46E4-A9D8-510117425562"_guid;
constexpr EFI_GUID BitFieldVarStoreGuid = "82DDD68B-9163-4187-9B27-20A8FD60A71D"_guid;
constexpr size_t ClassGuidField = 23;
constexpr size_t FormMapMinimum = 22;
constexpr size_t FormMapMethodSize = 18;
constexpr size_t MaximumNameLength = 39;
constexpr uint32_t ControlsWarningCount = 0xFFFD;
constexpr uint8_t RefreshIntervalLimit = 52;
constexpr uint8_t RefreshTicksPerSecond = 5;
constexpr uint16_t PostedActionValue = 11;
constexpr uint16_t ManufacturingDefaultId = 0x20;
constexpr uint16_t StandardDefaultId = 0;

struct PlannedPage {
    EFI_FORM_ID form;
    uint16_t parent;
    uint16_t page;
};

struct VarStoreNode {
    uint16_t varStoreId;
    uint32_t variableId;
};

struct DefaultStoreEntry {
    uint16_t id;
    uint8_t value[8];
};

// What a question's op and scope tell about its value and defaults.
struct QuestionData {
    uint32_t variableId = NoVariable;
    uint16_t valueSize = 0;
    uint16_t defaultSize = 0;
    Bytes manufacturing;
    Bytes standard;
    Vector<DefaultStoreEntry> stores;
    uint32_t flags = 0;
    uint8_t questionFlags = 0;
    EFI_STRING_ID devicePath = 0;
    bool holdsInconsistentIf = false;
    bool holdsNoSubmitIf = false;
};

uint8_t ElementSize(uint8_t type)
{
    switch (type) {
    case EFI_IFR_TYPE_NUM_SIZE_16:
        return 2;
    case EFI_IFR_TYPE_NUM_SIZE_32:
        return 4;
    case EFI_IFR_TYPE_NUM_SIZE_64:
        return 8;
    default:
        return 1;
    }
}

ControlType ControlTypeOf(const IfrOp* op)
{
    switch (op->OpCode) {
    case EFI_IFR_SUBTITLE_OP:
        return ControlType::Subtitle;
    case EFI_IFR_TEXT_OP:
        return ControlType::Text;
    case EFI_IFR_ONE_OF_OP:
        return ControlType::OneOf;
    case EFI_IFR_CHECKBOX_OP:
        return ControlType::CheckBox;
    case EFI_IFR_NUMERIC_OP:
        return ControlType::Numeric;
    case EFI_IFR_PASSWORD_OP:
        return ControlType::Password;
    case EFI_IFR_ACTION_OP:
        return ControlType::Action;
    case EFI_IFR_RESET_BUTTON_OP:
        return ControlType::ResetButton;
    case EFI_IFR_REF_OP:
        return ControlType::Submenu;
    case EFI_IFR_NO_SUBMIT_IF_OP:
        return ControlType::NoSubmitIf;
    case EFI_IFR_INCONSISTENT_IF_OP:
        return ControlType::InconsistentIf;
    case EFI_IFR_RULE_OP:
        return ControlType::Rule;
    case EFI_IFR_DATE_OP:
        return ControlType::Date;
    case EFI_IFR_TIME_OP:
        return ControlType::Time;
    case EFI_IFR_STRING_OP:
        return ControlType::String;
    case EFI_IFR_ORDERED_LIST_OP:
        return ControlType::OrderedList;
    default:
        return ControlType::None;
    }
}

bool IsFormCondition(uint8_t opcode)
{
    return opcode == EFI_IFR_SUPPRESS_IF_OP || opcode == EFI_IFR_GRAY_OUT_IF_OP || opcode == EFI_IFR_DISABLE_IF_OP;
}

// Copies a typed value into `size` bytes; numbers by their own width, the rest byte by byte.
void CopyTypedValue(uint8_t type, const IfrOp* op, size_t valueOffset, Bytes& out, size_t size)
{
    if (!out.Resize(size))
        return;
    std::fill(out.begin(), out.end(), uint8_t{0});
    const size_t available = OpLength(op) > valueOffset ? OpLength(op) - valueOffset : 0;
    size_t width = size;
    switch (type) {
    case EFI_IFR_TYPE_NUM_SIZE_8:
    case EFI_IFR_TYPE_BOOLEAN:
        width = 1;
        break;
    case EFI_IFR_TYPE_NUM_SIZE_16:
    case EFI_IFR_TYPE_STRING:
        width = 2;
        break;
    case EFI_IFR_TYPE_NUM_SIZE_32:
        width = 4;
        break;
    case EFI_IFR_TYPE_NUM_SIZE_64:
        width = 8;
        break;
    case EFI_IFR_TYPE_TIME:
        width = sizeof(EFI_HII_TIME);
        break;
    case EFI_IFR_TYPE_DATE:
        width = sizeof(EFI_HII_DATE);
        break;
    default:
        break;
    }
    CopyBytes(out, {OpBytes(op) + valueOffset, std::min({width, available, size})});
}

class FormSetParse {
public:
    explicit FormSetParse(FORMSET_ENTRY& entry) : entry{entry} {}

    EFI_STATUS Run();

private:
    EFI_STATUS OnFormSet(const IfrOp* op, IfrCursor after);
    void RenumberPages();
    EFI_STATUS PlanFormPages(IfrCursor cursor, uint16_t firstPage);
    void BreakParentLoops();
    uint16_t PageOfForm(EFI_FORM_ID form, uint16_t ownPage) const;
    EFI_STATUS ParseForm(const IfrOp* form, IfrCursor& cursor);
    EFI_STATUS ParseFormQuestions(IfrCursor& cursor, SETUP_PAGE_RECORD& page, Vector<uint32_t>& offsets,
                                  const IfrOp* nestedKindOnly = nullptr);
    EFI_STATUS AddControl(const IfrOp* op, ControlType type, const IfrOp* condition, SETUP_PAGE_RECORD& page,
                          Vector<uint32_t>& offsets, bool readOnly);
    EFI_STATUS CollectQuestionData(const IfrOp* op, const IfrOp* condition, QuestionData& data);
    void ReadDefaultOp(const IfrOp* op, QuestionData& data);
    EFI_STATUS AddVarStore(const IfrOp* op);
    uint32_t FindVarStoreVariable(uint16_t varStoreId, const IfrOp* question);
    uint32_t PrivateVariable(uint16_t size);

    FORMSET_ENTRY& entry;
    EFI_GUID guid{};
    EFI_STRING_ID formSetTitle = 0;
    Vector<PlannedPage> plan;
    Vector<VarStoreNode> varStores;
    const IfrOp* formCondition = nullptr;
    bool staticFormSet = false;
    uint16_t controlNumber = 0;
    EFI_STATUS result = EFI_SUCCESS;
};

bool IsStaticPageGuid(const EFI_GUID& guid)
{
    for (const auto* page : Model.statics.pages) {
        const auto& list = Model.statics.formSets;
        if (page->formSetIndex < list.size() && list[page->formSetIndex]->guid == guid)
            return true;
    }
    return false;
}

EFI_STATUS FormSetParse::Run()
{
    const ByteSpan package = entry.Package();
    const auto* header = reinterpret_cast<const EFI_HII_PACKAGE_HEADER*>(package.data());
    if (package.size() < sizeof(*header) || header->Type != EFI_HII_PACKAGE_FORMS)
        return EFI_UNSUPPORTED;
    IfrCursor cursor{package.subspan(sizeof(*header))};
    Vector<uint8_t> scopes;
    size_t conditionDepth = 0;
    for (const IfrOp* op; (op = cursor.Op()) != nullptr && result != EFI_ABORTED;) {
        if (op->OpCode == EFI_IFR_FORM_OP || op->OpCode == EFI_IFR_FORM_MAP_OP) {
            if (const EFI_STATUS status = ParseForm(op, cursor); EFI_ERROR(status))
                return status;
            continue;
        }
        switch (op->OpCode) {
        case EFI_IFR_FORM_SET_OP: {
            IfrCursor after = cursor;
            after.Next();
            if (const EFI_STATUS status = OnFormSet(op, after); EFI_ERROR(status))
                return status;
            break;
        }
        case EFI_IFR_VARSTORE_OP:
        case EFI_IFR_VARSTORE_NAME_VALUE_OP:
        case EFI_IFR_VARSTORE_EFI_OP:
            if (const EFI_STATUS status = AddVarStore(op); EFI_ERROR(status))
                return status;
            break;
        default:
            if (IsFormCondition(op->OpCode) && !formCondition) {
                formCondition = op;
                conditionDepth = scopes.size() + 1;
            }
            break;
        }
        if (op->OpCode == EFI_IFR_END_OP && !scopes.empty()) {
            scopes.Truncate(scopes.size() - 1);
            if (formCondition && scopes.size() < conditionDepth)
                formCondition = nullptr;
        } else if (op->Scope && !scopes.Append(op->OpCode)) {
            return EFI_OUT_OF_RESOURCES;
        }
        cursor.Next();
    }
    // A cut-short package ends the form set where it breaks; what was parsed stays.
    entry.pagesBuilt = 1;
    RenumberPages();
    return result;
}

// Pages that did not land on their planned ids take their links and parents with them.
void FormSetParse::RenumberPages()
{
    const auto remap = [](uint16_t id) {
        const auto found = std::ranges::find(Model.pageRemap, id, &std::pair<uint16_t, uint16_t>::first);
        return found == Model.pageRemap.end() ? id : found->second;
    };
    if (std::ranges::all_of(Model.pageRemap, [](const auto& pair) { return pair.first == pair.second; })) {
        Model.pageRemap.Clear();
        return;
    }
    if (SETUP_PAGE_RECORD* root = ModelPage(0)) {
        for (uint32_t i = 0; i < root->controlCount; ++i) {
            auto& link = ModelControlAt(root->controlOffsets[i]);
            if (link.handle == entry.handle && link.destinationPageId != NoPage)
                link.destinationPageId = remap(link.destinationPageId);
        }
    }
    for (const auto& [planned, actual] : Model.pageRemap) {
        SETUP_PAGE_RECORD* page = ModelPage(actual);
        if (!page || page->handle != entry.handle)
            continue;
        page->parentPageId = remap(page->parentPageId);
        for (uint32_t i = 0; i < page->controlCount; ++i) {
            auto& control = ModelControlAt(page->controlOffsets[i]);
            if (control.handle != entry.handle)
                continue;
            control.pageId = actual;
            if (control.destinationPageId != NoPage)
                control.destinationPageId = remap(control.destinationPageId);
        }
    }
    Model.pageRemap.Clear();
}

// The form set's "Setup" variable: the first record of its GUID named "Setup" or "setup".
bool FindSetupVariable(const EFI_GUID& formSet, uint32_t* id)
{
    for (uint32_t i = 0; i < Model.variables.size(); ++i) {
        const auto* variable = Model.variables[i];
        const WideView name = ViewOf(variable->name, std::size(variable->name));
        if (variable->guid == formSet && (name == u"Setup" || name == u"setup")) {
            *id = i;
            return true;
        }
    }
    return false;
}

EFI_STATUS FormSetParse::OnFormSet(const IfrOp* op, IfrCursor after)
{
    guid = OpField<EFI_GUID>(op, IfrOffset::FormSetGuid);
    formSetTitle = OpField<EFI_STRING_ID>(op, IfrOffset::FormSetTitle);
    const auto classGuid = OpField<EFI_GUID>(op, ClassGuidField);
    if (classGuid != EFI_HII_PLATFORM_SETUP_FORMSET_GUID && classGuid != EFI_HII_DRIVER_HEALTH_FORMSET_GUID) {
        result = EFI_ABORTED;
        return EFI_SUCCESS;
    }
    staticFormSet = IsStaticPageGuid(guid);
    if (uint32_t setupId = 0; !FindSetupVariable(guid, &setupId)) {
        SETUP_VARIABLE_RECORD setup{.guid = guid, .attributes = StoredRuntimeVariable};
        CopyText(setup.name, u"Setup");
        if (!AddVariableRecord(setup))
            return EFI_OUT_OF_RESOURCES;
    }
    const auto firstPage = static_cast<uint16_t>(std::max<size_t>(Model.pages.size(), 1));
    if (const EFI_STATUS status = PlanFormPages(after, firstPage); EFI_ERROR(status))
        return status;
    SETUP_CONTROL_RECORD link{};
    link.handle = entry.handle;
    link.type = ControlType::Submenu;
    link.destinationPageId = firstPage;
    link.flags = ControlLoadable;
    link.variableId = NoVariable;
    link.prompt = formSetTitle;
    const auto offset = AppendControlRecord(BytesOf(link));
    return offset && AppendRootLink(*offset) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

PlannedPage* FindPlanned(Vector<PlannedPage>& plan, EFI_FORM_ID form)
{
    const auto found = std::ranges::find(plan, form, &PlannedPage::form);
    return found == plan.end() ? nullptr : &*found;
}

EFI_STATUS FormSetParse::PlanFormPages(IfrCursor cursor, uint16_t firstPage)
{
    uint16_t next = firstPage;
    bool firstFormSeen = false;
    for (const IfrOp* op; (op = cursor.Op()) != nullptr; cursor.Next()) {
        if (op->OpCode == EFI_IFR_FORM_OP || op->OpCode == EFI_IFR_FORM_MAP_OP) {
            const auto form = OpField<EFI_FORM_ID>(op, IfrOffset::FormId);
            if (auto* planned = FindPlanned(plan, form)) {
                planned->page = next;
            } else if (!plan.Append({form, static_cast<uint16_t>(firstFormSeen ? firstPage : 0), next})) {
                return EFI_OUT_OF_RESOURCES;
            }
            firstFormSeen = true;
            ++next;
        } else if (op->OpCode == EFI_IFR_REF_OP && firstFormSeen) {
            const auto form = OpField<EFI_FORM_ID>(op, IfrOffset::RefFormId);
            const auto foreign = OpField<EFI_GUID>(op, IfrOffset::RefFormSetGuid);
            if (form == 0 || (OpLength(op) > 32 && foreign != EFI_GUID{} && foreign != guid))
                continue;
            const auto current = static_cast<uint16_t>(next - 1);
            if (auto* planned = FindPlanned(plan, form)) {
                if (planned->page != firstPage && planned->page != current)
                    planned->parent = current;
            } else if (!plan.Append({form, current, 0})) {
                return EFI_OUT_OF_RESOURCES;
            }
        }
    }
    BreakParentLoops();
    return EFI_SUCCESS;
}

// A chain of parents that comes back to itself ends at the form set's first page.
void FormSetParse::BreakParentLoops()
{
    if (plan.empty())
        return;
    const uint16_t first = plan[0].page;
    for (auto& planned : plan) {
        uint16_t at = planned.parent;
        for (size_t steps = 0; at != 0 && at != first; ++steps) {
            const auto parent = std::ranges::find(plan, at, &PlannedPage::page);
            if (parent == plan.end())
                break;
            if (steps > plan.size() || &*parent == &planned) {
                planned.parent = first;
                break;
            }
            at = parent->parent;
        }
    }
}

uint16_t FormSetParse::PageOfForm(EFI_FORM_ID form, uint16_t ownPage) const
{
    if (form == 0)
        return ownPage;
    const auto found = std::ranges::find(plan, form, &PlannedPage::form);
    return found == plan.end() || found->page == 0 ? NoPage : found->page;
}

EFI_STATUS FormSetParse::ParseForm(const IfrOp* form, IfrCursor& cursor)
{
    SETUP_PAGE_RECORD page{};
    page.formId = OpField<EFI_FORM_ID>(form, IfrOffset::FormId);
    page.title = OpField<EFI_STRING_ID>(form, IfrOffset::FormTitle);
    if (form->OpCode == EFI_IFR_FORM_MAP_OP) {
        if (OpLength(form) < FormMapMinimum)
            return EFI_INVALID_PARAMETER;
        bool standard = false;
        page.title = OpField<EFI_STRING_ID>(form, 4);
        for (size_t at = 4; at + FormMapMethodSize <= OpLength(form); at += FormMapMethodSize) {
            if (OpField<EFI_GUID>(form, at + 2) == EFI_HII_STANDARD_FORM_GUID && !standard) {
                standard = true;
                page.title = OpField<EFI_STRING_ID>(form, at);
            }
        }
        page.flags |= standard ? uint32_t{PageStandardFormMap} : 0u;
    }
    page.handle = entry.handle;
    const auto listIndex = FindOrAddFormSetListRecord(guid, entry.formSetClass, entry.subclass);
    if (!listIndex)
        return EFI_OUT_OF_RESOURCES;
    page.formSetIndex = *listIndex;
    page.pageId = static_cast<uint16_t>(std::max<size_t>(Model.pages.size(), 1));
    const auto* planned = FindPlanned(plan, page.formId);
    page.parentPageId = planned ? planned->parent : 0;
    if (planned)
        page.pageId = planned->page;

    if (page.parentPageId == 0 && !staticFormSet) {
        page.title = formSetTitle;
        const bool driverHealth = guid == DriverHealthFormSetGuid;
        if (SendFormHandles.empty()) {
            if (!driverHealth && guid != UserCredentialFormSetGuid)
                page.flags |= PageDynamic;
            if (driverHealth)
                result = EFI_ABORTED;
        }
        page.flags |= PageTopLevel;
    }
    if (page.flags & PageDynamic)
        page.parentPageId = DynamicParentPageId;
    // Under SendForm the form sets that were asked for open without a link of their own.
    if (!SendFormHandles.empty() && page.parentPageId == 0) {
        const bool named = SendFormFormSet != EFI_GUID{};
        const bool listed =
            named ? guid == SendFormFormSet : guid != DriverHealthFormSetGuid && guid != UserCredentialFormSetGuid;
        page.flags = listed ? page.flags & ~uint32_t{PageTopLevel} : page.flags | PageTopLevel;
    }

    Vector<uint32_t> offsets;
    const EFI_STATUS status = ParseFormQuestions(cursor, page, offsets);
    if (EFI_ERROR(status))
        return status;
    if (offsets.size() > ControlsWarningCount)
        ShowUnrecoverableError(GetHiiString(OwnPackageList(), Str::TooManyControls));
    const uint16_t plannedId = page.pageId;
    if (ReparsingFormSet && TakeRemovedPageSlot(page, offsets))
        return page.pageId == NoPage || Model.pageRemap.Append({plannedId, page.pageId}) ? EFI_SUCCESS
                                                                                         : EFI_OUT_OF_RESOURCES;
    const auto added = AppendPageRecord(page, offsets);
    return added && Model.pageRemap.Append({plannedId, *added}) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// Walks a form from its form op to the END that closes it, and leaves the cursor behind that END. In the nested
// pass over a question's scope only the checks of one kind become controls.
EFI_STATUS FormSetParse::ParseFormQuestions(IfrCursor& cursor, SETUP_PAGE_RECORD& page, Vector<uint32_t>& offsets,
                                            const IfrOp* nestedKindOnly)
{
    const IfrOp* first = cursor.Op();
    if (!first)
        return EFI_SUCCESS;
    cursor.Next();
    size_t depth = first->Scope ? 1 : 0;
    const IfrOp* condition = nestedKindOnly ? nullptr : formCondition;
    const IfrOp* localCondition = nullptr;
    size_t conditionDepth = 0;
    bool readOnly = false;
    size_t bitFieldDepth = 0;
    Vector<uint8_t> scopes;
    while (depth > 0) {
        const IfrOp* op = cursor.Op();
        if (!op)
            return EFI_SUCCESS; // the form is cut short: its controls so far stay
        ++controlNumber;
        if (op->OpCode == EFI_IFR_END_OP) {
            --depth;
            if (!scopes.empty()) {
                const uint8_t closed = scopes.back();
                scopes.Truncate(scopes.size() - 1);
                if (IsFormCondition(closed) && conditionDepth > 0 && --conditionDepth == 0)
                    localCondition = nullptr;
                if (bitFieldDepth > scopes.size())
                    bitFieldDepth = 0;
            }
            cursor.Next();
            continue;
        }
        const ControlType type = ControlTypeOf(op);
        const bool isCheck = type == ControlType::InconsistentIf || type == ControlType::NoSubmitIf;
        if (nestedKindOnly) {
            if (op->OpCode == nestedKindOnly->OpCode) {
                if (const EFI_STATUS status = AddControl(op, type, op, page, offsets, readOnly); EFI_ERROR(status))
                    return status;
                cursor.SkipScope();
                continue;
            }
        } else if (op->OpCode == EFI_IFR_VARSTORE_OP || op->OpCode == EFI_IFR_VARSTORE_NAME_VALUE_OP ||
                   op->OpCode == EFI_IFR_VARSTORE_EFI_OP) {
            if (const EFI_STATUS status = AddVarStore(op); EFI_ERROR(status))
                return status;
        } else if (op->OpCode == EFI_IFR_LOCKED_OP) {
            readOnly = true;
        } else if (op->OpCode == EFI_IFR_MODAL_TAG_OP) {
            page.flags |= PageModal;
        } else if (op->OpCode == EFI_IFR_GUID_OP && op->Scope && OpField<EFI_GUID>(op, 2) == BitFieldVarStoreGuid) {
            bitFieldDepth = bitFieldDepth ? bitFieldDepth : scopes.size() + 1;
        } else if (IsFormCondition(op->OpCode)) {
            if (!localCondition && !condition)
                localCondition = op;
            if (localCondition || condition)
                ++conditionDepth;
        } else if (type != ControlType::None && bitFieldDepth == 0) {
            const IfrOp* governing = isCheck ? op : condition ? condition : localCondition;
            if (const EFI_STATUS status = AddControl(op, type, governing, page, offsets, readOnly); EFI_ERROR(status))
                return status;
            // Statements under a subtitle are controls of their own; a question's scope belongs to the question.
            if (op->Scope) {
                IfrCursor inner{op};
                inner.Next();
                const bool emptyScope = IsOp(inner.Op(), EFI_IFR_END_OP);
                if (type != ControlType::Subtitle || emptyScope) {
                    controlNumber = static_cast<uint16_t>(controlNumber + ScopeLength(op) / sizeof(IfrOp));
                    cursor.SkipScope();
                    continue;
                }
            }
        } else if (type != ControlType::None && op->Scope) {
            // A bit-field question: no control, and nothing of its scope either.
            cursor.SkipScope();
            continue;
        }
        if (op->Scope) {
            ++depth;
            if (!scopes.Append(op->OpCode))
                return EFI_OUT_OF_RESOURCES;
        }
        cursor.Next();
    }
    return EFI_SUCCESS;
}

EFI_STATUS FormSetParse::AddControl(const IfrOp* op, ControlType type, const IfrOp* condition, SETUP_PAGE_RECORD& page,
                                    Vector<uint32_t>& offsets, bool readOnly)
{
    const bool isCheck = type == ControlType::InconsistentIf || type == ControlType::NoSubmitIf;
    QuestionData data;
    if (!isCheck) {
        if (const EFI_STATUS status = CollectQuestionData(op, condition, data); EFI_ERROR(status))
            return status;
    }

    SETUP_CONTROL_RECORD record{};
    record.handle = entry.handle;
    record.variableId = data.variableId;
    record.questionId = type == ControlType::Rule ? OpField<uint8_t>(op, 2) : QuestionIdOf(op);
    record.devicePath = data.devicePath;
    record.type = type;
    record.pageId = page.pageId;
    record.destinationPageId = NoPage;
    if (type == ControlType::Submenu) {
        record.destinationPageId = PageOfForm(OpField<EFI_FORM_ID>(op, IfrOffset::RefFormId), page.pageId);
        if (OpLength(op) > 16)
            record.destinationQuestionId = OpField<EFI_QUESTION_ID>(op, IfrOffset::RefQuestionId);
    }
    record.flags = data.flags | ControlLoadable | (readOnly ? uint32_t{ControlReadOnly} : 0u);
    record.help = type == ControlType::Subtitle || isCheck || type == ControlType::Rule ? 0 : GetHelpToken(op);
    record.prompt =
        type == ControlType::Subtitle || type == ControlType::Text ? OpField<EFI_STRING_ID>(op, 2) : GetPromptToken(op);
    record.controlNumber = controlNumber;
    record.questionOp = isCheck ? nullptr : const_cast<IfrOp*>(op);
    record.conditionOp = const_cast<IfrOp*>(condition);
    if (type == ControlType::Rule) {
        record.conditionOp = OpLength(op) < 3 || !op->Scope
                                 ? nullptr
                                 : reinterpret_cast<IfrOp*>(const_cast<uint8_t*>(OpBytes(op)) + OpLength(op));
        record.questionOp = nullptr;
    }
    record.valueSize = data.defaultSize;
    record.defaultSize = data.defaultSize;
    record.defaultStoreCount = static_cast<uint8_t>(std::min<size_t>(data.stores.size(), UINT8_MAX));

    if ((page.flags & PageStandardFormMap) && op->Scope) {
        ForEachOpInScope(op, [&](const IfrOp* inner, size_t) {
            if (inner->OpCode == EFI_IFR_MAP_OP || inner->OpCode == EFI_IFR_READ_OP ||
                inner->OpCode == EFI_IFR_WRITE_OP)
                record.flags |= ControlFormMapExpressions;
            return true;
        });
    }

    Bytes bytes;
    const size_t d = data.defaultSize;
    if (!bytes.Resize(sizeof(record) + 2 * d + record.defaultStoreCount * (d + 2)))
        return EFI_OUT_OF_RESOURCES;
    std::memcpy(bytes.data(), &record, sizeof(record));
    CopyBytes(std::span{bytes}.subspan(sizeof(record), d), data.manufacturing);
    CopyBytes(std::span{bytes}.subspan(sizeof(record) + d, d), data.standard);
    const bool numeric = d == 1 || d == 2 || d == 4 || d == 8;
    for (size_t i = 0; numeric && i < record.defaultStoreCount; ++i) {
        uint8_t* at = bytes.data() + sizeof(record) + 2 * d + i * (d + 2);
        std::memcpy(at, &data.stores[i].id, sizeof(uint16_t));
        std::memcpy(at + 2, data.stores[i].value, d);
    }
    const auto offset = AppendControlRecord(bytes);
    if (!offset || !offsets.Append(*offset))
        return EFI_OUT_OF_RESOURCES;
    auto& added = ModelControlAt(*offset);
    if (added.IsCheckBox())
        added.type = GetCheckboxControlType(added);
    if ((added.flags & ControlInRefreshGroup) && EFI_ERROR(RegisterRefreshEventGroup(added)))
        return EFI_OUT_OF_RESOURCES;

    // The checks inside the question become controls of their own, behind it.
    for (const uint8_t kind : {EFI_IFR_INCONSISTENT_IF_OP, EFI_IFR_NO_SUBMIT_IF_OP}) {
        const bool holds = kind == EFI_IFR_INCONSISTENT_IF_OP ? data.holdsInconsistentIf : data.holdsNoSubmitIf;
        if (!holds)
            continue;
        const uint8_t marker[2] = {kind, 2};
        IfrCursor nested{op};
        if (const EFI_STATUS status = ParseFormQuestions(nested, page, offsets, reinterpret_cast<const IfrOp*>(marker));
            EFI_ERROR(status))
            return status;
    }
    return EFI_SUCCESS;
}

EFI_STATUS FormSetParse::CollectQuestionData(const IfrOp* op, const IfrOp* condition, QuestionData& data)
{
    const uint8_t flags = QuestionFlagsOf(op);
    data.questionFlags = flags;
    uint8_t refresh = 0;
    switch (op->OpCode) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
    case EFI_IFR_CHECKBOX_OP:
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
    case EFI_IFR_ACTION_OP:
    case EFI_IFR_ORDERED_LIST_OP:
        data.valueSize = GetQuestionStorageWidth(op);
        data.variableId = FindVarStoreVariable(OpField<uint16_t>(op, IfrOffset::VarStoreId), op);
        break;
    default:
        break;
    }
    if (op->OpCode == EFI_IFR_CHECKBOX_OP) {
        const uint8_t defaults = OpField<uint8_t>(op, IfrOffset::Flags);
        if (defaults & 0x03) {
            if (!data.standard.Resize(1) || !data.manufacturing.Resize(1))
                return EFI_OUT_OF_RESOURCES;
            data.defaultSize = 1;
            data.standard[0] = defaults & 0x01 ? 1 : 0;
            data.manufacturing[0] = defaults & 0x02 ? 1 : 0;
        }
    }
    if (op->OpCode == EFI_IFR_ACTION_OP && IsOp(condition, EFI_IFR_SUPPRESS_IF_OP) &&
        GetSuppressIfValue(condition, op) == PostedActionValue)
        refresh = 1;
    if ((op->OpCode == EFI_IFR_DATE_OP || op->OpCode == EFI_IFR_TIME_OP) && DateTimeStorageOf(op) == StoredInClock)
        refresh = RefreshTicksPerSecond;

    bool elementKnown = false;
    ForEachOpInScope(op, [&](const IfrOp* inner, size_t depth) {
        switch (inner->OpCode) {
        case EFI_IFR_ONE_OF_OPTION_OP: {
            const uint8_t type = OpField<uint8_t>(inner, 5);
            if (op->OpCode == EFI_IFR_ORDERED_LIST_OP && !elementKnown) {
                elementKnown = true;
                data.valueSize = static_cast<uint16_t>(OpField<uint8_t>(op, 13) * ElementSize(type));
            }
            const uint8_t optionFlags = OpField<uint8_t>(inner, 4);
            if (depth == 1 && (optionFlags & 0x30) && data.valueSize != 0) {
                data.defaultSize = data.valueSize;
                if (optionFlags & 0x10)
                    CopyTypedValue(type, inner, 6, data.standard, data.valueSize);
                if (optionFlags & 0x20)
                    CopyTypedValue(type, inner, 6, data.manufacturing, data.valueSize);
            }
            break;
        }
        case EFI_IFR_DEFAULT_OP:
            ReadDefaultOp(inner, data);
            break;
        case EFI_IFR_REFRESH_OP: {
            const uint8_t interval = OpField<uint8_t>(inner, 2);
            refresh = interval < RefreshIntervalLimit ? static_cast<uint8_t>(interval * RefreshTicksPerSecond) : 255;
            break;
        }
        case EFI_IFR_REFRESH_ID_OP:
            data.flags |= ControlInRefreshGroup;
            break;
        case EFI_IFR_VARSTORE_DEVICE_OP:
            data.devicePath = OpField<EFI_STRING_ID>(inner, 2);
            break;
        case EFI_IFR_INCONSISTENT_IF_OP:
            data.holdsInconsistentIf = true;
            break;
        case EFI_IFR_NO_SUBMIT_IF_OP:
            data.holdsNoSubmitIf = true;
            break;
        case EFI_IFR_LOCKED_OP:
            data.flags |= ControlReadOnly;
            break;
        default:
            break;
        }
        return true;
    });
    data.flags |= uint32_t{refresh} << SETUP_CONTROL_RECORD::RefreshCountShift;
    if (flags & QuestionReadOnly)
        data.flags |= ControlReadOnly;
    if (flags & QuestionCallback)
        data.flags |= ControlInteractive;
    if (flags & QuestionResetRequired)
        data.flags |= ControlResetRequired;
    if (!data.manufacturing.Resize(data.defaultSize) || !data.standard.Resize(data.defaultSize))
        data.defaultSize = 0;
    return EFI_SUCCESS;
}

void FormSetParse::ReadDefaultOp(const IfrOp* op, QuestionData& data)
{
    constexpr size_t ValueField = 5;
    const auto id = OpField<uint16_t>(op, 2);
    const auto type = OpField<uint8_t>(op, 4);
    size_t size = data.valueSize;
    if (type == EFI_IFR_TYPE_BUFFER && size == 0)
        size = OpLength(op) > ValueField ? OpLength(op) - ValueField : 0;
    if (type == EFI_IFR_TYPE_REF)
        size = sizeof(EFI_HII_REF);
    if (op->Scope && type > EFI_IFR_TYPE_BUFFER) {
        data.flags |= ControlExpressionDefault;
        return;
    }
    Bytes value;
    if (type == EFI_IFR_TYPE_OTHER) {
        // The value of a nested value op that holds a constant.
        IfrCursor cursor{op};
        cursor.Next();
        const IfrOp* inner = IsOp(cursor.Op(), EFI_IFR_VALUE_OP) && cursor.Next() ? cursor.Op() : nullptr;
        const uint8_t opcode = inner ? inner->OpCode : 0;
        if (opcode < EFI_IFR_UINT8_OP || opcode > EFI_IFR_UINT64_OP || size == 0) {
            data.flags |= ControlExpressionDefault;
            return;
        }
        CopyTypedValue(static_cast<uint8_t>(opcode - EFI_IFR_UINT8_OP), inner, 2, value, size);
    } else if (type == EFI_IFR_TYPE_STRING && size > sizeof(EFI_STRING_ID)) {
        // A text question's default is the text, not the id that names it.
        const WideString text = GetHiiString(entry.handle, OpField<EFI_STRING_ID>(op, ValueField));
        if (!value.Resize(size))
            return;
        CopyBytes(value, BytesOfRange(text.View()));
    } else {
        CopyTypedValue(type, op, ValueField, value, size);
    }
    if (size == 0 || value.size() != size)
        return;
    data.defaultSize = static_cast<uint16_t>(size);
    if (id == StandardDefaultId)
        (void)data.standard.Assign(value);
    if (id == ManufacturingDefaultId)
        (void)data.manufacturing.Assign(value);
    DefaultStoreEntry store{id, {}};
    CopyBytes(store.value, value);
    (void)data.stores.Append(store);
}

EFI_STATUS FormSetParse::AddVarStore(const IfrOp* op)
{
    SETUP_VARIABLE_RECORD record{};
    size_t nameOffset = 0;
    switch (op->OpCode) {
    case EFI_IFR_VARSTORE_OP:
        record.guid = OpField<EFI_GUID>(op, 2);
        record.varStoreId = OpField<uint16_t>(op, 18);
        record.size = OpField<uint16_t>(op, 20);
        nameOffset = 22;
        break;
    case EFI_IFR_VARSTORE_NAME_VALUE_OP:
        record.varStoreId = OpField<uint16_t>(op, 2);
        record.guid = OpField<EFI_GUID>(op, 4);
        record.flags = VariableNameValue;
        break;
    default:
        record.varStoreId = OpField<uint16_t>(op, 2);
        record.guid = OpField<EFI_GUID>(op, 4);
        record.attributes = OpField<uint32_t>(op, 20);
        record.size = OpField<uint16_t>(op, 24);
        record.flags = VariableDirect;
        nameOffset = 26;
        break;
    }
    for (size_t i = 0; nameOffset != 0 && i < MaximumNameLength && nameOffset + i < OpLength(op); ++i) {
        const auto c = OpField<uint8_t>(op, nameOffset + i);
        if (c == 0)
            break;
        record.name[i] = c;
    }
    record.handle = entry.handle;

    std::optional<uint32_t> match;
    for (size_t i = 0; i < Model.variables.size() && !match; ++i) {
        SETUP_VARIABLE_RECORD& each = *Model.variables[i];
        if (each.guid != record.guid)
            continue;
        if (record.flags & VariableNameValue) {
            if ((each.flags & VariableNameValue) && each.handle == entry.handle && each.varStoreId == record.varStoreId)
                match = static_cast<uint32_t>(i);
            continue;
        }
        if (ViewOf(each.name, std::size(each.name)) != ViewOf(record.name, std::size(record.name)) ||
            (each.flags & VariableNameValue))
            continue;
        const auto id = static_cast<uint32_t>(i);
        if (each.handle == entry.handle || IsDirectNvramVariable(id, each) ||
            (!each.handle && each.size == record.size))
            match = id;
    }
    if (match) {
        SETUP_VARIABLE_RECORD& each = *Model.variables[*match];
        each.handle = entry.handle;
        each.flags = record.flags;
        each.varStoreId = record.varStoreId;
        if (!(record.flags & VariableNameValue))
            each.size = record.size;
        if (record.attributes)
            each.attributes = record.attributes;
    } else {
        match = AddVariableRecord(record);
        if (!match)
            return EFI_OUT_OF_RESOURCES;
    }
    return varStores.Append({static_cast<uint16_t>(record.varStoreId), *match}) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// A question without a varstore keeps its value in a variable of its own that is never stored.
uint32_t FormSetParse::PrivateVariable(uint16_t size)
{
    SETUP_VARIABLE_RECORD record{};
    record.flags = VariableCacheOnly | VariableReadOnly;
    record.handle = entry.handle;
    record.size = size;
    return AddVariableRecord(record).value_or(NoVariable);
}

uint32_t FormSetParse::FindVarStoreVariable(uint16_t varStoreId, const IfrOp* question)
{
    const auto node = std::ranges::find(varStores, varStoreId, &VarStoreNode::varStoreId);
    const bool valued = question->OpCode != EFI_IFR_ACTION_OP && question->OpCode != EFI_IFR_REF_OP;
    if (varStoreId == 0 || node == varStores.end())
        return valued ? PrivateVariable(std::max<uint16_t>(GetQuestionStorageWidth(question), 1)) : NoVariable;
    SETUP_VARIABLE_RECORD& base = *Model.variables[node->variableId];
    if (!(base.flags & VariableNameValue))
        return node->variableId;

    const auto nameId = OpField<EFI_STRING_ID>(question, IfrOffset::VarStoreInfo);
    const WideString name = GetHiiString(entry.handle, nameId);
    const WideView wanted = name.View().substr(0, MaximumNameLength);
    const uint16_t width = GetQuestionStorageWidth(question);
    for (size_t i = 0; i < Model.variables.size(); ++i) {
        const auto& each = *Model.variables[i];
        if ((each.flags & VariableNameValue) && each.handle == entry.handle && each.guid == base.guid &&
            each.varStoreId == base.varStoreId && ViewOf(each.name, std::size(each.name)) == wanted)
            return static_cast<uint32_t>(i);
    }
    if (ViewOf(base.name, std::size(base.name)).empty()) {
        CopyText(base.name, wanted);
        base.size = width;
        base.nameId = nameId;
        return node->variableId;
    }
    SETUP_VARIABLE_RECORD named = base;
    std::ranges::fill(named.name, u'\0');
    CopyText(named.name, wanted);
    named.size = width;
    named.nameId = nameId;
    return AddVariableRecord(named).value_or(NoVariable);
}

} // namespace

EFI_STATUS ParseFormSet(FORMSET_ENTRY& entry)
{
    Model.pageRemap.Clear();
    return FormSetParse{entry}.Run();
}

ControlType GetCheckboxControlType(const SETUP_CONTROL_RECORD& control)
{
    constexpr EFI_GUID SwitchLook = "7FDE1BF0-D936-4E50-AEF6-56A16D461CB6"_guid;
    bool isSwitch = false;
    ForEachOpInScope(control.questionOp, [&](const IfrOp* op, size_t) {
        isSwitch = op->OpCode == EFI_IFR_GUID_OP && OpField<EFI_GUID>(op, 2) == SwitchLook;
        return !isSwitch;
    });
    return isSwitch ? ControlType::Switch : ControlType::CheckBox;
}
