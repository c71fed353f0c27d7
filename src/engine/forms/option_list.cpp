#include "engine/forms/option_list.h"

#include "engine/forms/callback_context.h"
#include "engine/forms/conditions.h"
#include "engine/forms/hii_access.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "engine/text/strings.h"

namespace {

constexpr size_t OptionGrowth = 10;

uint64_t OptionValue(const IfrOp* option)
{
    constexpr size_t ValueField = 6;
    switch (OpField<uint8_t>(option, 5)) {
    case EFI_IFR_TYPE_NUM_SIZE_16:
        return OpField<uint16_t>(option, ValueField);
    case EFI_IFR_TYPE_NUM_SIZE_32:
        return OpField<uint32_t>(option, ValueField);
    case EFI_IFR_TYPE_NUM_SIZE_64:
        return OpField<uint64_t>(option, ValueField);
    default:
        return OpField<uint8_t>(option, ValueField);
    }
}

// Visits the options of the question that no suppress-if hides. Only the outermost suppress-if inside the question
// is asked.
template <typename Visitor>
void ForEachShownOption(const SETUP_CONTROL_RECORD& control, Visitor visit)
{
    const IfrOp* suppressIf = nullptr;
    size_t suppressDepth = 0;
    ForEachOpInScope(control.questionOp, [&](const IfrOp* op, size_t depth) {
        if (suppressIf && depth <= suppressDepth) {
            suppressIf = nullptr;
            suppressDepth = 0;
        }
        if (op->OpCode == EFI_IFR_SUPPRESS_IF_OP && !suppressIf && op->Scope) {
            suppressIf = op;
            suppressDepth = depth;
            return true;
        }
        if (op->OpCode != EFI_IFR_ONE_OF_OPTION_OP)
            return true;
        if (suppressIf && IsOptionSuppressed(control, suppressIf, op))
            return true;
        return visit(op);
    });
}

} // namespace

EFI_STATUS GetOptionList(const SETUP_CONTROL_RECORD& control, OptionList& list)
{
    const IfrOp* op = control.questionOp;
    const bool checkBox = IsOp(op, EFI_IFR_CHECKBOX_OP);
    if (checkBox)
        list.strings = OwnPackageList();
    if (QuestionFlagsOf(op) & QuestionCallback) {
        list.callback = true;
        list.question = QuestionIdOf(op);
    }
    list.ids.Reset();
    list.values.Reset();
    if (!list.ids.Reserve(checkBox ? 2 : OptionGrowth) || !list.values.Reserve(checkBox ? 2 : OptionGrowth))
        return EFI_OUT_OF_RESOURCES;
    if (checkBox) {
        (void)list.ids.Append(CheckBoxDisabledString);
        (void)list.values.Append(0);
        (void)list.ids.Append(CheckBoxEnabledString);
        (void)list.values.Append(1);
        return EFI_SUCCESS;
    }
    bool complete = true;
    ForEachShownOption(control, [&](const IfrOp* option) {
        complete = list.ids.Append(OpField<EFI_STRING_ID>(option, 2)) && list.values.Append(OptionValue(option));
        return complete;
    });
    return complete ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

std::optional<OptionValueType> GetOptionValueType(const SETUP_CONTROL_RECORD& control)
{
    std::optional<OptionValueType> found;
    ForEachShownOption(control, [&](const IfrOp* option) {
        switch (OpField<uint8_t>(option, 5)) {
        case EFI_IFR_TYPE_NUM_SIZE_16:
            found = OptionValueType{1, 2};
            break;
        case EFI_IFR_TYPE_NUM_SIZE_32:
            found = OptionValueType{2, 4};
            break;
        case EFI_IFR_TYPE_NUM_SIZE_64:
            found = OptionValueType{3, 8};
            break;
        default:
            found = OptionValueType{0, 1};
            break;
        }
        return false;
    });
    return found;
}

bool IsOptionSuppressed(const SETUP_CONTROL_RECORD& control, const IfrOp* suppressIf, const IfrOp* option)
{
    SETUP_CONTROL_RECORD probe{};
    probe.handle = control.handle;
    probe.pageId = control.pageId;
    probe.questionId = control.questionId;
    probe.variableId = NoVariable;
    probe.conditionOp = const_cast<IfrOp*>(suppressIf);
    probe.questionOp = const_cast<IfrOp*>(option);
    return EvaluateControlCondition(probe) == ControlSuppressed;
}

uint16_t GetSuppressIfValue(const IfrOp* suppressIf, const IfrOp* position)
{
    constexpr uint16_t None = 0xFFFF;
    if (!IsOp(suppressIf, EFI_IFR_SUPPRESS_IF_OP))
        return None;
    const IfrOp* last = suppressIf;
    bool reached = false;
    ForEachOpInScope(suppressIf, [&](const IfrOp* op, size_t) {
        reached = op == position;
        if (op->OpCode == EFI_IFR_SUPPRESS_IF_OP)
            last = op;
        return !reached;
    });
    if (!reached)
        return None;
    uint16_t value = None;
    IfrCursor cursor{last};
    cursor.Next();
    for (const IfrOp* op; (op = cursor.Op()) != nullptr && op != position; cursor.Next()) {
        if (op->OpCode == EFI_IFR_END_OP)
            break;
        if (op->OpCode == EFI_IFR_EQ_ID_VAL_OP) {
            value = OpField<uint16_t>(op, 4);
            break;
        }
    }
    return value;
}

EFI_STATUS FindControlByQuestionId(size_t pageIndex, EFI_QUESTION_ID question, size_t* controlIndex)
{
    SETUP_PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(pageIndex, &page)))
        return EFI_NOT_FOUND;
    for (uint32_t i = 0; i < page->controlCount; ++i) {
        const auto& control = SetupData.ControlAt(page->controlOffsets[i]);
        if (QuestionIdOf(control.questionOp) == question) {
            *controlIndex = i;
            return EFI_SUCCESS;
        }
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS RouteActionConfig(const SETUP_CONTROL_RECORD* control)
{
    constexpr size_t LongActionLength = 15;
    if (!control || !control->questionOp)
        return EFI_UNSUPPORTED;
    const IfrOp* op = control->questionOp;
    const auto configId = OpField<EFI_STRING_ID>(op, IfrOffset::ActionConfig);
    if (!IsOp(op, EFI_IFR_ACTION_OP) || OpLength(op) < LongActionLength || configId == 0)
        return EFI_SUCCESS;
    const WideString config = GetHiiString(control->handle, configId);
    if (config.IsEmpty())
        return EFI_SUCCESS;
    if (const EFI_STATUS status = LocateHiiProtocols(); EFI_ERROR(status))
        return status;
    const ConfigCallScope calling;
    const char16_t* progress = nullptr;
    return Hii.routing->RouteConfig(Hii.routing, config.CStr(), &progress);
}
