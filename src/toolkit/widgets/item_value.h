// What a setup item's value data holds, and the texts that show it. Items keep their value as raw bytes of a value
// kind; these functions turn such bytes into the text on screen and a typed text back into bytes. Every result is
// new memory that the caller owns; a null result means "no text" or "no value", and the item keeps what it showed.
#pragma once

#include "common/bytes.h"
#include "common/text.h"
#include "common/vector.h"
#include "uefi/base.h"

#include <optional>

enum class ItemValueKind : uint32_t {
    ITEM_VALUE_NONE = 0,
    ITEM_VALUE_UINT8 = 101,
    ITEM_VALUE_UINT16 = 102,
    ITEM_VALUE_UINT32 = 103,
    ITEM_VALUE_UINT64 = 104,
    ITEM_VALUE_TEXT = 105,
    ITEM_VALUE_OPTION = 106, // the option's text for conversion; option lists and selectors hold a 16-bit index instead
    ITEM_VALUE_BOOLEAN = 107,
    ITEM_VALUE_DATE = 108, // an EFI_TIME
    ITEM_VALUE_TIME = 109, // an EFI_TIME
    ITEM_VALUE_INT8 = 110,
    ITEM_VALUE_INT16 = 111,
    ITEM_VALUE_INT32 = 112,
    ITEM_VALUE_INT64 = 113,
    ITEM_VALUE_PASSWORD = 114,
    ITEM_VALUE_DISPLAY_TEXT = 115, // shown, never read back
    ITEM_VALUE_TIME_SHORT = 116,   // an EFI_TIME, hours and minutes
};

// The display flags of a numeric question.
enum class NumericFormat : uint8_t {
    SignedDecimal = 0x00,
    UnsignedDecimal = 0x10,
    Hexadecimal = 0x20,
};

// What an item's layout data is, by the code it is handed with.
enum class LayoutKind : uint32_t {
    None = 0,
    NumericField = 111, // a two-byte range record
    TextLimits = 201,
    OptionArray = 202,
    OptionEntry = 203,
    SignedRange8 = 204,
    SignedRange16 = 205,
    SignedRange32 = 206,
    SignedRange64 = 207,
    UnsignedRange8 = 208,
    UnsignedRange16 = 209,
    UnsignedRange32 = 210,
    UnsignedRange64 = 211,
    ProgressBar = 212, // a bar whose value alone it shows
};

// One option of a one-of, as its builder lays it out behind an option array.
struct OPTION_ENTRY {
    LayoutKind kind; // OptionEntry
    uint8_t flags;
    ItemValueKind textKind; // Text
    const char16_t* text;   // the engine's string, not owned; null for a missing string
};

// The layout data of the option widgets. The entries are owned by the array, their texts are not.
struct OPTION_ARRAY {
    LayoutKind kind;          // OptionArray
    uint32_t count;           // wide enough for a folder list of any length
    void* entries;            // count OPTION_ENTRY records, or other records of the same count (reorder ids)
    const char16_t* override; // shown by a selector in place of the chosen option's text; null for none

    const OPTION_ENTRY* Options() const { return static_cast<const OPTION_ENTRY*>(entries); }
    // Null when the index lies outside or the option has no text.
    const char16_t* OptionText(size_t index) const;
};

constexpr bool IsNumericKind(ItemValueKind kind)
{
    const auto code = static_cast<uint32_t>(kind);
    return (code >= 101 && code <= 104) || (code >= 110 && code <= 113);
}

constexpr bool IsUnsignedKind(ItemValueKind kind)
{
    const auto code = static_cast<uint32_t>(kind);
    return code >= 101 && code <= 104;
}

// The number of bytes a numeric kind holds; 0 for any other kind.
size_t NumericWidth(ItemValueKind kind);

// The number in the value data, zero- or sign-extended by its kind to 64 bits; nothing for a non-numeric kind or
// value data too short for it.
std::optional<uint64_t> ReadItemNumber(ByteSpan value, ItemValueKind kind);

WideString ItemValueToText(ByteSpan value, ItemValueKind kind, NumericFormat format = NumericFormat::SignedDecimal);
WideString FormatItemNumber(ByteSpan value, ItemValueKind kind, NumericFormat format);
WideString FormatItemTime(ByteSpan value, bool shortForm);

// The typed text as value data: eight bytes holding the whole 64-bit number for the numeric kinds, a terminated
// copy for the texts. Nothing (an empty vector) for a text that is no number in hexadecimal, for the kinds that
// their own editors handle (Boolean, Date, Time), for the kinds that are never read back, for a number beyond
// 64 bits, and when memory runs out.
Vector<uint8_t> ItemTextToValue(WideView text, ItemValueKind kind, NumericFormat format);

// Hexadecimal digits only; an empty text is 0. Nothing for another character or a number beyond 64 bits.
std::optional<uint64_t> ParseHexValue(WideView text);

// Decimal digits after blanks and a sign, up to the first other character; none gives 0. A negative number is
// its 64-bit two's complement. Nothing for a number beyond 64 bits (below -2^63 with a minus), which would
// otherwise come back as some other number inside the range.
std::optional<uint64_t> ParseDecimalValue(WideView text);

// The characters that the value takes in the format: a sign and its digits; 0 for the value 0.
uint16_t CountValueDigits(ByteSpan value, NumericFormat format, ItemValueKind kind);

// Writes the decimal text and its terminator and returns its length; the buffer holds 21 characters.
size_t FormatDecimal(int64_t value, std::span<char16_t, 21> buffer);
size_t FormatUnsignedDecimal(uint64_t value, std::span<char16_t, 21> buffer);

// Frees layout data by its kind. Option texts are never freed here; they belong to the engine.
void FreeLayoutData(void* data, LayoutKind kind);
