// Owned, zero-terminated text: UCS-2 for the user and the firmware, 8-bit for language codes and the network.
#pragma once

#include "common/bytes.h"
#include "common/vector.h"

#include <string_view>

using WideView = std::u16string_view;

// A view of a zero-terminated text that may be null.
template <typename Char>
constexpr std::basic_string_view<Char> ViewOf(const Char* text)
{
    return text ? std::basic_string_view<Char>{text} : std::basic_string_view<Char>{};
}

// A view of a text field that need not be terminated.
template <typename Char>
constexpr std::basic_string_view<Char> ViewOf(const Char* text, size_t capacity)
{
    const std::basic_string_view<Char> field{text, capacity};
    return field.substr(0, field.find(Char{}));
}

// Either a text, which may be empty, or null: no text, or no memory for it. A null string reads as an empty one.
template <typename Char>
class BasicString {
public:
    using ViewType = std::basic_string_view<Char>;

    constexpr BasicString() = default;

    static BasicString Copy(ViewType text)
    {
        BasicString copy;
        return copy.Append(text) ? std::move(copy) : BasicString{};
    }

    // Room for `length` characters, all zero, to be filled through Data().
    static BasicString WithRoomFor(size_t length)
    {
        BasicString text;
        return length < SIZE_MAX && text.characters.Resize(length + 1) ? std::move(text) : BasicString{};
    }

    // Takes over a terminated text in pool memory, or null.
    static BasicString Adopt(Char* text)
    {
        BasicString adopted;
        adopted.characters = Vector<Char>::Adopt(text, ViewOf(text).size() + 1);
        return adopted;
    }

    // Hands the text to the caller, who frees it.
    [[nodiscard]] Char* Release() { return characters.Release(); }

    explicit operator bool() const { return !characters.empty(); }
    operator ViewType() const { return View(); }
    bool operator==(ViewType other) const { return View() == other; }

    // Null for a null string.
    Char* Data()
    {
        appendedLength = 0;
        return characters.data();
    }

    // Never null.
    const Char* CStr() const { return *this ? characters.data() : &Terminator; }
    ViewType View() const { return CStr(); }
    size_t Length() const { return View().size(); }
    bool IsEmpty() const { return *CStr() == 0; }
    BasicString Clone() const { return *this ? Copy(View()) : BasicString{}; }

    // The text must not lie in this string.
    [[nodiscard]] bool Append(ViewType text)
    {
        const size_t length = *this && appendedLength != 0 ? appendedLength : Length();
        if (!characters.Resize(length + text.size() + 1))
            return false;
        *std::copy(text.begin(), text.end(), characters.begin() + length) = 0;
        appendedLength = length + text.size();
        return true;
    }

    [[nodiscard]] bool Append(Char character) { return Append(ViewType{&character, 1}); }

    void Truncate(size_t length)
    {
        if (length < characters.size())
            std::fill_n(Data() + length, characters.size() - length, Char{});
    }

    // For passwords. Growing moves a text, so a secret gets all its room at once, from WithRoomFor.
    void Wipe() { WipeMemory(Data(), characters.size() * sizeof(Char)); }

private:
    static constexpr Char Terminator = 0;

    Vector<Char> characters;
    // Spares a run of appends the search for the end; 0 once the text may have been changed in place.
    size_t appendedLength = 0;
};

using WideString = BasicString<char16_t>;
using AsciiString = BasicString<char>;

// One character for each byte, and the low byte of each character.
WideString WidenString(std::string_view text);
AsciiString NarrowString(WideView text);

inline WideString DuplicateString(WideView text)
{
    return WideString::Copy(text);
}

inline AsciiString DuplicateAsciiString(std::string_view text)
{
    return AsciiString::Copy(text);
}

// The UCS-2 text in bytes of any alignment, up to its terminator or their end.
WideString ReadWideString(ByteSpan bytes);

// Copies what fits, always terminates, and returns the characters copied.
size_t CopyText(std::span<char16_t> destination, WideView source);
size_t CopyText(std::span<char> destination, std::string_view source);

void WipeAndFreeString(WideString& secret);

template <typename Char>
constexpr bool IsDigit(Char c)
{
    return c >= '0' && c <= '9';
}

// Only a to z and A to Z change.
template <typename Char>
constexpr Char ToUpper(Char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<Char>(c - 'a' + 'A') : c;
}

template <typename Char>
constexpr Char ToLower(Char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c;
}

// -1 when the character is no hexadecimal digit.
template <typename Char>
constexpr int HexDigitValue(Char c)
{
    if (IsDigit(c))
        return c - '0';
    return ToLower(c) >= 'a' && ToLower(c) <= 'f' ? ToLower(c) - 'a' + 10 : -1;
}

bool EqualIgnoringCase(WideView a, WideView b);
bool EqualIgnoringCase(std::string_view a, std::string_view b);
