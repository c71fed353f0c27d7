#include "update/net/http_message.h"

#include "common/byte_writer.h"
#include "common/text.h"

#include <algorithm>

namespace {

constexpr std::string_view HeaderEnd = "\r\n\r\n";
constexpr std::string_view StatusLinePrefix = "HTTP/1.";
constexpr std::string_view ContentLengthField = "content-length:";

bool IsControl(char character)
{
    return static_cast<uint8_t>(character) < 0x20 || character == 0x7F;
}

bool IsBlank(char16_t character)
{
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

// Digits after optional blanks, and nothing but blanks after them.
std::optional<uint64_t> ParseFieldNumber(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    uint64_t number = 0;
    size_t digits = 0;
    for (; digits < value.size() && IsDigit(value[digits]); ++digits) {
        if (number > (UINT64_MAX - 9) / 10)
            return std::nullopt;
        number = number * 10 + static_cast<uint64_t>(value[digits] - '0');
    }
    for (const char rest : value.substr(digits)) {
        if (rest != ' ' && rest != '\t')
            return std::nullopt;
    }
    return digits != 0 ? std::optional{number} : std::nullopt;
}

// The status code of an HTTP/1.x status line; 0 for any other line.
uint32_t GetResponseCode(std::string_view line)
{
    if (!line.starts_with(StatusLinePrefix) || line.size() < 12 || line[8] != ' ')
        return 0;
    uint32_t code = 0;
    for (size_t i = 9; i < 12; ++i) {
        if (!IsDigit(line[i]))
            return 0;
        code = code * 10 + static_cast<uint32_t>(line[i] - '0');
    }
    return line.size() == 12 || line[12] == ' ' ? code : 0;
}

} // namespace

std::optional<size_t> BuildHttpGet(std::span<char> buffer, std::string_view host, std::string_view path)
{
    if (path.empty() || path.size() > HttpPathLimit || host.empty() || host.size() > HttpHostLimit)
        return std::nullopt;
    if (std::ranges::any_of(path, IsControl) || std::ranges::any_of(host, IsControl) ||
        host.find(' ') != std::string_view::npos)
        return std::nullopt;

    ByteWriter writer{{reinterpret_cast<uint8_t*>(buffer.data()), buffer.size()}};
    const auto text = [&](std::string_view part) { writer.WriteBytes(BytesOfRange(part)); };
    text("GET ");
    for (const char character : path)
        character == ' ' ? text("%20") : writer.Write(character);
    text(" HTTP/1.1\r\nAccept: */*\r\nAccept-Encoding: identity\r\nHost: ");
    text(host);
    text("\r\nConnection: Keep-Alive\r\n\r\n");
    const size_t length = writer.Position();
    writer.Write('\0');
    return writer.Ok() ? std::optional{length} : std::nullopt;
}

HttpHeaderScan ScanHttpResponseHeader(ByteSpan received, HttpResponseHeader& header)
{
    const std::string_view text{reinterpret_cast<const char*>(received.data()), received.size()};
    const size_t end = text.find(HeaderEnd);
    if (end == std::string_view::npos)
        return text.size() >= HttpHeaderLimit ? HttpHeaderScan::Malformed : HttpHeaderScan::Incomplete;
    if (end + HeaderEnd.size() > HttpHeaderLimit)
        return HttpHeaderScan::Malformed;

    header = {end + HeaderEnd.size(), 0, std::nullopt};
    std::string_view rest = text.substr(0, end + 2);
    for (bool first = true; !rest.empty(); first = false) {
        const size_t lineEnd = rest.find("\r\n");
        const std::string_view line = rest.substr(0, lineEnd);
        rest.remove_prefix(lineEnd + 2);
        if (first) {
            header.statusCode = GetResponseCode(line);
        } else if (EqualIgnoringCase(line.substr(0, ContentLengthField.size()), ContentLengthField)) {
            const auto value = ParseFieldNumber(line.substr(ContentLengthField.size()));
            // Two lengths that differ make the body's end unknowable.
            if (!value || (header.contentLength && *header.contentLength != *value))
                return HttpHeaderScan::Malformed;
            header.contentLength = value;
        }
    }
    return HttpHeaderScan::Complete;
}

std::optional<EFI_IPv4_ADDRESS> ParseDottedAddress(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    EFI_IPv4_ADDRESS address{};
    for (size_t part = 0; part < 4; ++part) {
        uint32_t value = 0;
        size_t digits = 0;
        for (; digits < text.size() && IsDigit(text[digits]); ++digits) {
            value = value * 10 + static_cast<uint32_t>(text[digits] - '0');
            if (value > 255)
                return std::nullopt;
        }
        if (digits == 0)
            return std::nullopt;
        address.Addr[part] = static_cast<uint8_t>(value);
        text.remove_prefix(digits);
        if (part < 3) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
    }
    return text.empty() || IsBlank(text.front()) ? std::optional{address} : std::nullopt;
}
