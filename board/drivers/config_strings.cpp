/*
 * Parses and builds configuration strings. ConfigReader walks forward through a string: ReadHeader
 * takes the GUID, NAME and PATH fields, after which the caller reads either blocks or named
 * elements, each read going through a position that moves past what was taken. The Append
 * functions write the same forms back, with the same digit order and the same eight-byte limit
 * between numbers and text, so that their output can be read again. Both sides rest on the small
 * hex helpers at the top.
 */
#include "board/drivers/config_strings.h"

namespace board {
namespace {

constexpr size_t LargestNumberDigits = 16;

std::optional<uint8_t> HexDigit(char16_t character)
{
    if (character >= u'0' && character <= u'9')
        return static_cast<uint8_t>(character - u'0');
    if (character >= u'a' && character <= u'f')
        return static_cast<uint8_t>(character - u'a' + 10);
    if (character >= u'A' && character <= u'F')
        return static_cast<uint8_t>(character - u'A' + 10);
    return std::nullopt;
}

// Two digits a byte, in order.
bool ReadHexBytes(WideView digits, Bytes& bytes)
{
    // A byte needs both of its digits, so an odd count is refused: "4a" gives the one byte 0x4A,
    // while "4a1" fails.
    if (digits.size() % 2 || !bytes.Resize(digits.size() / 2))
        return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto high = HexDigit(digits[2 * i]), low = HexDigit(digits[2 * i + 1]);
        if (!high || !low)
            return false;
        bytes[i] = static_cast<uint8_t>(*high << 4 | *low);
    }
    return true;
}

std::optional<size_t> ReadHexNumber(WideView digits)
{
    // Sixteen digits fill the 64-bit number exactly; one more would shift the top digit out
    // unnoticed. Leading zeros count towards the limit.
    if (digits.empty() || digits.size() > LargestNumberDigits)
        return std::nullopt;
    uint64_t number = 0;
    for (const char16_t character : digits) {
        const auto digit = HexDigit(character);
        if (!digit)
            return std::nullopt;
        number = number << 4 | *digit;
    }
    // Where size_t is narrower than 64 bits, a number that does not fit is refused rather than
    // cut.
    return number <= SIZE_MAX ? std::optional{static_cast<size_t>(number)} : std::nullopt;
}

// The digits of a number whose bytes are `width` long, least significant byte first in the block.
bool ReadHexValue(WideView digits, size_t width, Bytes& value)
{
    // Fewer digits than the width holds are fine, as the remaining high bytes stay zero; more are
    // refused even if they are leading zeros.
    if (digits.empty() || digits.size() > 2 * width || !value.Resize(width))
        return false;
    std::fill(value.begin(), value.end(), uint8_t{0});
    // Walks from the last digit, the least significant. "1234" with a width of 4 gives the bytes
    // 34 12 00 00: digits 4 and 3 make up byte 0, then 2 and 1 byte 1.
    for (size_t i = 0; i < digits.size(); ++i) {
        const auto digit = HexDigit(digits[digits.size() - 1 - i]);
        if (!digit)
            return false;
        value[i / 2] |= static_cast<uint8_t>(*digit << (i % 2 * 4));
    }
    return true;
}

bool AppendHexByte(WideString& text, uint8_t byte)
{
    constexpr char16_t digits[] = u"0123456789abcdef";
    const char16_t pair[] = {digits[byte >> 4], digits[byte & 0x0F]};
    return text.Append(WideView{pair, 2});
}

bool AppendHexNumber(WideString& text, size_t number, size_t minimumDigits)
{
    constexpr char16_t digits[] = u"0123456789abcdef";
    char16_t buffer[LargestNumberDigits];
    size_t count = 0;
    // Fills the buffer from its end, as the lowest digit comes out first. The body runs at least
    // once, so zero still gives a digit; 0x1F with a minimum of 4 gives "001f".
    do {
        buffer[LargestNumberDigits - ++count] = digits[number & 0x0F];
        number >>= 4;
    } while ((number || count < minimumDigits) && count < LargestNumberDigits);
    return text.Append(WideView{buffer + LargestNumberDigits - count, count});
}

} // namespace

bool ConfigReader::AtNextHeader() const
{
    return text.substr(position).starts_with(u"&GUID=");
}

std::optional<WideView> ConfigReader::ReadField(WideView name)
{
    // The position moves only when the field matches, so a failed read can be followed by another
    // attempt at the same place. The '&' is required everywhere except at the very start of the
    // text.
    WideView rest = text.substr(position);
    if (position != 0) {
        if (!rest.starts_with(u'&'))
            return std::nullopt;
        rest.remove_prefix(1);
    }
    if (!rest.starts_with(name) || !rest.substr(name.size()).starts_with(u'='))
        return std::nullopt;
    rest.remove_prefix(name.size() + 1);
    const WideView digits = rest.substr(0, rest.find(u'&'));
    // The digits are a view into the text, so their end gives the new position. In "GUID=ab&NAME="
    // they start at 5 and are 2 long, which leaves the position at 7, on the '&'.
    position = static_cast<size_t>(digits.data() + digits.size() - text.data());
    return digits;
}

std::optional<ConfigHeader> ConfigReader::ReadHeader()
{
    lastStart = position;
    if (position != 0 && !AtNextHeader())
        return std::nullopt;
    // A following header starts behind its '&', as a string of its own.
    const size_t start = position == 0 ? 0 : position + 1;
    lastStart = start;
    const WideView rest = text.substr(start);
    // A reader of its own starts at position 0, where "GUID=" needs no '&'. It also leaves this
    // reader's position alone until the whole header has proved sound.
    ConfigReader reader{rest};

    ConfigHeader header;
    Bytes guid, name;
    const auto guidDigits = reader.ReadField(u"GUID");
    if (!guidDigits || !ReadHexBytes(*guidDigits, guid) || guid.size() != sizeof(EFI_GUID))
        return std::nullopt;
    std::memcpy(&header.guid, guid.data(), sizeof(EFI_GUID));

    const auto nameDigits = reader.ReadField(u"NAME");
    if (!nameDigits || !ReadHexBytes(*nameDigits, name) || name.size() % 2)
        return std::nullopt;
    header.name = WideString::WithRoomFor(name.size() / 2);
    if (!header.name)
        return std::nullopt;
    for (size_t i = 0; i < name.size() / 2; ++i) {
        // Characters are dumped high byte first, unlike the bytes of a block's value: "0041" is
        // 'A'.
        const auto character = static_cast<char16_t>(name[2 * i] << 8 | name[2 * i + 1]);
        // A zero character would end the name early for whoever reads it as a terminated string.
        if (character == 0)
            return std::nullopt;
        header.name.Data()[i] = character;
    }

    const auto pathDigits = reader.ReadField(u"PATH");
    if (!pathDigits || !ReadHexBytes(*pathDigits, header.path))
        return std::nullopt;
    // The inner reader counts from the start of this header, so that start is added back.
    position = start + reader.Position();
    return header;
}

std::optional<ConfigBlock> ConfigReader::ReadBlock(bool withValue, bool& failed)
{
    failed = false;
    if (AtEnd() || AtNextHeader())
        return std::nullopt;
    // From here on an early return means a malformed block, until the block is complete. The
    // position may then stand behind an OFFSET or WIDTH already taken, while lastStart still marks
    // the block's beginning.
    failed = true;
    lastStart = position;
    const auto offsetDigits = ReadField(u"OFFSET");
    const auto offset = offsetDigits ? ReadHexNumber(*offsetDigits) : std::nullopt;
    const auto widthDigits = offset ? ReadField(u"WIDTH") : std::nullopt;
    const auto width = widthDigits ? ReadHexNumber(*widthDigits) : std::nullopt;
    if (!width || *width == 0)
        return std::nullopt;

    ConfigBlock block{*offset, *width, {}};
    if (withValue) {
        const auto valueDigits = ReadField(u"VALUE");
        if (!valueDigits || !ReadHexValue(*valueDigits, block.width, block.value))
            return std::nullopt;
    }
    failed = false;
    return block;
}

bool ConfigReader::ReadNameRequest(WideView name)
{
    lastStart = position;
    const WideView rest = text.substr(position);
    if (!rest.starts_with(u'&') || !rest.substr(1).starts_with(name))
        return false;
    const WideView after = rest.substr(1 + name.size());
    // The name must end here, or a request for "Foobar" would pass as one for "Foo". An element
    // with "=" is refused too.
    if (!after.empty() && !after.starts_with(u'&'))
        return false;
    position += 1 + name.size();
    return true;
}

std::optional<Bytes> ConfigReader::ReadNamedValue(WideView name, size_t width)
{
    lastStart = position;
    const auto digits = ReadField(name);
    Bytes value;
    if (!digits)
        return std::nullopt;
    if (width <= sizeof(uint64_t)) {
        if (!ReadHexValue(*digits, width, value))
            return std::nullopt;
    } else {
        // Text takes four digits a character and two bytes in the value, so "00410042" needs a
        // width of at least 4. A shorter text is padded with zeros up to the width.
        if (digits->size() % 4 || digits->size() / 4 * 2 > width || !value.Resize(width))
            return std::nullopt;
        std::fill(value.begin(), value.end(), uint8_t{0});
        for (size_t i = 0; i < digits->size() / 4; ++i) {
            const auto character = ReadHexNumber(digits->substr(4 * i, 4));
            if (!character)
                return std::nullopt;
            value[2 * i] = static_cast<uint8_t>(*character);
            value[2 * i + 1] = static_cast<uint8_t>(*character >> 8);
        }
    }
    // A configuration may end its last element with '&'.
    if (text.substr(position) == u"&")
        ++position;
    return value;
}

bool AppendConfigHeader(WideString& text, const ConfigHeader& header)
{
    // Once an append fails, the rest are skipped through ok; the text may then hold part of a
    // header.
    bool ok = text.Append(u"GUID=");
    for (const uint8_t byte : BytesOf(header.guid))
        ok = ok && AppendHexByte(text, byte);
    ok = ok && text.Append(u"&NAME=");
    // Four digits keep each character at the fixed length that ReadHeader relies on when it splits
    // the name into byte pairs.
    for (const char16_t character : header.name.View())
        ok = ok && AppendHexNumber(text, character, 4);
    ok = ok && text.Append(u"&PATH=");
    for (const uint8_t byte : header.path)
        ok = ok && AppendHexByte(text, byte);
    return ok;
}

bool AppendConfigBlock(WideString& text, size_t offset, ByteSpan value)
{
    bool ok = text.Append(u"&OFFSET=") && AppendHexNumber(text, offset, 4) && text.Append(u"&WIDTH=") &&
              AppendHexNumber(text, value.size(), 4) && text.Append(u"&VALUE=");
    // Goes from the last byte to the first, as the value is little-endian: the bytes 34 12 are
    // written as "1234", which ReadHexValue turns back into the same bytes.
    for (size_t i = value.size(); ok && i-- > 0;)
        ok = AppendHexByte(text, value[i]);
    return ok;
}

bool AppendNamedValue(WideString& text, WideView name, ByteSpan value)
{
    bool ok = text.Append(u"&") && text.Append(name) && text.Append(u"=");
    if (value.size() <= sizeof(uint64_t)) {
        for (size_t i = value.size(); ok && i-- > 0;)
            ok = AppendHexByte(text, value[i]);
        return ok;
    }
    for (size_t i = 0; ok && i + 1 < value.size(); i += 2) {
        const auto character = static_cast<char16_t>(value[i] | value[i + 1] << 8);
        // The text ends at its first zero character, so the padding behind it is not written;
        // ReadNamedValue puts the zeros back.
        if (character == 0)
            break;
        ok = AppendHexNumber(text, character, 4);
    }
    return ok;
}

} // namespace board
