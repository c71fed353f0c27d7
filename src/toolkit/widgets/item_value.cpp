// Value data to display text and back.
#include "toolkit/widgets/item_value.h"

#include "common/format.h"

#include <algorithm>

namespace {

// The date, time and short time texts take these many characters with their terminator.
constexpr size_t DateTextSize = 11; // MM/DD/YYYY
constexpr size_t TimeTextSize = 9;  // HH:MM:SS
constexpr size_t ShortTimeTextSize = 6;

template <size_t Size, typename... Arguments>
WideString FormatBounded(WideView format, const Arguments&... arguments)
{
    // The fields are not checked, so a field out of its range is cut rather than written past the text.
    char16_t buffer[Size] = {};
    FormatWideString(std::span<char16_t>{buffer}, format, arguments...);
    return WideString::Copy(ViewOf(buffer, Size));
}

std::optional<EFI_TIME> ReadTime(ByteSpan value)
{
    // Date and time editors hand the fields they own; a short block is read as far as it goes.
    if (value.size() < offsetof(EFI_TIME, Pad1))
        return std::nullopt;
    EFI_TIME time{};
    CopyBytes(WritableBytesOf(time), value);
    return time;
}

WideString CopyValueText(ByteSpan value)
{
    // The text ends at its terminator or at the end of the value data, whichever comes first.
    return ReadWideString(value);
}

Vector<uint8_t> NumberValue(uint64_t number)
{
    Vector<uint8_t> bytes;
    if (!bytes.AppendRange(BytesOf(number)))
        return {};
    return bytes;
}

} // namespace

const char16_t* OPTION_ARRAY::OptionText(size_t index) const
{
    if (kind != LayoutKind::OptionArray || !entries || index >= count)
        return nullptr;
    return Options()[index].text;
}

size_t NumericWidth(ItemValueKind kind)
{
    switch (kind) {
    case ItemValueKind::ITEM_VALUE_UINT8:
    case ItemValueKind::ITEM_VALUE_INT8:
        return 1;
    case ItemValueKind::ITEM_VALUE_UINT16:
    case ItemValueKind::ITEM_VALUE_INT16:
        return 2;
    case ItemValueKind::ITEM_VALUE_UINT32:
    case ItemValueKind::ITEM_VALUE_INT32:
        return 4;
    case ItemValueKind::ITEM_VALUE_UINT64:
    case ItemValueKind::ITEM_VALUE_INT64:
        return 8;
    default:
        return 0;
    }
}

std::optional<uint64_t> ReadItemNumber(ByteSpan value, ItemValueKind kind)
{
    const size_t width = NumericWidth(kind);
    if (width == 0 || value.size() < width)
        return std::nullopt;
    uint64_t number = 0;
    std::memcpy(&number, value.data(), width);
    if (!IsUnsignedKind(kind) && width < 8 && (number >> (width * 8 - 1)) != 0)
        number |= ~uint64_t{0} << (width * 8);
    return number;
}

namespace {

// Digits from the last to the first, then the sign, then turned round: 21 characters hold any 64-bit number.
size_t WriteDecimal(uint64_t magnitude, bool negative, std::span<char16_t, 21> buffer)
{
    size_t length = 0;
    do {
        buffer[length++] = static_cast<char16_t>(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        buffer[length++] = u'-';
    buffer[length] = 0;
    std::reverse(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(length));
    return length;
}

} // namespace

size_t FormatUnsignedDecimal(uint64_t value, std::span<char16_t, 21> buffer)
{
    return WriteDecimal(value, false, buffer);
}

size_t FormatDecimal(int64_t value, std::span<char16_t, 21> buffer)
{
    // The magnitude of the most negative number only fits unsigned.
    const uint64_t magnitude = value < 0 ? ~static_cast<uint64_t>(value) + 1 : static_cast<uint64_t>(value);
    return WriteDecimal(magnitude, value < 0, buffer);
}

WideString FormatItemNumber(ByteSpan value, ItemValueKind kind, NumericFormat format)
{
    const auto number = ReadItemNumber(value, kind);
    if (!number)
        return {};
    char16_t buffer[21] = {};
    switch (format) {
    case NumericFormat::SignedDecimal:
    case NumericFormat::UnsignedDecimal:
        // An unsigned kind is never shown with a sign, whatever its top bit.
        if (IsUnsignedKind(kind))
            FormatUnsignedDecimal(*number, buffer);
        else
            FormatDecimal(static_cast<int64_t>(*number), buffer);
        break;
    case NumericFormat::Hexadecimal:
        FormatWideString(std::span<char16_t>{buffer}, u"%lX", *number);
        break;
    default:
        break;
    }
    return WideString::Copy(ViewOf(buffer, 21));
}

WideString FormatItemTime(ByteSpan value, bool shortForm)
{
    const auto time = ReadTime(value);
    if (!time)
        return {};
    if (shortForm)
        return FormatBounded<ShortTimeTextSize>(u"%02d:%02d", time->Hour, time->Minute);
    return FormatBounded<TimeTextSize>(u"%02d:%02d:%02d", time->Hour, time->Minute, time->Second);
}

WideString ItemValueToText(ByteSpan value, ItemValueKind kind, NumericFormat format)
{
    switch (kind) {
    case ItemValueKind::ITEM_VALUE_TEXT:
    case ItemValueKind::ITEM_VALUE_OPTION:
    case ItemValueKind::ITEM_VALUE_PASSWORD:
    case ItemValueKind::ITEM_VALUE_DISPLAY_TEXT:
        return CopyValueText(value);
    case ItemValueKind::ITEM_VALUE_BOOLEAN:
        if (value.empty())
            return {};
        return WideString::Copy(value[0] != 0 ? u"1" : u"0");
    case ItemValueKind::ITEM_VALUE_DATE: {
        const auto time = ReadTime(value);
        if (!time)
            return {};
        return FormatBounded<DateTextSize>(u"%02d/%02d/%04d", time->Month, time->Day, time->Year);
    }
    case ItemValueKind::ITEM_VALUE_TIME:
        return FormatItemTime(value, false);
    case ItemValueKind::ITEM_VALUE_TIME_SHORT:
        return FormatItemTime(value, true);
    default:
        return IsNumericKind(kind) ? FormatItemNumber(value, kind, format) : WideString{};
    }
}

std::optional<uint64_t> ParseHexValue(WideView text)
{
    uint64_t value = 0;
    for (const char16_t character : text) {
        const int digit = HexDigitValue(character);
        if (digit < 0 || value >> 60 != 0)
            return std::nullopt;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return value;
}

std::optional<uint64_t> ParseDecimalValue(WideView text)
{
    size_t at = 0;
    // Only the low byte of each character counts, as in an 8-bit copy of the text.
    const auto byteAt = [&](size_t index) { return static_cast<char>(text[index] & 0xFF); };
    while (at < text.size() && (byteAt(at) == ' ' || (byteAt(at) >= '\t' && byteAt(at) <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (byteAt(at) == '+' || byteAt(at) == '-'))
        negative = byteAt(at++) == '-';
    uint64_t value = 0;
    for (; at < text.size() && IsDigit(byteAt(at)); ++at) {
        const auto digit = static_cast<uint64_t>(byteAt(at) - '0');
        if (value > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (!negative)
        return value;
    if (value > uint64_t{1} << 63)
        return std::nullopt;
    return ~value + 1;
}

Vector<uint8_t> ItemTextToValue(WideView text, ItemValueKind kind, NumericFormat format)
{
    if (IsNumericKind(kind)) {
        if (format == NumericFormat::Hexadecimal) {
            const auto number = ParseHexValue(text);
            return number ? NumberValue(*number) : Vector<uint8_t>{};
        }
        const auto number = ParseDecimalValue(text);
        return number ? NumberValue(*number) : Vector<uint8_t>{};
    }
    switch (kind) {
    case ItemValueKind::ITEM_VALUE_TEXT:
    case ItemValueKind::ITEM_VALUE_OPTION:
    case ItemValueKind::ITEM_VALUE_PASSWORD: {
        Vector<uint8_t> bytes;
        const char16_t terminator = 0;
        if (!bytes.AppendRange(BytesOfRange(text)) || !bytes.AppendRange(BytesOf(terminator)))
            return {};
        return bytes;
    }
    default:
        return {};
    }
}

uint16_t CountValueDigits(ByteSpan value, NumericFormat format, ItemValueKind kind)
{
    const auto number = ReadItemNumber(value, kind);
    if (!number)
        return 0;
    uint64_t magnitude = *number;
    uint16_t count = 0;
    unsigned base = 10;
    switch (format) {
    case NumericFormat::SignedDecimal:
        if (!IsUnsignedKind(kind) && static_cast<int64_t>(*number) < 0) {
            count = 1;
            magnitude = ~magnitude + 1;
        }
        break;
    case NumericFormat::UnsignedDecimal:
        break;
    case NumericFormat::Hexadecimal:
        base = 16;
        break;
    default:
        return 0;
    }
    for (; magnitude != 0; magnitude /= base)
        ++count;
    return count;
}

void FreeLayoutData(void* data, LayoutKind kind)
{
    if (!data)
        return;
    switch (kind) {
    case LayoutKind::OptionArray: {
        auto* array = static_cast<OPTION_ARRAY*>(data);
        if (array->count != 0)
            FreePoolBuffer(array->entries);
        FreePoolBuffer(array);
        return;
    }
    case LayoutKind::NumericField:
    case LayoutKind::TextLimits:
    case LayoutKind::SignedRange8:
    case LayoutKind::SignedRange16:
    case LayoutKind::SignedRange32:
    case LayoutKind::SignedRange64:
    case LayoutKind::UnsignedRange8:
    case LayoutKind::UnsignedRange16:
    case LayoutKind::UnsignedRange32:
    case LayoutKind::UnsignedRange64:
        FreePoolBuffer(data);
        return;
    default:
        // Other builders keep what they hand over.
        return;
    }
}
