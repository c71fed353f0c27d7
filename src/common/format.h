// The text formatter.
//
//   %s %S %a  text, of either width      %d %i  signed      %u  unsigned      %x %X  hexadecimal      %p  pointer
//   %c  character      %g  GUID      %r  EFI_STATUS by name      %%  a percent sign
//
// Numbers are cut to 32 bits unless the conversion has an `l`. A width, `*`, the flags `-` and `0`, and a precision
// for texts work as in C. Formats often come from string packages, so arguments carry their type: a conversion
// whose argument is missing or of the wrong kind prints nothing.
#pragma once

#include "common/text.h"
#include "uefi/base.h"

#include <array>

struct FormatArgument {
    enum class Kind { Number, Wide, Narrow, Guid };

    template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T> FormatArgument(T value) : number{static_cast<uint64_t>(value)}
    {
    }
    FormatArgument(const void* pointer) : number{reinterpret_cast<uintptr_t>(pointer)} {}
    FormatArgument(WideView text) : kind{Kind::Wide}, number{text.size()}, pointer{text.data()} {}
    FormatArgument(std::string_view text) : kind{Kind::Narrow}, number{text.size()}, pointer{text.data()} {}
    FormatArgument(const char16_t* text) : FormatArgument{ViewOf(text)} {}
    FormatArgument(const char* text) : FormatArgument{ViewOf(text)} {}
    FormatArgument(const WideString& text) : FormatArgument{text.View()} {}
    FormatArgument(const AsciiString& text) : FormatArgument{text.View()} {}
    FormatArgument(const EFI_GUID& guid) : kind{Kind::Guid}, pointer{&guid} {}

    Kind kind = Kind::Number;
    uint64_t number = 0; // the value, or the length of a text
    const void* pointer = nullptr;
};

using FormatArguments = std::span<const FormatArgument>;

template <typename... Arguments>
auto MakeFormatArguments(const Arguments&... arguments)
{
    return std::array<FormatArgument, sizeof...(Arguments)>{FormatArgument(arguments)...};
}

// These write what fits, terminate it and return the characters written.
size_t FormatWideStringV(std::span<char16_t> buffer, WideView format, FormatArguments arguments);
size_t FormatAsciiStringV(std::span<char> buffer, std::string_view format, FormatArguments arguments);

// A new text of the length that it takes; null when out of memory.
WideString FormatTextV(WideView format, FormatArguments arguments);

template <typename... Arguments>
size_t FormatWideString(std::span<char16_t> buffer, WideView format, const Arguments&... arguments)
{
    return FormatWideStringV(buffer, format, MakeFormatArguments(arguments...));
}

// For a buffer that crossed a protocol as a pointer and a size in characters.
template <typename... Arguments>
size_t FormatWideStringN(char16_t* buffer, size_t size, WideView format, const Arguments&... arguments)
{
    return FormatWideString({buffer, size}, format, arguments...);
}

template <typename... Arguments>
size_t FormatAsciiString(std::span<char> buffer, std::string_view format, const Arguments&... arguments)
{
    return FormatAsciiStringV(buffer, format, MakeFormatArguments(arguments...));
}

template <typename... Arguments>
WideString FormatText(WideView format, const Arguments&... arguments)
{
    return FormatTextV(format, MakeFormatArguments(arguments...));
}
