#include "common/text.h"

namespace {

template <typename To, typename From>
BasicString<To> ConvertCharacters(std::basic_string_view<From> text)
{
    auto converted = BasicString<To>::WithRoomFor(text.size());
    if (converted)
        std::ranges::transform(text, converted.Data(), [](From c) { return static_cast<To>(static_cast<uint8_t>(c)); });
    return converted;
}

template <typename Char>
size_t CopyTerminated(std::span<Char> destination, std::basic_string_view<Char> source)
{
    if (destination.empty())
        return 0;
    const size_t count = source.copy(destination.data(), destination.size() - 1);
    destination[count] = 0;
    return count;
}

constexpr auto SameLetter = [](auto a, auto b) { return ToUpper(a) == ToUpper(b); };

} // namespace

WideString WidenString(std::string_view text)
{
    return ConvertCharacters<char16_t>(text);
}

AsciiString NarrowString(WideView text)
{
    return ConvertCharacters<char>(text);
}

WideString ReadWideString(ByteSpan bytes)
{
    size_t size = 0;
    while (size + 1 < bytes.size() && (bytes[size] != 0 || bytes[size + 1] != 0))
        size += sizeof(char16_t);
    auto text = WideString::WithRoomFor(size / sizeof(char16_t));
    if (text)
        CopyBytes({reinterpret_cast<uint8_t*>(text.Data()), size}, bytes);
    return text;
}

size_t CopyText(std::span<char16_t> destination, WideView source)
{
    return CopyTerminated(destination, source);
}

size_t CopyText(std::span<char> destination, std::string_view source)
{
    return CopyTerminated(destination, source);
}

void WipeAndFreeString(WideString& secret)
{
    secret.Wipe();
    secret = {};
}

bool EqualIgnoringCase(WideView a, WideView b)
{
    return std::ranges::equal(a, b, SameLetter);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, SameLetter);
}
