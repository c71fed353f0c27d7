/*
 * Runs IFR expressions through the engine's evaluator and checks the status, the type and value of
 * the result, and the count of bytes consumed. Nearly all cases go through Evaluate, which wraps
 * the built ops in a suppress-if and evaluates them against a form set published on the simulated
 * firmware; one case fills in a control record itself and calls EvaluateExpression directly. Two
 * tables cover numbers and strings, and the later tests cover malformed input and rules. Question
 * operators see the fixture driver's buffer, so the bytes stored there decide what those cases
 * yield.
 */
#include "tests/host/forms/forms_fixture.h"

#include "engine/text/strings.h"

using namespace forms_test;
using ifr::Builder;

namespace {

// Serves two cases: 1 - 2 taken modulo 2^64, and the answer of find when the text does not occur.
constexpr uint64_t AllOnes = ~uint64_t{0};

struct NumberCase {
    const char* name;
    Builder expression;
    uint8_t type;
    // The value counts only when the type is not IfrValueUndefined; in undefined rows it is
    // filler.
    uint64_t value;
};

struct TextCase {
    const char* name;
    Builder expression;
    std::u16string text;
};

// Pushes left first, so right is on top of the stack when the opcode runs: Binary(17, 5,
// EFI_IFR_DIVIDE_OP) means 17 / 5.
Builder Binary(uint64_t left, uint64_t right, uint8_t opcode)
{
    return Builder{}.Uint64(left).Uint64(right).Op(opcode);
}

} // namespace

TEST_CASE("numbers, comparisons and logic follow their rules")
{
    Fixture fixture;
    // ChoiceA is the byte at offset 0. It is changed after the model was built, so the question
    // cases below hold only if the value is not fixed at build time.
    fixture.driver.buffer[0] = 2;
    // Some operators use only part of an operand. Multiply keeps the low 32 bits, so 2^32 + 2
    // counts as 2 and 3 * 2 gives 6. Divide sees 2^32 as 0 and yields an undefined value. Shift
    // keeps 6 bits, so 65 becomes 1 and 1 << 1 gives 2. In the hex case the text is "ab0x1F": what
    // stands before the prefix is ignored and 1F is read. Match takes the pattern first and the
    // text second.
    const NumberCase cases[] = {
        {"1 - 2 wraps", Binary(1, 2, EFI_IFR_SUBTRACT_OP), IfrValueUint64, AllOnes},
        {"sign of the wrapped difference", Binary(uint64_t{1} << 63, 1, EFI_IFR_GREATER_THAN_OP), IfrValueBoolean, 1},
        {"multiply by the low 32 bits", Binary(3, (uint64_t{1} << 32) + 2, EFI_IFR_MULTIPLY_OP), IfrValueUint64, 6},
        {"remainder", Binary(17, 5, EFI_IFR_MODULO_OP), IfrValueUint64, 2},
        {"quotient", Binary(17, 5, EFI_IFR_DIVIDE_OP), IfrValueUint64, 3},
        {"division by zero has no value", Binary(17, uint64_t{1} << 32, EFI_IFR_DIVIDE_OP), IfrValueUndefined, 0},
        {"shift by the low 6 bits", Binary(1, 65, EFI_IFR_SHIFT_LEFT_OP), IfrValueUint64, 2},
        {"conditional takes the value pushed last",
         Builder{}.Op(EFI_IFR_TRUE_OP).Uint8(1).Uint8(2).Op(EFI_IFR_CONDITIONAL_OP), IfrValueUint8, 2},
        {"conditional false", Builder{}.Op(EFI_IFR_FALSE_OP).Uint8(1).Uint8(2).Op(EFI_IFR_CONDITIONAL_OP),
         IfrValueUint8, 1},
        {"question value", Builder{}.EqIdVal(ChoiceA, 2), IfrValueBoolean, 1},
        {"question list", Builder{}.EqIdList(ChoiceA, {5, 2}), IfrValueBoolean, 1},
        {"not and or", Builder{}.EqIdVal(ChoiceA, 1).Op(EFI_IFR_NOT_OP).Op(EFI_IFR_TRUE_OP).Op(EFI_IFR_AND_OP),
         IfrValueBoolean, 1},
        {"question reference", Builder{}.QuestionRef(ChoiceA).Uint8(1).Op(EFI_IFR_ADD_OP), IfrValueUint64, 3},
        {"unknown question reads 0", Builder{}.QuestionRef(0x7777), IfrValueUint64, 0},
        {"decimal text", Builder{}.StringRef(DecimalDigits).Op(EFI_IFR_TO_UINT_OP), IfrValueUint64, 31},
        {"hex text behind 0X", Builder{}.StringRef(HexDigits).Op(EFI_IFR_TO_UINT_OP), IfrValueUint64, 0x1F},
        {"only lower-case booleans", Builder{}.StringRef(Shouting).Op(EFI_IFR_TO_BOOLEAN_OP), IfrValueUndefined, 0},
        {"length", Builder{}.StringRef(Letters).Op(EFI_IFR_LENGTH_OP), IfrValueUint64, 6},
        {"find", Builder{}.StringRef(Letters).StringRef(DashPair).Uint8(0).WithFormat(EFI_IFR_FIND_OP, 0),
         IfrValueUint64, AllOnes},
        {"version", Builder{}.Op(EFI_IFR_VERSION_OP), IfrValueUint16, 0x231},
        {"match finds the collation itself", Builder{}.StringRef(Pattern).StringRef(Hello).Op(EFI_IFR_MATCH_OP),
         IfrValueBoolean, 1},
        {"span with an unpaired bound",
         Builder{}.StringRef(Letters).StringRef(Pattern).Uint8(0).WithFormat(EFI_IFR_SPAN_OP, 0), IfrValueUint64, 6},
    };
    for (const auto& each : cases) {
        CAPTURE(std::string{each.name});
        const Evaluated result = Evaluate(fixture, each.expression);
        // An undefined result is not an error: the division by zero must report success as well.
        CHECK(result.status == EFI_SUCCESS);
        CHECK(result.value.type == each.type);
        // An undefined value has no number to compare.
        if (each.type != IfrValueUndefined)
            CHECK(result.value.Number() == each.value);
    }
}

// A string result is only an id, so each text is read back through the driver's own package list.
// That also proves the new string was added to that list and not to another.
TEST_CASE("string operators make new strings of the form set")
{
    const Fixture fixture;
    // Positions count from 0. Mid on "abcdef" from 2 for 3 characters gives "cde"; starting at 6,
    // the length, it gives an empty string and still succeeds. "a--b--c" split at "--" has tokens
    // 0 to 2, so token 3 is empty, while an empty delimiter leaves the whole text as token 0.
    const TextCase cases[] = {
        {"decimal", Builder{}.Uint8(255).WithFormat(EFI_IFR_TO_STRING_OP, 0), u"255"},
        {"lower hex", Builder{}.Uint8(255).WithFormat(EFI_IFR_TO_STRING_OP, 2), u"ff"},
        {"upper hex", Builder{}.Uint8(255).WithFormat(EFI_IFR_TO_STRING_OP, 3), u"FF"},
        {"mid", Builder{}.StringRef(Letters).Uint8(2).Uint8(3).Op(EFI_IFR_MID_OP), u"cde"},
        {"mid past the end", Builder{}.StringRef(Letters).Uint8(6).Uint8(3).Op(EFI_IFR_MID_OP), u""},
        {"token", Builder{}.StringRef(Dashed).StringRef(DashPair).Uint8(1).Op(EFI_IFR_TOKEN_OP), u"b"},
        {"token past the last", Builder{}.StringRef(Dashed).StringRef(DashPair).Uint8(3).Op(EFI_IFR_TOKEN_OP), u""},
        {"empty delimiter", Builder{}.StringRef(Dashed).StringRef(Empty).Uint8(0).Op(EFI_IFR_TOKEN_OP), u"a--b--c"},
        {"catenate", Builder{}.StringRef(Hello).StringRef(Letters).Op(EFI_IFR_CATENATE_OP), u"Helloabcdef"},
        {"upper case", Builder{}.StringRef(Hello).Op(EFI_IFR_TO_UPPER_OP), u"HELLO"},
        {"boolean", Builder{}.Op(EFI_IFR_TRUE_OP).WithFormat(EFI_IFR_TO_STRING_OP, 0), u"True"},
    };
    for (const auto& each : cases) {
        CAPTURE(std::string{each.name});
        const Evaluated result = Evaluate(fixture, each.expression);
        REQUIRE(result.status == EFI_SUCCESS);
        // Required, not just checked, because the next line reads the value as a string id, which
        // has no meaning for another type.
        REQUIRE(result.value.type == IfrValueString);
        CHECK(GetHiiString(fixture.driver.hii, result.value.value.string) == each.text);
    }
    // An unknown number format is refused, unlike the out-of-range positions above, which give
    // empty text.
    CHECK(Evaluate(fixture, Builder{}.Uint8(255).WithFormat(EFI_IFR_TO_STRING_OP, 4)).status == EFI_UNSUPPORTED);
}

TEST_CASE("a malformed expression fails without a result, and the length tells where it stopped")
{
    const Fixture fixture;
    const Evaluated simple = Evaluate(fixture, Builder{}.EqIdVal(ChoiceA, 0));
    CHECK(simple.status == EFI_SUCCESS);
    // The count covers the whole scope: 2 bytes of suppress-if, 6 of the question comparison and 2
    // of the closing End.
    CHECK(simple.consumed == 2 + 6 + 2);

    // Each status tells a different failure: two values left where one result is due, an operator
    // with nothing on the stack, NOT applied to a number, and a question id of 0x10000, which does
    // not fit the 16 bits of an id.
    CHECK(Evaluate(fixture, Builder{}.Uint8(1).Uint8(2)).status == EFI_INVALID_PARAMETER);
    CHECK(Evaluate(fixture, Builder{}.Op(EFI_IFR_AND_OP)).status == EFI_ACCESS_DENIED);
    CHECK(Evaluate(fixture, Builder{}.Uint8(1).Op(EFI_IFR_NOT_OP)).status == EFI_INVALID_PARAMETER);
    CHECK(Evaluate(fixture, Builder{}.Uint64(0x10000).Op(EFI_IFR_QUESTION_REF2_OP)).status == EFI_NOT_FOUND);
    // An op that no expression of ours holds ends it there.
    const Evaluated cut =
        Evaluate(fixture, Builder{}.Op(EFI_IFR_TRUE_OP).Op(EFI_IFR_GET_OP, ifr::Body{}.U16(1).U16(0).U8(0)));
    CHECK(cut.status == EFI_SUCCESS);
    // 2 bytes of suppress-if and 2 of TRUE; the op that ended the expression is not counted.
    CHECK(cut.consumed == 4);

    // A condition op that is no start op is no expression.
    SETUP_CONTROL_RECORD probe = *fixture.Control(ChoiceA);
    // The probe is a copy of the record, so the model keeps its own condition while this one
    // points at the one-of op of the question.
    probe.conditionOp = probe.questionOp;
    IFR_STACK_VALUE value{};
    // Starts at 1 so that the 0 checked below can only have been written by the evaluator.
    uint64_t consumed = 1;
    CHECK(EvaluateExpression(probe, value, consumed) == EFI_SUCCESS);
    CHECK(value.type == IfrValueUndefined);
    CHECK(consumed == 0);
}

TEST_CASE("a rule that refers to itself is an error, not a loop")
{
    Builder rules;
    // Rule 7 consists of nothing but a reference to rule 7, and rule 8 of a comparison that can be
    // evaluated. Both land inside the form, behind its standard questions.
    rules.Op(EFI_IFR_RULE_OP, ifr::Body{}.U8(7), true).Op(EFI_IFR_RULE_REF_OP, ifr::Body{}.U8(7)).End();
    rules.Op(EFI_IFR_RULE_OP, ifr::Body{}.U8(8), true).EqIdVal(ChoiceA, 0).End();
    const Fixture fixture{StandardForms(rules)};
    CHECK(Evaluate(fixture, Builder{}.Op(EFI_IFR_RULE_REF_OP, ifr::Body{}.U8(7))).status == EFI_INVALID_PARAMETER);
    // ChoiceA is 0 in the fresh buffer, so rule 8 gives true and NOT turns it into 0. The ops
    // behind a rule reference thus go on with the result of the rule.
    const Evaluated rule = Evaluate(fixture, Builder{}.Op(EFI_IFR_RULE_REF_OP, ifr::Body{}.U8(8)).Op(EFI_IFR_NOT_OP));
    CHECK(rule.status == EFI_SUCCESS);
    CHECK(rule.value.type == IfrValueBoolean);
    CHECK(rule.value.value.u8 == 0);
    // No rule 9 is defined, which is told apart from the recursion above by its status.
    CHECK(Evaluate(fixture, Builder{}.Op(EFI_IFR_RULE_REF_OP, ifr::Body{}.U8(9))).status == EFI_NOT_FOUND);
}
