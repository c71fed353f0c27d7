#include "frontend/network_page_fields.h"

#include "common/pool.h"
#include "common/text.h"
#include "toolkit/widgets/numeric_range.h"

#include <cstring>

NETWORK_PAGE_FIELDS NetworkPageFields{};

namespace {

// The text field's layout record.
struct TEXT_LIMITS {
    LayoutKind kind;
    uint16_t minimum;
    uint16_t maximum;
};

// A pool copy that the widget takes over, and its length in bytes.
char16_t* NewCopy(const void* data, size_t size, uint32_t* length)
{
    auto* copy = static_cast<char16_t*>(AllocZeroedPool(size < 2 ? 2 : size));
    if (!copy)
        return nullptr;
    std::memcpy(copy, data, size);
    *length = static_cast<uint32_t>(size);
    return copy;
}

size_t OctetIndex(ItemClass classCode)
{
    return static_cast<size_t>(classCode) - static_cast<size_t>(ItemClass::FirstOctet);
}

char16_t* TextOf(ItemClass classCode)
{
    return NetworkPageFields.texts[classCode == ItemClass::NetworkText1 ? 0 : 1];
}

} // namespace

uint16_t NetworkOctetLimit(ItemClass classCode)
{
    switch (OctetIndex(classCode)) {
    case 0:
    case 8:
    case 12:
        return 223;
    default:
        return 255;
    }
}

char16_t* NetworkFieldValue(ItemClass classCode, uint32_t* length)
{
    *length = 0;
    if (IsNetworkText(classCode)) {
        const char16_t* text = TextOf(classCode);
        return text ? NewCopy(text, (ViewOf(text).size() + 1) * sizeof(char16_t), length) : nullptr;
    }
    if (!IsNetworkOctet(classCode) || !NetworkPageFields.octets)
        return nullptr;
    const uint16_t octet = NetworkPageFields.octets[OctetIndex(classCode)];
    return NewCopy(&octet, sizeof(octet), length);
}

void* NewNetworkFieldLayout(ItemClass classCode)
{
    if (IsNetworkText(classCode)) {
        auto* limits = static_cast<TEXT_LIMITS*>(AllocZeroedPool(sizeof(TEXT_LIMITS)));
        const uint16_t capacity = NetworkPageFields.textCapacity;
        if (limits)
            *limits = {LayoutKind::TextLimits, 0, capacity > 0 ? static_cast<uint16_t>(capacity - 1) : uint16_t{0}};
        return limits;
    }
    if (!IsNetworkOctet(classCode))
        return nullptr;
    auto* range = static_cast<NUMERIC_RANGE_16*>(AllocZeroedPool(sizeof(NUMERIC_RANGE_16)));
    if (range)
        *range = {LayoutKind::NumericField, 0, NetworkOctetLimit(classCode), 1, NumericFormat::UnsignedDecimal};
    return range;
}

void StoreNetworkField(ItemClass classCode, const void* data)
{
    if (!data)
        return;
    if (IsNetworkText(classCode)) {
        char16_t* text = TextOf(classCode);
        const size_t capacity = NetworkPageFields.textCapacity;
        if (!text || capacity == 0)
            return;
        const WideView typed = ViewOf(static_cast<const char16_t*>(data));
        const size_t kept = std::min(typed.size(), capacity - 1);
        std::memset(text, 0, capacity * sizeof(char16_t));
        std::memcpy(text, typed.data(), kept * sizeof(char16_t));
        return;
    }
    if (!IsNetworkOctet(classCode) || !NetworkPageFields.octets)
        return;
    uint64_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    const uint16_t limit = NetworkOctetLimit(classCode);
    NetworkPageFields.octets[OctetIndex(classCode)] = value > limit ? limit : static_cast<uint16_t>(value);
}
