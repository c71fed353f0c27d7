#include "common/format.h"

namespace {

using Kind = FormatArgument::Kind;

// By error number.
constexpr const char* StatusNames[] = {"Success",
                                       "Load Error",
                                       "Invalid Parameter",
                                       "Unsupported",
                                       "Bad Buffer Size",
                                       "Buffer Too Small",
                                       "Not Ready",
                                       "Device Error",
                                       "Write Protected",
                                       "Out of Resources",
                                       "Volume Corrupted",
                                       "Volume Full",
                                       "No Media",
                                       "Media Changed",
                                       "Not Found",
                                       "Access Denied",
                                       "No Response",
                                       "No Mapping",
                                       "Timeout",
                                       "Not Started",
                                       "Already Started",
                                       "Aborted",
                                       "ICMP Error",
                                       "TFTP Error",
                                       "Protocol Error",
                                       "Incompatible Version",
                                       "Security Violation",
                                       "CRC Error",
                                       "End of Media",
                                       nullptr,
                                       nullptr,
                                       "End of File",
                                       "Invalid Language",
                                       "Compromised Data"};

// A format from outside cannot ask for more padding than this.
constexpr size_t MaximumWidth = 4096;

struct Conversion {
    bool alignLeft = false;
    bool fillWithZeros = false;
    bool is64Bit = false;
    size_t width = 0;
    size_t precision = SIZE_MAX;
    char16_t letter = 0;
};

template <typename Char>
class Formatter {
public:
    Formatter(std::span<Char> buffer, std::basic_string_view<Char> format, FormatArguments arguments)
        : buffer{buffer}, format{format}, arguments{arguments}
    {
    }

    // The length of the whole text, whether or not it fitted.
    size_t Run()
    {
        while (!format.empty()) {
            if (Take('%'))
                Convert(ParseConversion());
            else
                Put(TakeCharacter());
        }
        if (!buffer.empty())
            buffer[Written()] = 0;
        return length;
    }

    size_t Written() const { return buffer.empty() ? 0 : std::min(length, buffer.size() - 1); }

private:
    template <typename From>
    void Put(From character)
    {
        if (length + 1 < buffer.size())
            buffer[length] = static_cast<Char>(static_cast<std::make_unsigned_t<From>>(character));
        ++length;
    }

    Char TakeCharacter()
    {
        const Char character = format.front();
        format.remove_prefix(1);
        return character;
    }

    bool Take(char wanted) { return format.starts_with(static_cast<Char>(wanted)) && TakeCharacter(); }

    const FormatArgument* TakeArgument() { return used < arguments.size() ? &arguments[used++] : nullptr; }

    size_t ParseCount()
    {
        if (Take('*')) {
            const auto* argument = TakeArgument();
            return argument ? std::min(argument->number, MaximumWidth) : 0;
        }
        size_t count = 0;
        while (!format.empty() && IsDigit(format.front()))
            count = std::min(count * 10 + static_cast<size_t>(TakeCharacter() - '0'), MaximumWidth);
        return count;
    }

    Conversion ParseConversion()
    {
        Conversion conversion;
        conversion.alignLeft = Take('-');
        conversion.fillWithZeros = Take('0');
        conversion.width = ParseCount();
        if (Take('.'))
            conversion.precision = ParseCount();
        while (Take('l') || Take('L'))
            conversion.is64Bit = true;
        if (!format.empty())
            conversion.letter = static_cast<char16_t>(TakeCharacter());
        return conversion;
    }

    template <typename From>
    void PutField(const Conversion& conversion, std::basic_string_view<From> text)
    {
        size_t padding = conversion.width - std::min(conversion.width, text.size());
        if (conversion.fillWithZeros && text.starts_with(From{'-'})) {
            Put('-');
            text.remove_prefix(1);
        }
        for (; padding > 0 && !conversion.alignLeft; --padding)
            Put(conversion.fillWithZeros ? '0' : ' ');
        for (const From character : text)
            Put(character);
        for (; padding > 0; --padding)
            Put(' ');
    }

    void PutNumber(const Conversion& conversion, uint64_t value, unsigned base, bool isSigned = false)
    {
        if (!conversion.is64Bit)
            value = isSigned ? static_cast<uint64_t>(static_cast<int32_t>(value)) : static_cast<uint32_t>(value);
        const bool negative = isSigned && static_cast<int64_t>(value) < 0;
        if (negative)
            value = 0 - value;
        const char* alphabet = conversion.letter == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        char digits[21];
        char* first = std::end(digits);
        do {
            *--first = alphabet[value % base];
            value /= base;
        } while (value != 0);
        if (negative)
            *--first = '-';
        PutField(conversion, std::string_view{first, std::end(digits)});
    }

    void PutHex(uint64_t value, size_t width)
    {
        PutNumber({.fillWithZeros = true, .is64Bit = true, .width = width}, value, 16);
    }

    void PutGuid(const EFI_GUID& guid)
    {
        PutHex(guid.Data1, 8);
        for (const uint16_t word : {guid.Data2, guid.Data3}) {
            Put('-');
            PutHex(word, 4);
        }
        for (size_t i = 0; i < std::size(guid.Data4); ++i) {
            if (i == 0 || i == 2)
                Put('-');
            PutHex(guid.Data4[i], 2);
        }
    }

    void PutStatus(const Conversion& conversion, EFI_STATUS status)
    {
        const uint64_t number = status & ~EFI_ERROR_BIT;
        if (EFI_ERROR(status) == (number != 0) && number < std::size(StatusNames) && StatusNames[number])
            PutField(conversion, std::string_view{StatusNames[number]});
        else
            PutHex(status, 0);
    }

    void ConvertNumber(const Conversion& conversion, uint64_t value)
    {
        const auto character = static_cast<char16_t>(value);
        switch (conversion.letter) {
        case 'd':
        case 'i':
            return PutNumber(conversion, value, 10, true);
        case 'u':
            return PutNumber(conversion, value, 10);
        case 'x':
        case 'X':
            return PutNumber(conversion, value, 16);
        case 'p':
            return PutHex(value, 16);
        case 'r':
            return PutStatus(conversion, value);
        case 'c':
            return PutField(conversion, WideView{&character, 1});
        default:
            return;
        }
    }

    void Convert(const Conversion& conversion)
    {
        if (conversion.letter == 0)
            return;
        if (WideView{u"sSadiuxXpcgr"}.find(conversion.letter) == WideView::npos)
            return Put(conversion.letter);
        const auto* argument = TakeArgument();
        if (!argument)
            return;
        const bool wantsText = conversion.letter == 's' || conversion.letter == 'S' || conversion.letter == 'a';
        const size_t textLength = std::min(argument->number, conversion.precision);
        if (argument->kind == Kind::Number)
            ConvertNumber(conversion, argument->number);
        else if (argument->kind == Kind::Wide && wantsText)
            PutField(conversion, WideView{static_cast<const char16_t*>(argument->pointer), textLength});
        else if (argument->kind == Kind::Narrow && wantsText)
            PutField(conversion, std::string_view{static_cast<const char*>(argument->pointer), textLength});
        else if (argument->kind == Kind::Guid && conversion.letter == 'g')
            PutGuid(*static_cast<const EFI_GUID*>(argument->pointer));
    }

    std::span<Char> buffer;
    std::basic_string_view<Char> format;
    FormatArguments arguments;
    size_t used = 0;
    size_t length = 0;
};

template <typename Char>
size_t FormatInto(std::span<Char> buffer, std::basic_string_view<Char> format, FormatArguments arguments)
{
    Formatter<Char> formatter{buffer, format, arguments};
    formatter.Run();
    return formatter.Written();
}

} // namespace

size_t FormatWideStringV(std::span<char16_t> buffer, WideView format, FormatArguments arguments)
{
    return FormatInto(buffer, format, arguments);
}

size_t FormatAsciiStringV(std::span<char> buffer, std::string_view format, FormatArguments arguments)
{
    return FormatInto(buffer, format, arguments);
}

WideString FormatTextV(WideView format, FormatArguments arguments)
{
    const size_t length = Formatter<char16_t>{{}, format, arguments}.Run();
    auto text = WideString::WithRoomFor(length);
    if (text)
        FormatWideStringV({text.Data(), length + 1}, format, arguments);
    return text;
}
