// The range record that a numeric edit field is laid out with, and the rules that keep a typed number in it.
// The step has the width of the value, so that a step of 500 in a two-byte question stays 500.
#pragma once

#include "toolkit/widgets/item_value.h"

#include <optional>

template <typename Number>
struct NUMERIC_RANGE_RECORD {
    LayoutKind kind; // SignedRange8 ... UnsignedRange64, or NumericField
    Number minimum;
    Number maximum;
    Number step;
    NumericFormat display;
};
using NUMERIC_RANGE_8 = NUMERIC_RANGE_RECORD<uint8_t>;
using NUMERIC_RANGE_16 = NUMERIC_RANGE_RECORD<uint16_t>;
using NUMERIC_RANGE_32 = NUMERIC_RANGE_RECORD<uint32_t>;
using NUMERIC_RANGE_64 = NUMERIC_RANGE_RECORD<uint64_t>;

// A range record read out, its bounds widened to 64 bits by the signedness of the kind.
struct NumericRange {
    bool isSigned = false;
    uint64_t minimum = 0;
    uint64_t maximum = 0;
    uint64_t step = 0;
    NumericFormat display = NumericFormat::SignedDecimal;

    // The characters of a value's text in the display format: its digits and a minus sign; 0 for the value 0.
    uint16_t DisplayWidth(uint64_t value) const;
    uint16_t MinimumWidth() const { return DisplayWidth(minimum); }
    // Room for whichever bound takes more characters, so that -100..5 still takes -100.
    uint16_t MaximumWidth() const;

    bool Contains(uint64_t value) const;
    // One step up or down, or nothing when that would leave the range; never wraps.
    std::optional<uint64_t> Step(uint64_t value, bool up) const;
    // Down to the nearest value that lies a whole number of steps above the minimum.
    uint64_t SnapToStep(uint64_t value) const;
};

// Nothing when the data is no range record of a numeric kind.
std::optional<NumericRange> ReadNumericRange(const void* layoutData, LayoutKind kind);
