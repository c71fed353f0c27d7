#include "engine/forms/question_values.h"

#include "common/debug.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/forms/callback_context.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/config_strings.h"
#include "engine/forms/expression.h"
#include "engine/forms/hii_access.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/forms/setup_model.h"
#include "engine/variables/cache_neighbours.h"
#include "engine/variables/variable_cache.h"
#include "uefi/hii_config_access.h"

bool ConfigInCallback;
bool CallbacksRunning;
uint64_t RunningBrowserAction;
bool DiscardMark;

namespace {

constexpr size_t ContextDepth = 10;
constexpr size_t VisitedGrowth = 50;
constexpr EFI_GUID NetworkDriverGuid = "A31ABB16-C627-475B-988E-7EE0776740F3"_guid;
constexpr uint32_t DefaultAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

struct {
    CallbackContext entries[ContextDepth]{};
    size_t depth = 0;
} Contexts;

Vector<uint32_t> VisitedPages;

WideView NameOf(const SETUP_VARIABLE_RECORD& variable)
{
    return ViewOf(variable.name, std::size(variable.name));
}

uint32_t AttributesOf(const SETUP_VARIABLE_RECORD& variable)
{
    return variable.attributes ? variable.attributes : DefaultAttributes;
}

const EFI_HII_CONFIG_ACCESS_PROTOCOL* DriverConfigAccess(EFI_HII_HANDLE handle)
{
    EFI_HANDLE driver = nullptr;
    if (EFI_ERROR(LocateHiiProtocols()) || EFI_ERROR(Hii.database->GetPackageListHandle(Hii.database, handle, &driver)))
        return nullptr;
    return HandleProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(driver);
}

// The value of the name behind the header: "&NAME=" digits.
WideView NamedValue(WideView results, WideView name)
{
    const size_t header = results.find(u"&PATH=");
    if (header == WideView::npos)
        return {};
    for (size_t at = results.find(u'&', header + 1); at != WideView::npos; at = results.find(u'&', at + 1)) {
        const WideView rest = results.substr(at + 1);
        if (rest.starts_with(name) && rest.substr(name.size()).starts_with(u"="))
            return rest.substr(name.size() + 1);
    }
    return {};
}

EFI_STATUS ExtractVariable(const SETUP_VARIABLE_RECORD& variable, const WideString& request, WideString& results)
{
    const CallbackContextScope context{variable.handle, 0};
    const ConfigCallScope calling;
    const char16_t* progress = nullptr;
    char16_t* answer = nullptr;
    EFI_STATUS status;
    if (variable.flags & VariableNameValue) {
        const auto* access = DriverConfigAccess(variable.handle);
        status = access ? access->ExtractConfig(access, request.CStr(), &progress, &answer) : EFI_NOT_FOUND;
    } else {
        status = Hii.routing->ExtractConfig(Hii.routing, request.CStr(), &progress, &answer);
    }
    results = WideString::Adopt(answer);
    return !EFI_ERROR(status) && !answer ? EFI_NOT_FOUND : status;
}

// A driver may serve a buffer varstore under a name of its own, other than the one its forms give it, and refuse
// the forms' name. What it holds, asked without a request, names its storage; the answer is kept for the varstore,
// so that each driver is asked once, whether it named one or not.
struct DriverStoreName {
    EFI_HII_HANDLE handle;
    EFI_GUID guid;
    char16_t formsName[std::size(SETUP_VARIABLE_RECORD{}.name)];
    char16_t driverName[std::size(SETUP_VARIABLE_RECORD{}.name)]; // empty: the driver named none
};
Vector<DriverStoreName> DriverStoreNames;

const DriverStoreName* FindDriverStoreName(const SETUP_VARIABLE_RECORD& variable)
{
    const auto found = std::ranges::find_if(DriverStoreNames, [&](const DriverStoreName& each) {
        return each.handle == variable.handle && each.guid == variable.guid &&
               ViewOf(each.formsName, std::size(each.formsName)) == NameOf(variable);
    });
    return found == DriverStoreNames.end() ? nullptr : &*found;
}

// The name under which the driver answers for what it holds of the vendor; empty when it names none.
WideString AskDriverStoreName(const SETUP_VARIABLE_RECORD& variable)
{
    const auto* access = DriverConfigAccess(variable.handle);
    if (!access)
        return {};
    const CallbackContextScope context{variable.handle, 0};
    const ConfigCallScope calling;
    const char16_t* progress = nullptr;
    char16_t* answer = nullptr;
    const EFI_STATUS status = access->ExtractConfig(access, nullptr, &progress, &answer);
    const WideString all = WideString::Adopt(answer);
    return EFI_ERROR(status) || !all ? WideString{} : FindStorageName(all.View(), variable.guid);
}

// True when a name was learned now, so that a refused call is worth one more try.
bool LearnDriverStoreName(const SETUP_VARIABLE_RECORD& variable)
{
    if (variable.flags & VariableNameValue || FindDriverStoreName(variable))
        return false;
    const WideString name = AskDriverStoreName(variable);
    DriverStoreName learned{variable.handle, variable.guid, {}, {}};
    CopyText(learned.formsName, NameOf(variable));
    const bool usable = name && name.View() != NameOf(variable) && name.View().size() < std::size(learned.driverName);
    if (usable)
        CopyText(learned.driverName, name.View());
    if (!DriverStoreNames.Append(learned) || !usable)
        return false;
    PrintDebugMessage("Setup: varstore %s is served as %s\n", static_cast<const char16_t*>(learned.formsName),
                      static_cast<const char16_t*>(learned.driverName));
    return true;
}

// The variable as its driver names it.
SETUP_VARIABLE_RECORD AsServed(const SETUP_VARIABLE_RECORD& variable)
{
    SETUP_VARIABLE_RECORD served = variable;
    if (const auto* known = FindDriverStoreName(variable); known && known->driverName[0] != 0)
        CopyText(served.name, ViewOf(known->driverName, std::size(known->driverName)));
    return served;
}

bool IsSubmenuLike(const SETUP_CONTROL_RECORD& control)
{
    return control.type == ControlType::Submenu || control.type == ControlType::StaticLink;
}

// The orders are written by the commit, which knows the option lists behind them.
bool IsOrderVariable(uint32_t id)
{
    return id == BootOrderVariable || id == LegacyDevOrderVariable || id == DriverOrderVariable;
}

EFI_STATUS WriteWholeVariable(uint32_t id, const SETUP_VARIABLE_RECORD& variable, ByteSpan data)
{
    if (variable.flags & (VariableReadOnly | VariableCacheOnly))
        return EFI_SUCCESS;
    if (IsDirectNvramVariable(id, variable)) {
        const auto name = WideString::Copy(NameOf(variable));
        return name ? WriteVariable(name.CStr(), variable.guid, AttributesOf(variable), data) : EFI_OUT_OF_RESOURCES;
    }
    return WriteVariableViaConfig(variable, data);
}

struct PendingVariable {
    uint32_t id;
    Bytes data;
};

// Visits the value questions of a page and of the pages that its links lead to, each page once.
template <typename Visit>
EFI_STATUS ForEachPageQuestion(size_t pageIndex, const Visit& visit)
{
    AddVisitedPage(pageIndex);
    uint32_t count = 0;
    if (const EFI_STATUS status = GetPageControlCount(pageIndex, &count); EFI_ERROR(status))
        return status;
    for (uint32_t i = 0; i < count; ++i) {
        SETUP_CONTROL_RECORD* control = nullptr;
        if (const EFI_STATUS status = GetPageControl(pageIndex, i, &control); EFI_ERROR(status))
            return status;
        if (!control->questionOp)
            continue;
        if (!IsSubmenuLike(*control)) {
            visit(*control);
        } else if (control->destinationPageId != NoPage && !IsPageVisited(control->destinationPageId)) {
            if (const EFI_STATUS status = ForEachPageQuestion(control->destinationPageId, visit); EFI_ERROR(status))
                return status;
        }
    }
    return EFI_SUCCESS;
}

// Gathers what the page and its sub-pages hold, one copy per variable, patched with the cached bytes.
EFI_STATUS GatherPage(size_t pageIndex, Vector<PendingVariable>& pending)
{
    return ForEachPageQuestion(pageIndex, [&](const SETUP_CONTROL_RECORD& control) {
        const uint32_t id = control.variableId;
        const uint16_t width = QuestionWidth(control);
        if (!VariableRecord(id) || IsOrderVariable(id) || width == 0)
            return;
        auto found = std::ranges::find(pending, id, &PendingVariable::id);
        if (found == pending.end()) {
            Bytes stored = ReadVariableById(id);
            if (stored.empty())
                stored = CopyCachedVariable(id);
            if (stored.empty() || !pending.Append({id, std::move(stored)}))
                return;
            found = pending.end() - 1;
        }
        const uint16_t offset = GetQuestionVarOffset(control);
        if (offset + width <= found->data.size())
            GetControlValue(id, offset, width, found->data.data() + offset);
    });
}

EFI_STATUS DiscardPage(size_t pageIndex)
{
    return ForEachPageQuestion(pageIndex, [](const SETUP_CONTROL_RECORD& control) {
        const uint16_t width = QuestionWidth(control);
        const uint16_t offset = GetQuestionVarOffset(control);
        const Bytes stored = width ? ReadVariableById(control.variableId) : Bytes{};
        if (offset + width <= stored.size())
            AccessCachedBytes(CacheAccess::Write, VariableCache.get(), control.variableId, offset, width,
                              const_cast<uint8_t*>(stored.data()) + offset);
    });
}

uint8_t Bounded(uint8_t value, uint8_t limit, uint8_t current, uint8_t fallback)
{
    if (value <= limit)
        return value;
    return current <= limit ? current : fallback;
}

} // namespace

CallbackContext CurrentCallbackContext()
{
    return Contexts.depth ? Contexts.entries[Contexts.depth - 1] : CallbackContext{};
}

bool SetCallbackContext(EFI_HII_HANDLE handle, uint32_t variableId)
{
    if (!handle) {
        if (Contexts.depth)
            Contexts.entries[--Contexts.depth] = {};
        return true;
    }
    if (Contexts.depth == ContextDepth)
        return false;
    Contexts.entries[Contexts.depth++] = {handle, variableId};
    return true;
}

uint16_t QuestionWidth(const SETUP_CONTROL_RECORD& control)
{
    if (control.type != ControlType::OrderedList)
        return GetQuestionStorageWidth(control.questionOp);
    const auto element = GetOptionValueType(control);
    return static_cast<uint16_t>(element ? element->size * OpField<uint8_t>(control.questionOp, 13) : 0);
}

namespace {

EFI_STATUS ReadServedVariable(const SETUP_VARIABLE_RECORD& variable, uint32_t offset, uint32_t width, Bytes& value)
{
    WideString request;
    if (const EFI_STATUS status = BuildVariableConfigRequest(variable, request); EFI_ERROR(status))
        return status;
    const bool nameValue = variable.flags & VariableNameValue;
    const bool built = nameValue ? request.Append(u"&") && request.Append(NameOf(variable))
                                 : !EFI_ERROR(AppendOffsetWidth(request, offset, width));
    if (!built)
        return EFI_OUT_OF_RESOURCES;
    WideString results;
    if (const EFI_STATUS status = ExtractVariable(variable, request, results); EFI_ERROR(status))
        return status;
    if (const EFI_STATUS status = CheckConfigResponse(results, nameValue); EFI_ERROR(status))
        return status;
    if (nameValue) {
        const WideView digits = NamedValue(results, NameOf(variable));
        return digits.empty() ? EFI_NOT_FOUND : DecodeConfigStringBuffer(digits, width, value);
    }
    const size_t at = results.View().find(u"&VALUE=");
    Bytes decoded = DecodeConfigNumber(results.View().substr(at + 7));
    if (!decoded.Resize(width))
        return EFI_OUT_OF_RESOURCES;
    value = std::move(decoded);
    return EFI_SUCCESS;
}

EFI_STATUS WriteServedVariable(const SETUP_VARIABLE_RECORD& variable, ByteSpan data)
{
    WideString config;
    if (const EFI_STATUS status = BuildVariableConfigRequest(variable, config); EFI_ERROR(status))
        return status;
    bool built = false;
    if (variable.flags & VariableNameValue) {
        const WideString value = EncodeConfigValue(data);
        built = value && config.Append(u"&") && config.Append(NameOf(variable)) && config.Append(u"=") &&
                config.Append(value.View()) && config.Append(u"&");
    } else {
        const WideString value = EncodeConfigHex(data, 2 * data.size());
        built = value && !EFI_ERROR(AppendOffsetWidth(config, 0, data.size())) && config.Append(u"&VALUE=") &&
                config.Append(value.View());
    }
    if (!built)
        return EFI_OUT_OF_RESOURCES;
    const ConfigCallScope calling;
    const char16_t* progress = nullptr;
    return Hii.routing->RouteConfig(Hii.routing, config.CStr(), &progress);
}

} // namespace

EFI_STATUS ReadVariableViaConfig(const SETUP_VARIABLE_RECORD& variable, uint32_t offset, uint32_t width, Bytes& value)
{
    EFI_STATUS status = ReadServedVariable(AsServed(variable), offset, width, value);
    if (status == EFI_NOT_FOUND && LearnDriverStoreName(variable))
        status = ReadServedVariable(AsServed(variable), offset, width, value);
    return status;
}

EFI_STATUS WriteVariableViaConfig(const SETUP_VARIABLE_RECORD& variable, ByteSpan data)
{
    // The network driver's settings are never written through the browser's configuration.
    if (NameOf(variable) == u"UndiNVData" && variable.guid == NetworkDriverGuid)
        return EFI_SUCCESS;
    EFI_STATUS status = WriteServedVariable(AsServed(variable), data);
    if (status == EFI_NOT_FOUND && LearnDriverStoreName(variable))
        status = WriteServedVariable(AsServed(variable), data);
    return status;
}

EFI_STATUS ReadFormSetVariable(const SETUP_VARIABLE_RECORD& variable, uint32_t offset, uint32_t width, Bytes& value)
{
    return ReadVariableViaConfig(variable, offset, width, value);
}

EFI_STATUS WriteFormSetVariable(const SETUP_VARIABLE_RECORD& variable, ByteSpan data)
{
    return WriteVariableViaConfig(variable, data);
}

EFI_STATUS LoadControlValue(const SETUP_CONTROL_RECORD& control)
{
    const uint16_t offset = GetQuestionVarOffset(control);
    const uint16_t stored = QuestionWidth(control);
    const uint16_t held = control.type == ControlType::OrderedList ? stored : GetControlValueWidth(control);
    const auto* variable = VariableRecord(control.variableId);
    if (!variable || variable->flags & VariableCacheOnly)
        return EFI_SUCCESS;
    Bytes bytes;
    if (IsDirectNvramVariable(control.variableId, *variable)) {
        const auto name = WideString::Copy(NameOf(*variable));
        const Bytes whole = ReadVariableToPool(name.CStr(), variable->guid);
        if (whole.empty() || offset + held > whole.size() || !bytes.AppendRange(std::span{whole}.subspan(offset, held)))
            return EFI_SUCCESS;
    } else if (offset + held > variable->size || EFI_ERROR(ReadVariableViaConfig(*variable, offset, held, bytes))) {
        return EFI_SUCCESS;
    }
    if (stored > held)
        return EFI_UNSUPPORTED;
    switch (control.type) {
    case ControlType::Date:
    case ControlType::Time:
        if (DateTimeStorageOf(control.questionOp) != StoredInVariable)
            return EFI_SUCCESS;
        return EFI_UNSUPPORTED;
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Switch:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::OrderedList:
    case ControlType::String:
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    Bytes cached;
    if (!cached.Resize(stored))
        return EFI_OUT_OF_RESOURCES;
    GetControlValue(control.variableId, offset, stored, cached.data());
    if (!std::ranges::equal(cached, std::span{bytes}.first(stored)))
        return AccessCachedBytes(CacheAccess::Write, VariableCache.get(), control.variableId, offset, stored,
                                 bytes.data());
    if (control.flags & ControlInteractive)
        return InvokeQuestionCallback(control, control.questionId, RequestRetrieve);
    return EFI_SUCCESS;
}

EFI_STATUS GetDateTimeValue(const SETUP_CONTROL_RECORD& control, EFI_TIME& time)
{
    const IfrOp* op = control.questionOp;
    const uint8_t kind = op ? DateTimeStorageOf(op) : uint8_t{StoredInClock};
    switch (kind) {
    case StoredInVariable:
        if (control.type == ControlType::Date) {
            EFI_HII_DATE date{};
            const EFI_STATUS status =
                GetControlValue(control.variableId, GetQuestionVarOffset(control), sizeof(date), &date);
            time.Year = date.Year;
            time.Month = date.Month;
            time.Day = date.Day;
            return status;
        } else {
            EFI_HII_TIME clock{};
            const EFI_STATUS status =
                GetControlValue(control.variableId, GetQuestionVarOffset(control), sizeof(clock), &clock);
            time.Hour = clock.Hour;
            time.Minute = clock.Minute;
            time.Second = clock.Second;
            return status;
        }
    case StoredInClock:
        return RuntimeServices->GetTime(&time, nullptr);
    case StoredAsWakeup: {
        bool enabled = false, pending = false;
        return RuntimeServices->GetWakeupTime ? RuntimeServices->GetWakeupTime(&enabled, &pending, &time)
                                              : EFI_UNSUPPORTED;
    }
    default:
        return EFI_UNSUPPORTED;
    }
}

EFI_STATUS SetDateTimeValue(const SETUP_CONTROL_RECORD& control, const EFI_TIME& time)
{
    const IfrOp* op = control.questionOp;
    const uint8_t kind = op ? DateTimeStorageOf(op) : uint8_t{StoredInClock};
    if (kind == StoredInClock)
        return RuntimeServices->SetTime(&time);
    if (kind == StoredAsWakeup)
        return RuntimeServices->SetWakeupTime ? RuntimeServices->SetWakeupTime(true, &time) : EFI_UNSUPPORTED;
    if (kind != StoredInVariable)
        return EFI_UNSUPPORTED;
    // A field out of its range keeps the value it has now.
    EFI_TIME current{};
    GetDateTimeValue(control, current);
    const uint16_t offset = GetQuestionVarOffset(control);
    if (control.type == ControlType::Date) {
        const EFI_HII_DATE date{time.Year, Bounded(time.Month, 12, current.Month, 1),
                                Bounded(time.Day, 31, current.Day, 1)};
        return SetControlValue(control.variableId, offset, sizeof(date), &date);
    }
    const EFI_HII_TIME clock{Bounded(time.Hour, 23, current.Hour, 0), Bounded(time.Minute, 59, current.Minute, 0),
                             Bounded(time.Second, 59, current.Second, 0)};
    return SetControlValue(control.variableId, offset, sizeof(clock), &clock);
}

bool IsPageVisited(size_t pageIndex)
{
    return VisitedPages.Contains(static_cast<uint32_t>(pageIndex));
}

void AddVisitedPage(size_t pageIndex)
{
    if (!IsPageVisited(pageIndex) && VisitedPages.Reserve(AlignUp(VisitedPages.size() + 1, VisitedGrowth)))
        (void)VisitedPages.Append(static_cast<uint32_t>(pageIndex));
}

void ClearVisitedPages()
{
    VisitedPages.Clear();
}

EFI_STATUS SavePageValues(size_t pageIndex)
{
    Vector<PendingVariable> pending;
    EFI_STATUS status = GatherPage(pageIndex, pending);
    for (const PendingVariable& variable : pending) {
        const EFI_STATUS written = WriteWholeVariable(variable.id, *VariableRecord(variable.id), variable.data);
        if (!EFI_ERROR(status) && EFI_ERROR(written))
            status = written;
    }
    return status;
}

EFI_STATUS DiscardPageValues(size_t pageIndex)
{
    return DiscardPage(pageIndex);
}

bool IsEncodedPassword(const SETUP_CONTROL_RECORD& control)
{
    return control.variableId == PasswordVariable || control.variableId == DriveSecurityVariable;
}

EFI_STATUS ApplyDefaultStore(const SETUP_CONTROL_RECORD& control, uint16_t defaultStoreId)
{
    SETUP_PAGE_RECORD* page = nullptr;
    if (const EFI_STATUS status = GetPageRecord(control.pageId, &page); EFI_ERROR(status))
        return status;
    EFI_STATUS status = EFI_SUCCESS;
    ForEachPageControl(*page, [&](const SETUP_CONTROL_RECORD& each) {
        const uint16_t width = GetQuestionStorageWidth(each.questionOp);
        const uint16_t offset = GetQuestionVarOffset(each);
        const size_t d = each.defaultSize;
        const bool filled = d == 1 || d == 2 || d == 4 || d == 8;
        const auto* entries = reinterpret_cast<const uint8_t*>(&each + 1) + 2 * d;
        for (size_t i = 0; filled && width && i < each.defaultStoreCount; ++i) {
            uint16_t id = 0;
            std::memcpy(&id, entries + i * (d + 2), sizeof(id));
            if ((id & 0xFF) != (defaultStoreId & 0xFF))
                continue;
            uint64_t value = 0;
            std::memcpy(&value, entries + i * (d + 2) + 2, d);
            status =
                SetControlValue(each.variableId, offset, std::min<uint16_t>(width, static_cast<uint16_t>(d)), &value);
        }
        if (each.flags & ControlExpressionDefault) {
            uint64_t value = 0;
            const uint16_t valueWidth = std::min<uint16_t>(EvaluateDefaultExpression(each, value), width);
            if (valueWidth != 0) {
                status = SetControlValue(each.variableId, offset, valueWidth, &value);
                if (defaultStoreId == 1)
                    AccessCachedBytes(CacheAccess::Write, StandardDefaults.get(), each.variableId, offset, valueWidth,
                                      &value);
            }
        }
        return true;
    });
    return status;
}

uint16_t EvaluateDefaultExpression(const SETUP_CONTROL_RECORD& control, uint64_t& value)
{
    const IfrOp* defaultOp = nullptr;
    ForEachOpInScope(control.questionOp, [&](const IfrOp* op, size_t) {
        if (op->OpCode == EFI_IFR_DEFAULT_OP)
            defaultOp = op;
        return defaultOp == nullptr;
    });
    if (!defaultOp)
        return 0;
    IfrCursor next{defaultOp};
    next.Next();
    SETUP_CONTROL_RECORD probe = control;
    probe.conditionOp = const_cast<IfrOp*>(next.Op());
    IFR_STACK_VALUE result{};
    uint64_t consumed = 0;
    if (!probe.conditionOp || EFI_ERROR(EvaluateExpression(probe, result, consumed)) || !result.IsScalar())
        return 0;
    const uint16_t width = std::min<uint16_t>(GetControlValueWidth(control), sizeof(value));
    value = result.Number();
    return width;
}
