/*
 * Checks the arithmetic of numeric ranges: edit widths, stepping, snapping, bounds tests and
 * reading a range from its record. Bounds and values travel as uint64_t even for signed ranges,
 * and a flag in the range says how to compare them. A step that cannot be taken or a record that
 * cannot be read gives an empty result, not a substitute value.
 */
#include "tests/host/support/test.h"
#include "toolkit/widgets/numeric_range.h"

namespace {

// The casts keep the bit pattern, so a minimum of -10 is stored as 2^64 - 10 and makes sense only
// together with the signed flag.
NumericRange Signed(int64_t minimum, int64_t maximum, uint64_t step = 1)
{
    return {true, static_cast<uint64_t>(minimum), static_cast<uint64_t>(maximum), step, NumericFormat::SignedDecimal};
}

NumericRange Unsigned(uint64_t minimum, uint64_t maximum, uint64_t step = 1,
                      NumericFormat display = NumericFormat::UnsignedDecimal)
{
    return {false, minimum, maximum, step, display};
}

uint64_t N(int64_t value)
{
    return static_cast<uint64_t>(value);
}

} // namespace

TEST_CASE("edit widths come from the wider bound")
{
    // A bound of 0 counts no digits, so ranges starting there have a minimum width of 0. For -100
    // to 5 the lower bound is the wider one, with three digits and a sign, and gives 4 for both
    // widths.
    const struct {
        NumericRange range;
        uint16_t minimum, maximum;
    } cases[] = {
        {Unsigned(0, 255), 0, 3}, {Unsigned(0, 255, 1, NumericFormat::Hexadecimal), 0, 2},
        {Signed(-100, 5), 4, 4},  {Signed(-50, 0), 3, 3},
        {Unsigned(0, 0), 0, 0},   {Unsigned(0, ~uint64_t{0}), 0, 20},
    };
    for (const auto& c : cases) {
        CHECK(c.range.MinimumWidth() == c.minimum);
        CHECK(c.range.MaximumWidth() == c.maximum);
    }
}

TEST_CASE("steps stay inside the range without wrapping, and confirmed numbers snap down to the step")
{
    CHECK_FALSE(Unsigned(0, 255).Step(0, false));
    // -9 - 2 would be -11, below the minimum. The step is refused, not shortened to reach -10.
    CHECK_FALSE(Signed(-10, 10, 2).Step(N(-9), false));
    CHECK(*Signed(-10, 10, 2).Step(N(-8), false) == N(-10));
    CHECK(*Unsigned(0, 1000, 500).Step(500, true) == 1000);
    CHECK_FALSE(Unsigned(0, 1000, 500).Step(501, true));
    // value + step would pass 2^64 here: refused, not wrapped to a small number.
    CHECK_FALSE(Unsigned(0, ~uint64_t{0}, 10).Step(~uint64_t{0} - 5, true));
    CHECK_FALSE(Signed(INT64_MIN, INT64_MAX, 10).Step(N(INT64_MIN + 3), false));
    // Ten below INT64_MIN + 13 still exists, while the same step from INT64_MIN + 3 would have
    // left the 64-bit range.
    CHECK(*Signed(INT64_MIN, INT64_MAX, 10).Step(N(INT64_MIN + 13), false) == N(INT64_MIN + 3));

    // Steps count from the minimum, not from 0: 5, 15, 25, 35, so 27 goes down to 25.
    CHECK(Unsigned(5, 255, 10).SnapToStep(27) == 25);
    CHECK(Unsigned(5, 255, 10).SnapToStep(25) == 25);
    // The steps are -10, -6, -2 and so on. Down means towards the minimum, so -7 becomes -10, not
    // -6.
    CHECK(Signed(-10, 10, 4).SnapToStep(N(-7)) == N(-10));
    // A step of 0 leaves the number as it is and must not lead to a division by zero.
    CHECK(Unsigned(0, 255, 0).SnapToStep(7) == 7);

    CHECK(Signed(-10, 10).Contains(N(-10)));
    CHECK_FALSE(Signed(-10, 10).Contains(N(-11)));
    CHECK_FALSE(Unsigned(0, 255).Contains(256));
    // Compared without sign, -1 is 2^64 - 1 and lies far above 255.
    CHECK_FALSE(Unsigned(0, 255).Contains(N(-1)));
}

TEST_CASE("range records are read by their kind and signedness")
{
    // 0xF6 is -10 in eight bits and has to be widened with its sign; taken as unsigned it would be
    // 246.
    const NUMERIC_RANGE_8 small{LayoutKind::SignedRange8, 0xF6, 10, 2, NumericFormat::SignedDecimal};
    const auto range = ReadNumericRange(&small, LayoutKind::SignedRange8);
    REQUIRE(range);
    CHECK(range->minimum == N(-10));
    CHECK(range->step == 2);

    const NUMERIC_RANGE_16 wide{LayoutKind::UnsignedRange16, 0, 2000, 500, NumericFormat::UnsignedDecimal};
    CHECK(ReadNumericRange(&wide, LayoutKind::UnsignedRange16)->step == 500);
    // The kind asked for must match the one in the record, or the fields would be read at the
    // wrong width.
    CHECK_FALSE(ReadNumericRange(&wide, LayoutKind::UnsignedRange32));
    CHECK_FALSE(ReadNumericRange(nullptr, LayoutKind::UnsignedRange16));
}
