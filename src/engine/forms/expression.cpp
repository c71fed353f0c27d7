#include "engine/forms/expression.h"

#include "common/format.h"
#include "common/services.h"
#include "engine/forms/hii_access.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "uefi/unicode_collation.h"

std::optional<uint64_t> CalculateArithmetic(uint8_t opcode, uint64_t left, uint64_t right)
{
    // Multiplication, division and modulo take the low 32 bits of the right operand.
    const uint32_t low = static_cast<uint32_t>(right);
    switch (opcode) {
    case EFI_IFR_BITWISE_AND_OP:
        return left & right;
    case EFI_IFR_BITWISE_OR_OP:
        return left | right;
    case EFI_IFR_SHIFT_LEFT_OP:
        return left << (right & 63);
    case EFI_IFR_SHIFT_RIGHT_OP:
        return left >> (right & 63);
    case EFI_IFR_ADD_OP:
        return left + right;
    case EFI_IFR_SUBTRACT_OP:
        return left - right;
    case EFI_IFR_MULTIPLY_OP:
        return left * low;
    case EFI_IFR_DIVIDE_OP:
        return low == 0 ? std::nullopt : std::optional<uint64_t>{left / low};
    case EFI_IFR_MODULO_OP:
        return low == 0 ? std::nullopt : std::optional<uint64_t>{left % low};
    default:
        return 0;
    }
}

namespace {

constexpr uint64_t AllOnes = ~uint64_t{0};
constexpr uint16_t FirmwareIfrVersion = 0x0231;
// Rules that refer to rules: how deep before the evaluation gives up.
constexpr size_t RuleDepthLimit = 16;

struct Evaluation {
    Vector<IFR_STACK_VALUE> values;
    const EFI_IFR_OP_HEADER* checkOp = nullptr; // the inconsistent-if or no-submit-if being evaluated
    const SETUP_CONTROL_RECORD* rules[RuleDepthLimit]{};
    size_t ruleDepth = 0;
};

Evaluation State;

bool IsStartOp(const EFI_IFR_OP_HEADER* op)
{
    switch (op ? op->OpCode : 0) {
    case EFI_IFR_SUPPRESS_IF_OP:
    case EFI_IFR_NO_SUBMIT_IF_OP:
    case EFI_IFR_INCONSISTENT_IF_OP:
    case EFI_IFR_GRAY_OUT_IF_OP:
    case EFI_IFR_DISABLE_IF_OP:
    case EFI_IFR_VALUE_OP:
        return true;
    default:
        return false;
    }
}

bool IsCheckRecord(const SETUP_CONTROL_RECORD& control)
{
    return control.type == ControlType::InconsistentIf || control.type == ControlType::NoSubmitIf;
}

// The run of one expression: the outer evaluation's, or that of a rule it refers to.
class Machine {
public:
    Machine(const SETUP_CONTROL_RECORD& control, size_t base) : control{control}, base{base} {}

    // Runs from `bytes` up to the op that ends the expression; `consumed` gets the bytes walked.
    EFI_STATUS Run(ByteSpan bytes, size_t start, uint64_t& consumed, IFR_STACK_VALUE& result);

private:
    EFI_STATUS Step(const EFI_IFR_OP_HEADER* op, bool& ended);

    EFI_STATUS Push(const IFR_STACK_VALUE& value)
    {
        return State.values.Append(value) ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    }

    EFI_STATUS Pop(IFR_STACK_VALUE& value)
    {
        if (State.values.size() <= base)
            return EFI_ACCESS_DENIED;
        value = State.values.back();
        State.values.Truncate(State.values.size() - 1);
        return EFI_SUCCESS;
    }

    template <typename... Values>
    EFI_STATUS PopAll(Values&... values)
    {
        EFI_STATUS status = EFI_SUCCESS;
        ((status = EFI_ERROR(status) ? status : Pop(values)), ...);
        return status;
    }

    EFI_STATUS PushString(WideView text)
    {
        const EFI_STRING_ID id = AddStringInAllLanguages(control.handle, text);
        return id == 0xFFFF ? EFI_OUT_OF_RESOURCES : Push(IFR_STACK_VALUE::Of(IfrValueString, id));
    }

    WideString Text(const IFR_STACK_VALUE& value) const
    {
        return value.type == IfrValueString ? GetHiiString(control.handle, value.value.string) : WideString{};
    }

    EFI_STATUS QuestionValue(EFI_QUESTION_ID question, size_t page, IFR_STACK_VALUE& value) const
    {
        value = IFR_STACK_VALUE::Of(IfrValueUint64, 0);
        return GetQuestionValueById(question, page, value);
    }

    EFI_STATUS Compare(uint8_t opcode);
    EFI_STATUS Arithmetic(uint8_t opcode);
    EFI_STATUS ChangeCase(uint8_t opcode);
    EFI_STATUS Match();
    EFI_STATUS RuleRef(uint8_t ruleId);
    EFI_STATUS QuestionRef3(const EFI_IFR_OP_HEADER* op);
    EFI_STATUS ToUint();
    EFI_STATUS ToString(uint8_t format);
    EFI_STATUS ToBoolean();
    EFI_STATUS Mid();
    EFI_STATUS Find(uint8_t format);
    EFI_STATUS Token();
    EFI_STATUS Span(uint8_t flags);
    EFI_STATUS Catenate();

    const SETUP_CONTROL_RECORD& control;
    size_t base;
};

EFI_UNICODE_COLLATION_PROTOCOL* Collation()
{
    static EFI_UNICODE_COLLATION_PROTOCOL* collation;
    if (!collation)
        LocateUnicodeCollation(&collation);
    return collation;
}

bool IsIndex(const IFR_STACK_VALUE& value)
{
    return value.IsNumber() && value.Number() <= 0xFFFF;
}

WideString UpperCased(WideView text)
{
    auto copy = WideString::Copy(text);
    if (copy)
        std::ranges::transform(text, copy.Data(), ToUpper<char16_t>);
    return copy;
}

EFI_STATUS Machine::Run(ByteSpan bytes, size_t start, uint64_t& consumed, IFR_STACK_VALUE& result)
{
    IfrCursor cursor{bytes};
    while (cursor.Position() < start && cursor.Next()) {
    }
    EFI_STATUS status = EFI_SUCCESS;
    for (bool ended = false; !ended && !EFI_ERROR(status);) {
        const EFI_IFR_OP_HEADER* op = cursor.Op();
        if (!op) {
            status = EFI_INVALID_PARAMETER; // the expression runs out of its package
            break;
        }
        status = Step(op, ended);
        if (!ended || op->OpCode == EFI_IFR_END_OP)
            cursor.Next();
    }
    consumed = cursor.Position();
    if (EFI_ERROR(status))
        return status;
    IFR_STACK_VALUE value{};
    if (const EFI_STATUS popped = Pop(value); EFI_ERROR(popped))
        return popped;
    if (State.values.size() != base)
        return EFI_INVALID_PARAMETER;
    result = value;
    return EFI_SUCCESS;
}

EFI_STATUS Machine::Step(const EFI_IFR_OP_HEADER* op, bool& ended)
{
    const size_t page = control.pageId;
    IFR_STACK_VALUE a{}, b{}, c{};
    EFI_STATUS status = EFI_SUCCESS;
    switch (op->OpCode) {
    case EFI_IFR_EQ_ID_VAL_OP: {
        int64_t order = 0;
        status = QuestionValue(OpField<uint16_t>(op, 2), page, a);
        if (!EFI_ERROR(status))
            status = CompareStackValues(a, IFR_STACK_VALUE::Of(IfrValueUint64, OpField<uint16_t>(op, 4)),
                                        control.handle, order);
        return EFI_ERROR(status) ? status : Push(IFR_STACK_VALUE::Boolean(order == 0));
    }
    case EFI_IFR_EQ_ID_ID_OP: {
        int64_t order = 0;
        status = QuestionValue(OpField<uint16_t>(op, 2), page, a);
        if (!EFI_ERROR(status))
            status = QuestionValue(OpField<uint16_t>(op, 4), page, b);
        if (!EFI_ERROR(status))
            status = CompareStackValues(a, b, control.handle, order);
        return EFI_ERROR(status) ? status : Push(IFR_STACK_VALUE::Boolean(order == 0));
    }
    case EFI_IFR_EQ_ID_VAL_LIST_OP: {
        if (EFI_ERROR(status = QuestionValue(OpField<uint16_t>(op, 2), page, a)))
            return status;
        const size_t listed =
            std::min<size_t>(OpField<uint16_t>(op, 4), (OpLength(op) - std::min<size_t>(OpLength(op), 6)) / 2);
        bool found = false;
        for (size_t i = 0; i < listed && !found; ++i)
            found = OpField<uint16_t>(op, 6 + 2 * i) == static_cast<uint16_t>(a.Number());
        return Push(IFR_STACK_VALUE::Boolean(found));
    }
    case EFI_IFR_AND_OP:
    case EFI_IFR_OR_OP:
        if (EFI_ERROR(status = PopAll(b, a)))
            return status;
        if (a.type != IfrValueBoolean || b.type != IfrValueBoolean)
            return EFI_INVALID_PARAMETER;
        return Push(IFR_STACK_VALUE::Boolean(op->OpCode == EFI_IFR_AND_OP ? a.value.u8 && b.value.u8
                                                                          : a.value.u8 || b.value.u8));
    case EFI_IFR_NOT_OP:
        if (EFI_ERROR(status = Pop(a)))
            return status;
        return a.type == IfrValueBoolean ? Push(IFR_STACK_VALUE::Boolean(!a.value.u8)) : EFI_INVALID_PARAMETER;
    case EFI_IFR_TO_LOWER_OP:
    case EFI_IFR_TO_UPPER_OP:
        return ChangeCase(op->OpCode);
    case EFI_IFR_VERSION_OP:
        return Push(IFR_STACK_VALUE::Of(IfrValueUint16, FirmwareIfrVersion));
    case EFI_IFR_MATCH_OP:
        return Match();
    case EFI_IFR_EQUAL_OP:
    case EFI_IFR_NOT_EQUAL_OP:
    case EFI_IFR_GREATER_THAN_OP:
    case EFI_IFR_GREATER_EQUAL_OP:
    case EFI_IFR_LESS_THAN_OP:
    case EFI_IFR_LESS_EQUAL_OP:
        return Compare(op->OpCode);
    case EFI_IFR_BITWISE_AND_OP:
    case EFI_IFR_BITWISE_OR_OP:
    case EFI_IFR_SHIFT_LEFT_OP:
    case EFI_IFR_SHIFT_RIGHT_OP:
    case EFI_IFR_ADD_OP:
    case EFI_IFR_SUBTRACT_OP:
    case EFI_IFR_MULTIPLY_OP:
    case EFI_IFR_DIVIDE_OP:
    case EFI_IFR_MODULO_OP:
        return Arithmetic(op->OpCode);
    case EFI_IFR_BITWISE_NOT_OP:
        if (EFI_ERROR(status = Pop(a)))
            return status;
        return a.IsScalar() ? Push(IFR_STACK_VALUE::Of(IfrValueUint64, ~a.Number())) : EFI_INVALID_PARAMETER;
    case EFI_IFR_RULE_REF_OP:
        return RuleRef(OpField<uint8_t>(op, 2));
    case EFI_IFR_QUESTION_REF1_OP:
        if (EFI_ERROR(status = QuestionValue(OpField<uint16_t>(op, 2), page, a)))
            return status;
        return Push(a);
    case EFI_IFR_QUESTION_REF2_OP:
        if (EFI_ERROR(status = Pop(b)))
            return status;
        if (!IsIndex(b))
            return EFI_NOT_FOUND;
        if (EFI_ERROR(status = QuestionValue(static_cast<EFI_QUESTION_ID>(b.Number()), page, a)))
            return status;
        return Push(a);
    case EFI_IFR_UINT8_OP:
        return Push(IFR_STACK_VALUE::Of(IfrValueUint8, OpField<uint8_t>(op, 2)));
    case EFI_IFR_UINT16_OP:
        return Push(IFR_STACK_VALUE::Of(IfrValueUint16, OpField<uint16_t>(op, 2)));
    case EFI_IFR_UINT32_OP:
        return Push(IFR_STACK_VALUE::Of(IfrValueUint32, OpField<uint32_t>(op, 2)));
    case EFI_IFR_UINT64_OP:
        return Push(IFR_STACK_VALUE::Of(IfrValueUint64, OpField<uint64_t>(op, 2)));
    case EFI_IFR_TRUE_OP:
    case EFI_IFR_FALSE_OP:
        return Push(IFR_STACK_VALUE::Boolean(op->OpCode == EFI_IFR_TRUE_OP));
    case EFI_IFR_TO_UINT_OP:
        return ToUint();
    case EFI_IFR_TO_STRING_OP:
        return ToString(OpField<uint8_t>(op, 2));
    case EFI_IFR_TO_BOOLEAN_OP:
        return ToBoolean();
    case EFI_IFR_MID_OP:
        return Mid();
    case EFI_IFR_FIND_OP:
        return Find(OpField<uint8_t>(op, 2));
    case EFI_IFR_TOKEN_OP:
        return Token();
    case EFI_IFR_STRING_REF1_OP:
        return Push(IFR_STACK_VALUE::Of(IfrValueString, OpField<uint16_t>(op, 2)));
    case EFI_IFR_STRING_REF2_OP:
        if (EFI_ERROR(status = Pop(a)))
            return status;
        if (!IsIndex(a))
            return EFI_NOT_FOUND;
        if (a.Number() != 0 && GetHiiString(control.handle, static_cast<EFI_STRING_ID>(a.Number())))
            return Push(IFR_STACK_VALUE::Of(IfrValueString, a.Number()));
        return PushString(u"");
    case EFI_IFR_CONDITIONAL_OP:
        if (EFI_ERROR(status = PopAll(a, b, c)))
            return status;
        return c.type == IfrValueBoolean ? Push(c.value.u8 ? a : b) : EFI_INVALID_PARAMETER;
    case EFI_IFR_QUESTION_REF3_OP:
        return QuestionRef3(op);
    case EFI_IFR_ZERO_OP:
    case EFI_IFR_ONE_OP:
        return Push(IFR_STACK_VALUE::Of(IfrValueUint8, op->OpCode == EFI_IFR_ONE_OP ? 1 : 0));
    case EFI_IFR_ONES_OP:
        return Push(IFR_STACK_VALUE::Of(IfrValueUint64, AllOnes));
    case EFI_IFR_UNDEFINED_OP:
        return Push(IFR_STACK_VALUE::Undefined());
    case EFI_IFR_LENGTH_OP: {
        if (EFI_ERROR(status = Pop(a)))
            return status;
        const WideString text = Text(a);
        return text ? Push(IFR_STACK_VALUE::Of(IfrValueUint64, text.Length())) : EFI_INVALID_PARAMETER;
    }
    case EFI_IFR_DUP_OP:
        if (EFI_ERROR(status = Pop(a)))
            return status;
        return EFI_ERROR(status = Push(a)) ? status : Push(a);
    case EFI_IFR_THIS_OP:
        if (EFI_ERROR(status = QuestionValue(control.questionId, page, a)))
            return status;
        return Push(a);
    case EFI_IFR_SPAN_OP:
        return Span(OpField<uint8_t>(op, 2));
    case EFI_IFR_CATENATE_OP:
        return Catenate();
    default:
        // END, and every op that no expression of ours holds, ends it.
        ended = true;
        return EFI_SUCCESS;
    }
}

EFI_STATUS Machine::Compare(uint8_t opcode)
{
    IFR_STACK_VALUE left{}, right{};
    if (const EFI_STATUS status = PopAll(right, left); EFI_ERROR(status))
        return status;
    if (right.type > IfrValueBoolean && right.type != IfrValueString)
        return EFI_INVALID_PARAMETER;
    int64_t order = 0;
    if (const EFI_STATUS status = CompareStackValues(left, right, control.handle, order); EFI_ERROR(status))
        return status;
    bool holds = false;
    switch (opcode) {
    case EFI_IFR_EQUAL_OP:
        holds = order == 0;
        break;
    case EFI_IFR_NOT_EQUAL_OP:
        holds = order != 0;
        break;
    case EFI_IFR_GREATER_THAN_OP:
        holds = order > 0;
        break;
    case EFI_IFR_GREATER_EQUAL_OP:
        holds = order >= 0;
        break;
    case EFI_IFR_LESS_THAN_OP:
        holds = order < 0;
        break;
    default:
        holds = order <= 0;
        break;
    }
    return Push(IFR_STACK_VALUE::Boolean(holds));
}

EFI_STATUS Machine::Arithmetic(uint8_t opcode)
{
    IFR_STACK_VALUE left{}, right{};
    if (const EFI_STATUS status = PopAll(right, left); EFI_ERROR(status))
        return status;
    if (!left.IsScalar() || !right.IsScalar())
        return EFI_INVALID_PARAMETER;
    const auto result = CalculateArithmetic(opcode, left.Number(), right.Number());
    // A division by zero is no value at all.
    return Push(result ? IFR_STACK_VALUE::Of(IfrValueUint64, *result) : IFR_STACK_VALUE::Undefined());
}

EFI_STATUS Machine::ChangeCase(uint8_t opcode)
{
    IFR_STACK_VALUE value{};
    if (const EFI_STATUS status = Pop(value); EFI_ERROR(status))
        return status;
    if (value.type != IfrValueString)
        return EFI_UNSUPPORTED;
    WideString text = Text(value);
    if (!text)
        return EFI_NOT_FOUND;
    auto* collation = Collation();
    if (!collation)
        return EFI_NOT_FOUND;
    (opcode == EFI_IFR_TO_LOWER_OP ? collation->StrLwr : collation->StrUpr)(collation, text.Data());
    return PushString(text);
}

EFI_STATUS Machine::Match()
{
    IFR_STACK_VALUE string{}, pattern{};
    if (const EFI_STATUS status = PopAll(string, pattern); EFI_ERROR(status))
        return status;
    if (string.type != IfrValueString || pattern.type != IfrValueString)
        return EFI_UNSUPPORTED;
    WideString text = Text(string);
    WideString wildcards = Text(pattern);
    if (!text || !wildcards)
        return EFI_NOT_FOUND;
    auto* collation = Collation();
    if (!collation)
        return EFI_NOT_FOUND;
    return Push(IFR_STACK_VALUE::Boolean(collation->MetaiMatch(collation, text.Data(), wildcards.Data())));
}

// A rule is a control of type 29 on the record's page whose condition is the rule's expression.
EFI_STATUS Machine::RuleRef(uint8_t ruleId)
{
    SETUP_PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(control.pageId, &page)) || !IsLivePage(page))
        return EFI_NOT_FOUND;
    const SETUP_CONTROL_RECORD* rule = nullptr;
    ForEachPageControl(*page, [&](const SETUP_CONTROL_RECORD& each) {
        if (each.type == ControlType::Rule && each.questionId == ruleId)
            rule = &each;
        return rule == nullptr;
    });
    if (!rule || !rule->conditionOp)
        return EFI_NOT_FOUND;
    if (State.ruleDepth == RuleDepthLimit || std::ranges::count(State.rules, rule) != 0)
        return EFI_INVALID_PARAMETER; // a rule that reaches itself has no value
    State.rules[State.ruleDepth++] = rule;
    uint64_t consumed = 0;
    IFR_STACK_VALUE value = IFR_STACK_VALUE::Undefined();
    const EFI_STATUS status =
        Machine{*rule, State.values.size()}.Run(IfrBytesFrom(rule->conditionOp), 0, consumed, value);
    State.rules[--State.ruleDepth] = nullptr;
    return EFI_ERROR(status) ? status : Push(value);
}

// EFI_ABORTED when the device path names no single page, which ends the evaluation without a value.
EFI_STATUS Machine::QuestionRef3(const EFI_IFR_OP_HEADER* op)
{
    constexpr size_t DevicePathField = 2;
    constexpr size_t GuidField = 4;
    IFR_STACK_VALUE id{};
    if (const EFI_STATUS status = Pop(id); EFI_ERROR(status))
        return status;
    if (!IsIndex(id))
        return EFI_NOT_FOUND;
    size_t page = control.pageId;
    const auto guid = OpField<EFI_GUID>(op, GuidField);
    const auto devicePathId = OpField<EFI_STRING_ID>(op, DevicePathField);
    size_t found = 0;
    if (OpLength(op) > 4 && guid != EFI_GUID{} && !EFI_ERROR(FindPageByFormSetGuid(guid, &found))) {
        page = found;
    } else if (devicePathId != 0) {
        const WideString wanted = GetHiiString(control.handle, devicePathId);
        if (!wanted)
            return EFI_ABORTED;
        size_t matches = 0;
        for (size_t i = 0; i < SetupData.pages.size(); ++i) {
            const auto* each = SetupData.pages[i];
            if (!IsLivePage(each) || each->parentPageId != 0)
                continue;
            if (DevicePathTextOfHandle(each->handle) == wanted.View()) {
                page = i;
                ++matches;
            }
        }
        if (matches > 1)
            return EFI_ABORTED;
        if (matches == 0)
            page = control.pageId;
    }
    IFR_STACK_VALUE value{};
    if (const EFI_STATUS status = QuestionValue(static_cast<EFI_QUESTION_ID>(id.Number()), page, value);
        EFI_ERROR(status))
        return status;
    return Push(value);
}

EFI_STATUS Machine::ToUint()
{
    IFR_STACK_VALUE value{};
    if (const EFI_STATUS status = Pop(value); EFI_ERROR(status))
        return status;
    if (value.type > IfrValueString)
        return EFI_UNSUPPORTED;
    if (value.type != IfrValueString)
        return Push(IFR_STACK_VALUE::Of(IfrValueUint64, value.Number()));
    const WideString text = Text(value);
    if (!text)
        return EFI_NOT_FOUND;
    const WideString upper = UpperCased(text);
    const auto hex = upper.View().find(u"0X");
    uint64_t number = 0;
    if (hex != WideView::npos) {
        for (const char16_t c : upper.View().substr(hex + 2)) {
            if (HexDigitValue(c) < 0)
                break;
            number = number << 4 | static_cast<uint64_t>(HexDigitValue(c));
        }
    } else {
        for (const char16_t c : upper.View()) {
            if (!IsDigit(c))
                break;
            number = number * 10 + static_cast<uint64_t>(c - '0');
        }
    }
    return Push(IFR_STACK_VALUE::Of(IfrValueUint64, number));
}

EFI_STATUS Machine::ToString(uint8_t format)
{
    IFR_STACK_VALUE value{};
    if (const EFI_STATUS status = Pop(value); EFI_ERROR(status))
        return status;
    if (value.type == IfrValueString)
        return Push(value);
    if (value.type == IfrValueBoolean)
        return PushString(value.value.u8 ? u"True" : u"False");
    if (!value.IsNumber())
        return EFI_UNSUPPORTED;
    std::array<char16_t, 60> text{};
    switch (format) {
    case 0:
    case 1:
        FormatWideString(text, u"%ld", static_cast<int64_t>(value.Number()));
        break;
    case 2:
        FormatWideString(text, u"%lx", value.Number());
        break;
    case 3:
        FormatWideString(text, u"%lX", value.Number());
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    return PushString(text.data());
}

EFI_STATUS Machine::ToBoolean()
{
    IFR_STACK_VALUE value{};
    if (const EFI_STATUS status = Pop(value); EFI_ERROR(status))
        return status;
    if (value.IsScalar())
        return Push(IFR_STACK_VALUE::Boolean(value.Number() != 0));
    if (value.type == IfrValueUndefined)
        return Push(value);
    if (value.type != IfrValueString)
        return EFI_INVALID_PARAMETER;
    const WideString text = Text(value);
    if (!text)
        return EFI_INVALID_PARAMETER;
    if (text == u"true" || text == u"false")
        return Push(IFR_STACK_VALUE::Boolean(text == u"true"));
    return Push(IFR_STACK_VALUE::Undefined());
}

EFI_STATUS Machine::Mid()
{
    IFR_STACK_VALUE length{}, start{}, string{};
    if (const EFI_STATUS status = PopAll(length, start, string); EFI_ERROR(status))
        return status;
    if (!length.IsNumber() || !start.IsNumber() || string.type != IfrValueString)
        return EFI_UNSUPPORTED;
    const WideString text = Text(string);
    if (!text)
        return EFI_NOT_FOUND;
    const WideView all = text.View();
    return PushString(start.Number() >= all.size() ? WideView{} : all.substr(start.Number(), length.Number()));
}

EFI_STATUS Machine::Find(uint8_t format)
{
    IFR_STACK_VALUE start{}, what{}, string{};
    if (const EFI_STATUS status = PopAll(start, what, string); EFI_ERROR(status))
        return status;
    if (format > 1 || !start.IsNumber() || what.type != IfrValueString || string.type != IfrValueString)
        return EFI_UNSUPPORTED;
    WideString text = Text(string);
    WideString wanted = Text(what);
    if (!text || !wanted)
        return EFI_NOT_FOUND;
    if (format == 1) {
        text = UpperCased(text);
        wanted = UpperCased(wanted);
    }
    uint64_t index = AllOnes;
    if (start.Number() < text.Length()) {
        const auto found = text.View().find(wanted.View(), start.Number());
        index = found == WideView::npos ? AllOnes : found;
    }
    return Push(IFR_STACK_VALUE::Of(IfrValueUint64, index));
}

EFI_STATUS Machine::Token()
{
    IFR_STACK_VALUE index{}, delimiter{}, string{};
    if (const EFI_STATUS status = PopAll(index, delimiter, string); EFI_ERROR(status))
        return status;
    if (!index.IsNumber() || delimiter.type != IfrValueString || string.type != IfrValueString)
        return EFI_UNSUPPORTED;
    const WideString text = Text(string);
    const WideString separator = Text(delimiter);
    if (!text || !separator)
        return EFI_NOT_FOUND;
    WideView rest = text.View();
    const WideView cut = separator.View();
    // An empty delimiter splits nothing: the whole text is the one token.
    for (uint64_t i = 0; i < index.Number(); ++i) {
        const auto next = cut.empty() ? WideView::npos : rest.find(cut);
        if (next == WideView::npos)
            return PushString(u"");
        rest.remove_prefix(next + cut.size());
    }
    return PushString(cut.empty() ? rest : rest.substr(0, rest.find(cut)));
}

EFI_STATUS Machine::Span(uint8_t flags)
{
    IFR_STACK_VALUE start{}, ranges{}, string{};
    if (const EFI_STATUS status = PopAll(start, ranges, string); EFI_ERROR(status))
        return status;
    if (!start.IsNumber() || ranges.type != IfrValueString || string.type != IfrValueString)
        return EFI_UNSUPPORTED;
    const WideString text = Text(string);
    const WideString pairs = Text(ranges);
    if (!text || !pairs)
        return EFI_NOT_FOUND;
    if (text.IsEmpty() || start.Number() >= text.Length())
        return EFI_UNSUPPORTED;
    const WideView bounds = pairs.View().substr(0, pairs.Length() & ~size_t{1}); // an unpaired low bound is ignored
    const auto inside = [&](char16_t c, size_t pair) { return c >= bounds[pair] && c <= bounds[pair + 1]; };
    size_t i = start.Number();
    for (; i < text.Length(); ++i) {
        const char16_t c = text.View()[i];
        bool stops = false;
        for (size_t pair = 0; pair < bounds.size() && !stops; pair += 2)
            stops = flags == 0 ? inside(c, pair) : !inside(c, pair);
        if (stops)
            break;
    }
    return Push(IFR_STACK_VALUE::Of(IfrValueUint64, i));
}

EFI_STATUS Machine::Catenate()
{
    IFR_STACK_VALUE right{}, left{};
    if (const EFI_STATUS status = PopAll(right, left); EFI_ERROR(status))
        return status;
    if (right.type != IfrValueString || left.type != IfrValueString)
        return EFI_UNSUPPORTED;
    WideString joined = Text(left);
    const WideString tail = Text(right);
    if (!joined || !tail)
        return EFI_NOT_FOUND;
    return joined.Append(tail.View()) ? PushString(joined) : EFI_OUT_OF_RESOURCES;
}

// The control that holds a question: on its own page first, else on any page of the same package list.
struct FoundQuestion {
    const SETUP_CONTROL_RECORD* control = nullptr;
    size_t page = 0;
};

EFI_STATUS FindQuestionControl(EFI_QUESTION_ID question, size_t pageIndex, bool qualify, FoundQuestion& found)
{
    SETUP_PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(pageIndex, &page)) || !page->handle)
        return EFI_NOT_FOUND;
    const auto* checkOp = State.checkOp;
    if (qualify) {
        ForEachPageControl(*page, [&](const SETUP_CONTROL_RECORD& each) {
            if (each.questionId != question)
                return true;
            const bool qualifies =
                IsCheckRecord(each) ? each.conditionOp == checkOp : !checkOp || each.conditionOp == checkOp;
            if (qualifies)
                found = {&each, pageIndex};
            return !qualifies;
        });
    }
    for (size_t i = 0; !found.control && i < SetupData.pages.size(); ++i) {
        const auto* each = SetupData.pages[i];
        if (each->handle != page->handle)
            continue;
        ForEachPageControl(*each, [&](const SETUP_CONTROL_RECORD& control) {
            if (control.questionId == question)
                found = {&control, i};
            return !found.control;
        });
    }
    return EFI_SUCCESS;
}

EFI_STATUS ReadQuestionNumber(const SETUP_CONTROL_RECORD& control, IFR_STACK_VALUE& value)
{
    const uint16_t width = std::min<uint16_t>(GetQuestionStorageWidth(control.questionOp), sizeof(uint64_t));
    uint64_t number = 0;
    const EFI_STATUS status = GetControlValue(control.variableId, GetQuestionVarOffset(control), width, &number);
    if (!EFI_ERROR(status))
        value.value.u64 = number;
    return status;
}

// THIS inside an inconsistent-if or no-submit-if: the value of the question that the check belongs to.
EFI_STATUS ReadCheckedQuestion(const SETUP_CONTROL_RECORD& check, size_t pageIndex, IFR_STACK_VALUE& value)
{
    bool usesThis = false;
    ForEachOpInScope(check.conditionOp, [&](const EFI_IFR_OP_HEADER* op, size_t) {
        usesThis = op->OpCode == EFI_IFR_THIS_OP;
        return !usesThis;
    });
    if (!usesThis)
        return EFI_UNSUPPORTED;
    SETUP_PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(pageIndex, &page)))
        return EFI_NOT_FOUND;
    const SETUP_CONTROL_RECORD* question = nullptr;
    ForEachPageControl(*page, [&](const SETUP_CONTROL_RECORD& each) {
        if (&each == &check)
            return false;
        if (!IsCheckRecord(each))
            question = &each;
        return true;
    });
    if (!question || !question->questionOp)
        return EFI_NOT_FOUND;
    if (!IsOp(question->questionOp, EFI_IFR_STRING_OP))
        return ReadQuestionNumber(*question, value);
    const uint16_t width = GetQuestionStorageWidth(question->questionOp);
    auto text = WideString::WithRoomFor(width / sizeof(char16_t));
    if (!text)
        return EFI_OUT_OF_RESOURCES;
    const EFI_STATUS status =
        GetControlValue(question->variableId, GetQuestionVarOffset(*question), width, text.Data());
    if (EFI_ERROR(status))
        return status;
    if (text.IsEmpty())
        return EFI_NOT_STARTED;
    const EFI_STRING_ID id = AddStringInAllLanguages(question->handle, text);
    if (id == 0xFFFF)
        return EFI_OUT_OF_RESOURCES;
    value = IFR_STACK_VALUE::Of(IfrValueString, id);
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS EvaluateExpression(const SETUP_CONTROL_RECORD& control, IFR_STACK_VALUE& result, uint64_t& consumed)
{
    result = IFR_STACK_VALUE::Undefined();
    consumed = 0;
    const EFI_IFR_OP_HEADER* start = control.conditionOp;
    if (!IsStartOp(start))
        return EFI_SUCCESS;
    State.values.Clear();
    State.ruleDepth = 0;
    const bool isCheck = IsOp(start, EFI_IFR_INCONSISTENT_IF_OP) || IsOp(start, EFI_IFR_NO_SUBMIT_IF_OP);
    State.checkOp = isCheck ? start : nullptr;
    EFI_STATUS status = Machine{control, 0}.Run(IfrBytesFrom(start), OpLength(start), consumed, result);
    if (status == EFI_ABORTED) {
        // A question that names no single page: the expression has no value.
        result = IFR_STACK_VALUE::Undefined();
        status = EFI_SUCCESS;
    }
    State.checkOp = nullptr;
    State.values.Clear();
    return status;
}

size_t GetConditionSpan(const EFI_IFR_OP_HEADER* op)
{
    if (!op || !IsConditionOp(op->OpCode))
        return 0;
    IfrCursor cursor{op};
    cursor.Next();
    cursor.SkipScope();
    return cursor.Position();
}

EFI_STATUS GetQuestionValueById(EFI_QUESTION_ID question, size_t pageIndex, IFR_STACK_VALUE& value)
{
    FoundQuestion found;
    if (const EFI_STATUS status = FindQuestionControl(question, pageIndex, true, found); EFI_ERROR(status))
        return status;
    if (!found.control)
        return EFI_SUCCESS;
    if (found.control->questionOp)
        return ReadQuestionNumber(*found.control, value);
    if (IsCheckRecord(*found.control))
        return ReadCheckedQuestion(*found.control, found.page, value);
    return EFI_SUCCESS;
}

EFI_STATUS SetQuestionValueById(EFI_QUESTION_ID question, size_t pageIndex, const IFR_STACK_VALUE& value)
{
    FoundQuestion found;
    if (const EFI_STATUS status = FindQuestionControl(question, pageIndex, false, found); EFI_ERROR(status))
        return status;
    if (!found.control || !found.control->questionOp)
        return EFI_SUCCESS;
    const uint16_t width = std::min<uint16_t>(GetQuestionStorageWidth(found.control->questionOp), sizeof(uint64_t));
    const uint64_t number = value.Number();
    return SetControlValue(found.control->variableId, GetQuestionVarOffset(*found.control), width, &number);
}

EFI_STATUS FindPageByFormSetGuid(const EFI_GUID& guid, size_t* pageIndex)
{
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        const auto* page = SetupData.pages[i];
        if (page->formSetIndex < SetupData.formSets.size() && SetupData.formSets[page->formSetIndex]->guid == guid) {
            *pageIndex = i;
            return EFI_SUCCESS;
        }
    }
    return EFI_INVALID_PARAMETER;
}

EFI_STATUS CompareStackValues(const IFR_STACK_VALUE& left, const IFR_STACK_VALUE& right, EFI_HII_HANDLE strings,
                              int64_t& result)
{
    if (left.type >= IfrValueUndefined || right.type >= IfrValueUndefined)
        return EFI_INVALID_PARAMETER;
    if (left.type != IfrValueString && right.type != IfrValueString) {
        const auto difference = static_cast<int64_t>(left.Number() - right.Number());
        result = difference > 0 ? 1 : difference < 0 ? -1 : 0;
        return EFI_SUCCESS;
    }
    if (left.type != right.type || left.value.string == 0 || right.value.string == 0)
        return EFI_INVALID_PARAMETER;
    if (left.value.string == right.value.string) {
        result = 0;
        return EFI_SUCCESS;
    }
    const WideString a = GetHiiString(strings, left.value.string);
    const WideString b = GetHiiString(strings, right.value.string);
    if (!a || !b)
        return EFI_INVALID_PARAMETER;
    const auto differs = std::ranges::mismatch(a.View(), b.View());
    const char16_t x = differs.in1 == a.View().end() ? 0 : *differs.in1;
    const char16_t y = differs.in2 == b.View().end() ? 0 : *differs.in2;
    result = int64_t{x} - int64_t{y};
    return EFI_SUCCESS;
}
