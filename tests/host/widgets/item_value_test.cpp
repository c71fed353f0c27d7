/*
 * Checks how raw item values turn into display text and back, how digits are counted for edit
 * fields, and how layout records are freed. Values go in as numbers, EFI_TIME structures or text,
 * and their bytes are handed over together with a kind and, for numbers, a format, so a case can
 * vary width, sign and base separately. The way back gives a byte vector that is empty when the
 * text is refused. The cases share no state and can run in any order.
 */
#include "tests/host/support/test.h"
#include "toolkit/widgets/item_value.h"

namespace {

// The C++ type of number decides how many bytes the conversion receives, so callers spell it out:
// uint8_t{0xFF} passes one byte, while a bare 0xFF would pass the four bytes of an int.
template <typename T>
WideString Show(T number, ItemValueKind kind, NumericFormat format = NumericFormat::SignedDecimal)
{
    return ItemValueToText(BytesOf(number), kind, format);
}

// No field is range-checked, so impossible dates and times can be built on purpose; fields left
// out stay zero.
EFI_TIME MakeTime(uint16_t year, uint8_t month, uint8_t day, uint8_t hour = 0, uint8_t minute = 0, uint8_t second = 0)
{
    EFI_TIME time{};
    time.Year = year;
    time.Month = month;
    time.Day = day;
    time.Hour = hour;
    time.Minute = minute;
    time.Second = second;
    return time;
}

// A refused text arrives as an empty vector, and REQUIRE ends the case before memcpy could read
// past it. Numbers fill 8 bytes whatever the width of their kind.
uint64_t NumberOf(const Vector<uint8_t>& value)
{
    REQUIRE(value.size() == 8);
    uint64_t number = 0;
    std::memcpy(&number, value.data(), 8);
    return number;
}

} // namespace

TEST_CASE("numbers show by their kind's width and sign, unsigned kinds never negative")
{
    using enum ItemValueKind;
    using enum NumericFormat;
    CHECK(Show(uint8_t{0xFF}, ITEM_VALUE_UINT8) == u"255");
    CHECK(Show(uint8_t{0xFF}, ITEM_VALUE_UINT8, Hexadecimal) == u"FF");
    // The same byte as above: the kind alone turns 255 into -1.
    CHECK(Show(uint8_t{0xFF}, ITEM_VALUE_INT8) == u"-1");
    CHECK(Show(int32_t{-123}, ITEM_VALUE_INT32) == u"-123");
    CHECK(Show(uint64_t{0}, ITEM_VALUE_UINT64, UnsignedDecimal) == u"0");
    // The format is SignedDecimal by default, yet bit 63 does not become a minus sign, because the
    // unsigned kind decides.
    CHECK(Show(uint64_t{1} << 63, ITEM_VALUE_UINT64) == u"9223372036854775808");
    CHECK(Show(~uint64_t{0}, ITEM_VALUE_UINT64, UnsignedDecimal) == u"18446744073709551615");
    // The magnitude 2^63 does not fit an int64_t, so this value cannot be shown by negating it as
    // a signed number.
    CHECK(Show(INT64_MIN, ITEM_VALUE_INT64) == u"-9223372036854775808");
    CHECK(Show(uint16_t{0x1F0}, ITEM_VALUE_UINT16, Hexadecimal) == u"1F0");
    // A signed value is widened to 64 bits with its sign before the hexadecimal digits are made,
    // hence sixteen digits for a two-byte -1.
    CHECK(Show(int16_t{-1}, ITEM_VALUE_INT16, Hexadecimal) == u"FFFFFFFFFFFFFFFF");
    // A format that is none of the three shows an empty text, not a wrong number.
    CHECK(Show(uint8_t{7}, ITEM_VALUE_UINT8, NumericFormat{0x30}) == u"");
    // Value data shorter than its kind gives no text.
    CHECK_FALSE(ItemValueToText(BytesOf(uint8_t{1}), ITEM_VALUE_UINT32));
}

TEST_CASE("texts, check boxes, dates and times show as the items display them")
{
    using enum ItemValueKind;
    const char16_t text[] = u"Fan 2";
    // Six units are the five characters and the terminator, which must not turn up in the result.
    CHECK(ItemValueToText(BytesOfRange(WideView{text, 6}), ITEM_VALUE_TEXT) == u"Fan 2");
    CHECK(ItemValueToText(BytesOfRange(WideView{text, 6}), ITEM_VALUE_PASSWORD) == u"Fan 2");
    // The text does not repeat the stored number: 2 shows as 1, like a ticked box.
    CHECK(Show(uint8_t{2}, ITEM_VALUE_BOOLEAN) == u"1");
    CHECK(Show(uint8_t{0}, ITEM_VALUE_BOOLEAN) == u"0");
    CHECK(Show(MakeTime(2024, 3, 7), ITEM_VALUE_DATE) == u"03/07/2024");
    CHECK(Show(MakeTime(2024, 1, 1, 9, 5, 0), ItemValueKind::ITEM_VALUE_TIME) == u"09:05:00");
    CHECK(Show(MakeTime(2024, 1, 1, 9, 5, 0), ITEM_VALUE_TIME_SHORT) == u"09:05");
    // Fields nobody checked are cut to the text's size rather than written past it.
    CHECK(Show(MakeTime(65535, 255, 255), ITEM_VALUE_DATE) == u"255/255/65");
    // A time keeps eight characters, the length of 09:05:00, so 200:201:202 loses its seconds. The
    // date above keeps ten, so the year 65535 is cut to 65.
    CHECK(Show(MakeTime(1, 1, 1, 200, 201, 202), ItemValueKind::ITEM_VALUE_TIME) == u"200:201:");
    CHECK_FALSE(Show(uint32_t{5}, ItemValueKind{117}));
}

TEST_CASE("typed texts read back as 64-bit numbers or text copies")
{
    using enum ItemValueKind;
    using enum NumericFormat;
    // Lower-case digits count: 1 * 16 + 10 = 26.
    CHECK(NumberOf(ItemTextToValue(u"1a", ITEM_VALUE_UINT8, Hexadecimal)) == 26);
    CHECK(NumberOf(ItemTextToValue(u"", ITEM_VALUE_UINT8, Hexadecimal)) == 0);
    // The x is no hexadecimal digit, so the whole text is refused instead of being read as the 0
    // before it.
    CHECK(ItemTextToValue(u"0x1A", ITEM_VALUE_UINT8, Hexadecimal).empty());
    // Decimal reading is more lenient than hexadecimal: it skips leading spaces and stops at the
    // first character that is no digit. With no digits at all, as in the next check, the number is
    // 0.
    CHECK(static_cast<int64_t>(NumberOf(ItemTextToValue(u"  -42xyz", ITEM_VALUE_INT32, SignedDecimal))) == -42);
    CHECK(NumberOf(ItemTextToValue(u"abc", ITEM_VALUE_INT32, SignedDecimal)) == 0);
    CHECK(NumberOf(ItemTextToValue(u"+17", ITEM_VALUE_UINT16, UnsignedDecimal)) == 17);
    CHECK(NumberOf(ItemTextToValue(u"18446744073709551615", ITEM_VALUE_UINT64, UnsignedDecimal)) == ~uint64_t{0});
    // A negative number comes back as its two's complement pattern, which for -2^63 is the single
    // bit 63.
    CHECK(NumberOf(ItemTextToValue(u"-9223372036854775808", ITEM_VALUE_INT64, SignedDecimal)) == uint64_t{1} << 63);
    CHECK(NumberOf(ItemTextToValue(u"ffffffffffffffff", ITEM_VALUE_UINT64, Hexadecimal)) == ~uint64_t{0});
    // Beyond 64 bits a number is no number: wrapped, it would come back as another one inside the range.
    for (const WideView beyond : {u"18446744073709551616", u"99999999999999999999", u"-9223372036854775809"})
        CHECK(ItemTextToValue(beyond, ITEM_VALUE_UINT64, UnsignedDecimal).empty());
    // Sixteen hexadecimal digits fill 64 bits; this seventeenth makes the number 2^64, one more
    // than fits.
    CHECK(ItemTextToValue(u"10000000000000000", ITEM_VALUE_UINT64, Hexadecimal).empty());

    const auto copy = ItemTextToValue(u"abc", ITEM_VALUE_TEXT, SignedDecimal);
    CHECK(ReadWideString(BytesOfRange(copy)) == u"abc");
    // Three characters and the terminator at two bytes each.
    CHECK(copy.size() == 8);
    for (const auto kind : {ITEM_VALUE_BOOLEAN, ITEM_VALUE_DATE, ItemValueKind::ITEM_VALUE_TIME,
                            ITEM_VALUE_DISPLAY_TEXT, ITEM_VALUE_TIME_SHORT})
        CHECK(ItemTextToValue(u"1", kind, SignedDecimal).empty());
}

TEST_CASE("digit counts size the edit fields")
{
    using enum NumericFormat;
    // The minus sign takes a place too: one for it and three for the digits.
    CHECK(CountValueDigits(BytesOf(int32_t{-100}), SignedDecimal, ItemValueKind::ITEM_VALUE_INT32) == 4);
    CHECK(CountValueDigits(BytesOf(uint16_t{0x1F0}), Hexadecimal, ItemValueKind::ITEM_VALUE_UINT16) == 3);
    // Zero counts no digits at all, not one.
    CHECK(CountValueDigits(BytesOf(uint16_t{0}), SignedDecimal, ItemValueKind::ITEM_VALUE_UINT16) == 0);
    CHECK(CountValueDigits(BytesOf(uint8_t{255}), SignedDecimal, ItemValueKind::ITEM_VALUE_UINT8) == 3);
    // Nineteen digits and the minus sign.
    CHECK(CountValueDigits(BytesOf(INT64_MIN), SignedDecimal, ItemValueKind::ITEM_VALUE_INT64) == 20);
}

TEST_CASE("layout data is freed by its kind, the option array with its entries")
{
    // The leak checker of the host build fails this case if a block stays behind.
    auto* array = static_cast<OPTION_ARRAY*>(AllocZeroedPool(sizeof(OPTION_ARRAY)));
    REQUIRE(array);
    array->kind = LayoutKind::OptionArray;
    array->count = 300;
    array->entries = AllocZeroedPool(300 * sizeof(OPTION_ENTRY));
    // The record and its entries are two pool blocks, and this one call has to release both. The
    // array must not be touched afterwards.
    FreeLayoutData(array, LayoutKind::OptionArray);

    // Here entries stays null and count 0, so only the record itself is there to free.
    auto* empty = static_cast<OPTION_ARRAY*>(AllocZeroedPool(sizeof(OPTION_ARRAY)));
    empty->kind = LayoutKind::OptionArray;
    FreeLayoutData(empty, LayoutKind::OptionArray);

    // Records of these kinds are one flat block with nothing hanging from it.
    for (const auto kind : {LayoutKind::NumericField, LayoutKind::TextLimits, LayoutKind::SignedRange8,
                            LayoutKind::SignedRange64, LayoutKind::UnsignedRange16, LayoutKind::UnsignedRange64})
        FreeLayoutData(AllocZeroedPool(24), kind);
    FreeLayoutData(nullptr, LayoutKind::OptionArray);
}
