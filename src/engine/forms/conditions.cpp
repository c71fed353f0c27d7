#include "engine/forms/conditions.h"

#include "common/debug.h"
#include "common/services.h"
#include "engine/forms/front_end_calls.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "engine/post/program_strings.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "protocols/post_manager.h"

uint8_t AccessLevel;

namespace {

constexpr size_t OpenScopeLimit = 50;
constexpr EFI_STRING_ID InconsistencyErrorTitle = 76;
constexpr EFI_STRING_ID SubmitErrorTitle = 77;
constexpr uint8_t ErrorBoxType = 1;

enum AccessRule : uint8_t { NoRule = 0, GrayedForUser = 2, HiddenForUser = 3 };
enum : uint8_t { UserLevel = 1 };

uint8_t AccessRuleOf(const SETUP_CONTROL_RECORD& control)
{
    return static_cast<uint8_t>((control.flags & ControlAccessMask) >> 1);
}

uint8_t RuleResult(uint8_t rule)
{
    if (AccessLevel != UserLevel)
        return ControlActive;
    return rule == GrayedForUser ? ControlGrayedOut : rule == HiddenForUser ? ControlSuppressed : ControlActive;
}

uint8_t KindOf(uint8_t opcode)
{
    switch (opcode) {
    case EFI_IFR_SUPPRESS_IF_OP:
    case EFI_IFR_DISABLE_IF_OP:
        return ControlSuppressed;
    case EFI_IFR_GRAY_OUT_IF_OP:
        return ControlGrayedOut;
    case EFI_IFR_INCONSISTENT_IF_OP:
        return ControlInconsistent;
    case EFI_IFR_NO_SUBMIT_IF_OP:
        return ControlNoSubmit;
    default:
        return ControlActive;
    }
}

bool Holds(const IFR_STACK_VALUE& value)
{
    return value.type == IfrValueBoolean && value.value.u8 != 0;
}

// Whether the op's scope holds `target`.
bool ScopeHolds(const IfrOp* op, const IfrOp* target)
{
    const auto* start = OpBytes(op);
    const auto* wanted = OpBytes(target);
    return target && op->Scope && wanted > start && wanted < start + ScopeLength(op);
}

struct OpenScope {
    uint8_t kind;
};

// Evaluates the condition at the copy's condition op: whether it holds, and how far its expression reaches.
bool EvaluateAt(SETUP_CONTROL_RECORD& probe, const IfrOp* op, size_t& length)
{
    probe.conditionOp = const_cast<IfrOp*>(op);
    IFR_STACK_VALUE result{};
    uint64_t consumed = 0;
    if (EFI_ERROR(EvaluateExpression(probe, result, consumed)) || consumed == 0) {
        length = GetConditionSpan(op);
        return false;
    }
    length = consumed;
    return Holds(result);
}

uint8_t Combine(const Vector<OpenScope>& open)
{
    uint8_t result = ControlActive;
    for (size_t i = open.size(); i > 0; --i) {
        const uint8_t kind = open[i - 1].kind;
        if (kind == ControlActive)
            continue;
        if (result != ControlSuppressed)
            result = kind;
    }
    return result;
}

uint8_t WalkConditions(const SETUP_CONTROL_RECORD& control)
{
    SETUP_CONTROL_RECORD probe = control;
    const IfrOp* question = control.questionOp;
    Vector<OpenScope> open;
    IfrCursor cursor{control.conditionOp};
    for (const IfrOp* op; (op = cursor.Op()) != nullptr && op != question;) {
        const uint8_t kind = IsConditionOp(op->OpCode) ? KindOf(op->OpCode) : uint8_t{ControlActive};
        if (op->OpCode == EFI_IFR_END_OP) {
            if (open.empty())
                break; // the conditions around the question have all closed
            open.Truncate(open.size() - 1);
            cursor.Next();
        } else if (IsConditionOp(op->OpCode)) {
            size_t length = 0;
            const bool holds = EvaluateAt(probe, op, length);
            if (open.size() == OpenScopeLimit || !open.Append({holds ? kind : uint8_t{ControlActive}}))
                break;
            if (kind == ControlInconsistent || kind == ControlNoSubmit)
                break;
            const size_t start = cursor.Position();
            while (cursor.Position() < start + std::max<size_t>(length, OpLength(op)) && cursor.Next()) {
            }
        } else if (op->OpCode == EFI_IFR_FORM_OP || op->OpCode == EFI_IFR_FORM_MAP_OP || ScopeHolds(op, question)) {
            if (op->Scope && (open.size() == OpenScopeLimit || !open.Append({ControlActive})))
                break;
            cursor.Next();
        } else if (!cursor.SkipScope()) {
            break;
        }
    }
    return Combine(open);
}

// Before the condition, a form-map question's read expression sets its value.
void RunFormMapExpressions(const SETUP_CONTROL_RECORD& control)
{
    ForEachOpInScope(control.questionOp, [&](const IfrOp* op, size_t) {
        IfrCursor next{op};
        next.Next();
        IFR_STACK_VALUE value{};
        if (op->OpCode == EFI_IFR_READ_OP) {
            EvaluateQuestionExpression(next.Op(), control, value);
            if (value.type != FormMapUndefined)
                SetQuestionValueById(control.questionId, control.pageId, value);
        } else if (op->OpCode == EFI_IFR_WRITE_OP) {
            EvaluateQuestionExpression(next.Op(), control, value);
        } else if (op->OpCode == EFI_IFR_DEFAULT_OP && IsOp(next.Op(), EFI_IFR_VALUE_OP)) {
            next.Next();
            EvaluateQuestionExpression(next.Op(), control, value);
        }
        return true;
    });
}

// The engine's own message box, through its POST manager, so that the box of whoever serves it is the one shown.
bool ShowCheckMessage(EFI_STRING_ID title, const SETUP_CONTROL_RECORD& control)
{
    auto* postManager = LocateProtocol<POST_MANAGER_PROTOCOL>();
    if (!postManager)
        return false;
    const auto errorId = OpField<EFI_STRING_ID>(control.conditionOp, 2);
    const WideString text = errorId == NoString ? WideString{} : GetHiiString(control.handle, errorId);
    const WideString heading = GetProgramString(title);
    uint8_t answer = 0;
    postManager->ShowPostMessageBox(heading.CStr(), text.CStr(), ErrorBoxType, &answer);
    return true;
}

bool CheckPage(const SETUP_PAGE_RECORD& page, ControlType type, uint8_t result, EFI_STRING_ID title)
{
    bool shown = false;
    ForEachPageControl(page, [&](const SETUP_CONTROL_RECORD& control) {
        if (control.type == type && EvaluateControlCondition(control) == result) {
            PrintDebugMessage("Setup: check of question %d holds\n", control.questionId);
            shown = ShowCheckMessage(title, control);
        }
        return !shown;
    });
    return shown;
}

// The form-map expression machine: the value stack of the evaluator's values, with this machine's own rules.
class FormMapMachine {
public:
    explicit FormMapMachine(const SETUP_CONTROL_RECORD& control) : control{control} {}

    void Run(const IfrOp* first, IFR_STACK_VALUE& result);

private:
    bool Pop(IFR_STACK_VALUE& value)
    {
        if (stack.empty())
            return false;
        value = stack.back();
        stack.Truncate(stack.size() - 1);
        return true;
    }
    void Push(const IFR_STACK_VALUE& value) { (void)stack.Append(value); }
    void Arithmetic(uint8_t opcode);
    void Map(const IfrOp* op);
    bool VariableOf(const IfrOp* op, uint32_t& id, uint32_t& offset, uint32_t& width) const;

    const SETUP_CONTROL_RECORD& control;
    Vector<IFR_STACK_VALUE> stack;
};

void FormMapMachine::Arithmetic(uint8_t opcode)
{
    IFR_STACK_VALUE right{}, left{};
    if (!Pop(right) || !Pop(left) || !right.IsScalar() || !left.IsScalar())
        return;
    if (const auto value = CalculateArithmetic(opcode, left.Number(), right.Number()))
        Push(IFR_STACK_VALUE::Of(IfrValueUint64, *value));
}

// Pairs of constants inside the map's scope: a match value, then the value it maps to.
void FormMapMachine::Map(const IfrOp* op)
{
    IFR_STACK_VALUE value{};
    if (!Pop(value))
        return;
    Vector<uint64_t> constants;
    ForEachOpInScope(op, [&](const IfrOp* inner, size_t depth) {
        if (depth == 1 && inner->OpCode >= EFI_IFR_UINT8_OP && inner->OpCode <= EFI_IFR_UINT64_OP) {
            const size_t width = size_t{1} << (inner->OpCode - EFI_IFR_UINT8_OP);
            uint64_t constant = 0;
            CopyBytes(WritableBytesOf(constant), {OpBytes(inner) + 2, std::min(width, OpLength(inner) - 2)});
            (void)constants.Append(constant);
        }
        return true;
    });
    for (size_t i = 0; i + 1 < constants.size(); i += 2) {
        if (constants[i] == value.Number()) {
            Push(IFR_STACK_VALUE::Of(IfrValueUint64, constants[i + 1]));
            return;
        }
    }
    Push(IFR_STACK_VALUE::Of(FormMapUndefined, 0));
}

bool FormMapMachine::VariableOf(const IfrOp* op, uint32_t& id, uint32_t& offset, uint32_t& width) const
{
    static constexpr uint8_t widths[] = {1, 2, 4, 8, 1, 3, 4, 2};
    const auto type = OpField<uint8_t>(op, 6);
    offset = OpField<uint16_t>(op, 4);
    width = type < std::size(widths) ? widths[type] : 8;
    return !EFI_ERROR(FindVariableByVarStoreId(OpField<uint16_t>(op, 2), control, &id));
}

void FormMapMachine::Run(const IfrOp* first, IFR_STACK_VALUE& result)
{
    IfrCursor cursor{first};
    for (size_t depth = 0;; cursor.Next()) {
        const IfrOp* op = cursor.Op();
        if (!op)
            break;
        IFR_STACK_VALUE a{}, b{}, c{};
        switch (op->OpCode) {
        case EFI_IFR_EQUAL_OP:
        case EFI_IFR_NOT_EQUAL_OP:
        case EFI_IFR_GREATER_THAN_OP:
        case EFI_IFR_GREATER_EQUAL_OP:
        case EFI_IFR_LESS_THAN_OP:
        case EFI_IFR_LESS_EQUAL_OP: {
            int64_t order = 0;
            if (!Pop(b) || (b.type > IfrValueBoolean && b.type != IfrValueString) || !Pop(a) ||
                EFI_ERROR(CompareStackValues(a, b, control.handle, order)))
                break;
            const bool holds[] = {order == 0, order != 0, order > 0, order >= 0, order < 0, order <= 0};
            Push(IFR_STACK_VALUE::Boolean(holds[op->OpCode - EFI_IFR_EQUAL_OP]));
            break;
        }
        case EFI_IFR_BITWISE_AND_OP:
        case EFI_IFR_BITWISE_OR_OP:
        case EFI_IFR_SHIFT_LEFT_OP:
        case EFI_IFR_SHIFT_RIGHT_OP:
        case EFI_IFR_ADD_OP:
        case EFI_IFR_SUBTRACT_OP:
        case EFI_IFR_MULTIPLY_OP:
        case EFI_IFR_DIVIDE_OP:
        case EFI_IFR_MODULO_OP:
            Arithmetic(op->OpCode);
            break;
        case EFI_IFR_UINT8_OP:
        case EFI_IFR_UINT16_OP:
        case EFI_IFR_UINT32_OP:
        case EFI_IFR_UINT64_OP: {
            const size_t width = size_t{1} << (op->OpCode - EFI_IFR_UINT8_OP);
            uint64_t constant = 0;
            CopyBytes(WritableBytesOf(constant), {OpBytes(op) + 2, std::min(width, OpLength(op) - 2)});
            Push(IFR_STACK_VALUE::Of(static_cast<uint8_t>(op->OpCode - EFI_IFR_UINT8_OP), constant));
            break;
        }
        case EFI_IFR_MAP_OP:
            Map(op);
            cursor.SkipScope();
            continue;
        case EFI_IFR_CONDITIONAL_OP:
            // The evaluator's rule: the value pushed last when the condition holds.
            if (Pop(a) && Pop(b) && Pop(c))
                Push(c.Number() != 0 ? a : b);
            break;
        case EFI_IFR_UNDEFINED_OP:
            result = IFR_STACK_VALUE::Of(FormMapUndefined, 0);
            return;
        case EFI_IFR_THIS_OP:
            a = IFR_STACK_VALUE::Of(IfrValueUint64, 0);
            if (!EFI_ERROR(GetQuestionValueById(control.questionId, control.pageId, a)))
                Push(a);
            break;
        case EFI_IFR_GET_OP: {
            uint32_t id = 0, offset = 0, width = 0;
            uint64_t number = 0;
            if (VariableOf(op, id, offset, width) && !EFI_ERROR(GetControlValue(id, offset, width, &number)))
                Push(IFR_STACK_VALUE::Of(IfrValueUint64, number));
            break;
        }
        case EFI_IFR_SET_OP: {
            uint32_t id = 0, offset = 0, width = 0;
            if (VariableOf(op, id, offset, width) && Pop(a)) {
                if (a.type != FormMapUndefined && a.type != IfrValueUndefined)
                    SetControlValue(id, offset, width, &a.value);
                Push(a);
            }
            break;
        }
        case EFI_IFR_END_OP:
            if (depth == 0) {
                result = Pop(a) ? a : IFR_STACK_VALUE::Of(FormMapUndefined, 0);
                return;
            }
            --depth;
            break;
        default:
            break;
        }
        if (op->Scope && op->OpCode != EFI_IFR_MAP_OP)
            ++depth;
    }
    result = Pop(result) ? result : IFR_STACK_VALUE::Of(FormMapUndefined, 0);
}

uint32_t TestedQuestionVariable(const SETUP_CONTROL_RECORD& control, EFI_QUESTION_ID question)
{
    SETUP_PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(control.pageId, &page)) || !page->handle)
        return 0;
    uint32_t found = 0;
    bool seen = false;
    const auto search = [&](const SETUP_CONTROL_RECORD& each) {
        if (each.questionId == question && each.questionOp) {
            found = each.variableId;
            seen = true;
        }
        return !seen;
    };
    ForEachPageControl(*page, search);
    for (size_t i = 0; !seen && i < SetupData.pages.size(); ++i) {
        if (SetupData.pages[i] != page && SetupData.pages[i]->handle == page->handle)
            ForEachPageControl(*SetupData.pages[i], search);
    }
    return found;
}

// The equal-id op that a suppress-if or gray-out-if tests first, behind a NOT.
const IfrOp* FirstEqualIdTest(const IfrOp* condition)
{
    IfrCursor cursor{condition};
    cursor.Next();
    if (IsOp(cursor.Op(), EFI_IFR_NOT_OP))
        cursor.Next();
    const IfrOp* op = cursor.Op();
    return IsOp(op, EFI_IFR_EQ_ID_VAL_OP) || IsOp(op, EFI_IFR_EQ_ID_VAL_LIST_OP) ? op : nullptr;
}

bool BeforeQuestion(const SETUP_CONTROL_RECORD& control, const IfrOp* op)
{
    return op && (!control.questionOp || OpBytes(op) < OpBytes(control.questionOp));
}

} // namespace

uint8_t EvaluateControlCondition(const SETUP_CONTROL_RECORD& control)
{
    const uint8_t rule = AccessRuleOf(control);
    if (control.flags & ControlFormMapExpressions)
        RunFormMapExpressions(control);
    if (!control.conditionOp)
        return RuleResult(rule);
    uint8_t result = ControlActive;
    SETUP_CONTROL_RECORD probe = control;
    size_t length = 0;
    const uint8_t firstKind = KindOf(control.conditionOp->OpCode);
    if (firstKind != ControlGrayedOut && EvaluateAt(probe, control.conditionOp, length))
        result = firstKind;
    else
        result = WalkConditions(control);
    return rule != NoRule ? RuleResult(rule) : result;
}

bool CheckInconsistentIf(const SETUP_PAGE_RECORD& page)
{
    return IsLivePage(&page) &&
           CheckPage(page, ControlType::InconsistentIf, ControlInconsistent, InconsistencyErrorTitle);
}

bool CheckNoSubmitIf()
{
    for (const auto* page : SetupData.pages) {
        if (IsLivePage(page) && page->controlCount != 0 &&
            CheckPage(*page, ControlType::NoSubmitIf, ControlNoSubmit, SubmitErrorTitle))
            return true;
    }
    return false;
}

void EvaluateQuestionExpression(const IfrOp* first, const SETUP_CONTROL_RECORD& control, IFR_STACK_VALUE& result)
{
    result = IFR_STACK_VALUE::Of(FormMapUndefined, 0);
    if (first)
        FormMapMachine{control}.Run(first, result);
}

EFI_STATUS FindVariableByVarStoreId(uint32_t varStoreId, const SETUP_CONTROL_RECORD& control, uint32_t* variableId)
{
    for (size_t i = 0; i < SetupData.variables.size(); ++i) {
        const auto* variable = SetupData.variables[i];
        if (variable->handle == control.handle && variable->varStoreId == varStoreId) {
            *variableId = static_cast<uint32_t>(i);
            return EFI_SUCCESS;
        }
    }
    return EFI_NOT_FOUND;
}

uint32_t GetConditionVariableId(const SETUP_CONTROL_RECORD& control)
{
    const IfrOp* condition = control.conditionOp;
    if (!IsOp(condition, EFI_IFR_SUPPRESS_IF_OP) && !IsOp(condition, EFI_IFR_GRAY_OUT_IF_OP))
        return 0;
    const IfrOp* test = FirstEqualIdTest(condition);
    return test ? TestedQuestionVariable(control, OpField<EFI_QUESTION_ID>(test, 2)) : 0;
}

const IfrOp* FindConditionTest(const SETUP_CONTROL_RECORD& control, uint32_t& variableId,
                               SPECIAL_CONTROL_RECORD** special)
{
    SETUP_CONTROL_RECORD probe = control;
    for (size_t round = 0; round < OpenScopeLimit && BeforeQuestion(probe, probe.conditionOp); ++round) {
        const IfrOp* condition = probe.conditionOp;
        const IfrOp* test = condition;
        if (IsOp(condition, EFI_IFR_SUPPRESS_IF_OP) || IsOp(condition, EFI_IFR_GRAY_OUT_IF_OP)) {
            test = nullptr;
            ForEachOpInScope(condition, [&](const IfrOp* op, size_t) {
                if (op->OpCode == EFI_IFR_EQ_ID_VAL_OP || op->OpCode == EFI_IFR_EQ_ID_VAL_LIST_OP)
                    test = op;
                return test == nullptr;
            });
        }
        const auto* variable = VariableRecord(variableId);
        if (test && variable) {
            for (auto* record : SetupData.specialControls) {
                if (record->guid == variable->guid) {
                    if (special)
                        *special = record;
                    return test;
                }
            }
        }
        const size_t span = GetConditionSpan(condition);
        if (span == 0)
            return nullptr;
        probe.conditionOp = reinterpret_cast<IfrOp*>(const_cast<uint8_t*>(OpBytes(condition)) + span);
        if (!BeforeQuestion(probe, probe.conditionOp) || IfrBytesFrom(probe.conditionOp).empty())
            return nullptr;
        variableId = GetConditionVariableId(probe);
    }
    return nullptr;
}

uint16_t GetConditionTestValue(const SETUP_CONTROL_RECORD& control, SPECIAL_CONTROL_RECORD** special)
{
    uint32_t variableId = GetConditionVariableId(control);
    const IfrOp* test = FindConditionTest(control, variableId, special);
    if (IsOp(test, EFI_IFR_EQ_ID_VAL_OP))
        return OpField<uint16_t>(test, 4);
    if (IsOp(test, EFI_IFR_EQ_ID_VAL_LIST_OP))
        return OpField<uint16_t>(test, 6);
    return NotSpecialControl;
}

bool IsListedSetting(const SETUP_CONTROL_RECORD& control)
{
    if (control.conditionOp) {
        const uint8_t state = EvaluateControlCondition(control);
        if (state != ControlActive && state != ControlGrayedOut)
            return false;
    }
    return GetConditionTestValue(control, nullptr) == NotSpecialControl;
}
