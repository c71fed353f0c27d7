// Range, step and width rules of numeric edit fields.
#include "toolkit/widgets/numeric_range.h"

namespace {

static_assert(sizeof(NUMERIC_RANGE_8) == 8 && sizeof(NUMERIC_RANGE_16) == 12);
static_assert(sizeof(NUMERIC_RANGE_32) == 20 && sizeof(NUMERIC_RANGE_64) == 40);

template <typename Number>
NumericRange Widen(const void* data, bool isSigned)
{
    const auto& record = *static_cast<const NUMERIC_RANGE_RECORD<Number>*>(data);
    using Signed = std::make_signed_t<Number>;
    const auto widen = [isSigned](Number value) {
        return isSigned ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<Signed>(value)))
                        : static_cast<uint64_t>(value);
    };
    // The step is a distance, never negative.
    return {isSigned, widen(record.minimum), widen(record.maximum), record.step, record.display};
}

bool Less(uint64_t a, uint64_t b, bool isSigned)
{
    return isSigned ? static_cast<int64_t>(a) < static_cast<int64_t>(b) : a < b;
}

} // namespace

std::optional<NumericRange> ReadNumericRange(const void* layoutData, LayoutKind kind)
{
    if (!layoutData || static_cast<const NUMERIC_RANGE_8*>(layoutData)->kind != kind)
        return std::nullopt;
    switch (kind) {
    case LayoutKind::SignedRange8:
        return Widen<uint8_t>(layoutData, true);
    case LayoutKind::SignedRange16:
        return Widen<uint16_t>(layoutData, true);
    case LayoutKind::SignedRange32:
        return Widen<uint32_t>(layoutData, true);
    case LayoutKind::SignedRange64:
        return Widen<uint64_t>(layoutData, true);
    case LayoutKind::UnsignedRange8:
        return Widen<uint8_t>(layoutData, false);
    case LayoutKind::UnsignedRange16:
    case LayoutKind::NumericField:
        return Widen<uint16_t>(layoutData, false);
    case LayoutKind::UnsignedRange32:
        return Widen<uint32_t>(layoutData, false);
    case LayoutKind::UnsignedRange64:
        return Widen<uint64_t>(layoutData, false);
    default:
        return std::nullopt;
    }
}

uint16_t NumericRange::DisplayWidth(uint64_t value) const
{
    const auto kind = isSigned ? ItemValueKind::ITEM_VALUE_INT64 : ItemValueKind::ITEM_VALUE_UINT64;
    return CountValueDigits(BytesOf(value), display, kind);
}

uint16_t NumericRange::MaximumWidth() const
{
    return std::max(DisplayWidth(minimum), DisplayWidth(maximum));
}

bool NumericRange::Contains(uint64_t value) const
{
    return !Less(value, minimum, isSigned) && !Less(maximum, value, isSigned);
}

std::optional<uint64_t> NumericRange::Step(uint64_t value, bool up) const
{
    if (up ? Less(maximum, value, isSigned) : Less(value, minimum, isSigned))
        return std::nullopt;
    // Measured as distances from the bounds, which fit 64 bits unsigned whatever the signedness.
    const uint64_t room = up ? maximum - value : value - minimum;
    if (step > room)
        return std::nullopt;
    return up ? value + step : value - step;
}

uint64_t NumericRange::SnapToStep(uint64_t value) const
{
    if (step == 0 || !Contains(value))
        return value;
    return value - (value - minimum) % step;
}
