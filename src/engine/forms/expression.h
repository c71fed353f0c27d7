// The IFR expression evaluator: runs the expression that a condition or value op opens, in the reverse-Polish order
// in which IFR stores it, on a stack of typed values.
#pragma once

#include "engine/setup_records.h"

#include <optional>

enum IfrValueType : uint8_t {
    IfrValueUint8,
    IfrValueUint16,
    IfrValueUint32,
    IfrValueUint64,
    IfrValueBoolean,
    IfrValueTime,
    IfrValueDate,
    IfrValueString,
    IfrValueUndefined,
};

struct [[gnu::packed]] IFR_STACK_VALUE {
    uint8_t type;
    EFI_IFR_TYPE_VALUE value;

    uint64_t Number() const { return value.u64; }
    bool IsNumber() const { return type <= IfrValueUint64; }
    // Numbers, booleans, times and dates: what the arithmetic takes.
    bool IsScalar() const { return type <= IfrValueDate; }

    static IFR_STACK_VALUE Of(uint8_t type, uint64_t number)
    {
        IFR_STACK_VALUE stacked{type, {}};
        stacked.value.u64 = number;
        return stacked;
    }
    static IFR_STACK_VALUE Boolean(bool holds) { return Of(IfrValueBoolean, holds ? 1 : 0); }
    static IFR_STACK_VALUE Undefined() { return Of(IfrValueUndefined, 0); }
};
static_assert(sizeof(IFR_STACK_VALUE) == 23);

// Evaluates the expression of the record's condition op (a suppress-if, no-submit-if, inconsistent-if, gray-out-if,
// disable-if or value op). Any other op gives success, an undefined result and a consumed length of 0. The record
// gives the package list of strings, the question of THIS and the page where question ids are looked up.
EFI_STATUS EvaluateExpression(const SETUP_CONTROL_RECORD& control, IFR_STACK_VALUE& result, uint64_t& consumed);

// The condition op with the op that follows it and that op's scope; 0 for an op that is no condition.
size_t GetConditionSpan(const EFI_IFR_OP_HEADER* op);

// The question's current value as the 64-bit payload; a question that is nowhere to be found leaves it unchanged.
EFI_STATUS GetQuestionValueById(EFI_QUESTION_ID question, size_t pageIndex, IFR_STACK_VALUE& value);
EFI_STATUS SetQuestionValueById(EFI_QUESTION_ID question, size_t pageIndex, const IFR_STACK_VALUE& value);

EFI_STATUS FindPageByFormSetGuid(const EFI_GUID& guid, size_t* pageIndex);

// -1, 0 or 1 for numbers (the sign of the wrapped difference); the difference of the first differing code units for
// strings.
EFI_STATUS CompareStackValues(const IFR_STACK_VALUE& left, const IFR_STACK_VALUE& right, EFI_HII_HANDLE strings,
                              int64_t& result);

// The result of a two-operand arithmetic or bitwise op on the numbers of its operands; none for a division by zero.
std::optional<uint64_t> CalculateArithmetic(uint8_t opcode, uint64_t left, uint64_t right);
