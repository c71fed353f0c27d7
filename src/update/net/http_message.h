// HTTP texts: the GET request, the response header and the dotted address. All pure, so that they can be fuzzed.
#pragma once

#include "common/bytes.h"
#include "uefi/network.h"

#include <optional>
#include <span>
#include <string_view>

constexpr size_t HttpRequestCapacity = 1024;
constexpr size_t HttpPathLimit = 127;
constexpr size_t HttpHostLimit = 255;
// A header that has not ended within this many bytes is refused.
constexpr size_t HttpHeaderLimit = 8192;

// Fails for a path or host name with control characters or beyond their limits. Blanks of the path are sent as %20.
// The length is that of the text, without the zero that ends it.
std::optional<size_t> BuildHttpGet(std::span<char> buffer, std::string_view host, std::string_view path);

struct HttpResponseHeader {
    size_t length;                         // up to and including the blank line
    uint32_t statusCode;                   // 0 when the status line is not one of HTTP/1.x
    std::optional<uint64_t> contentLength; // none when absent or unreadable
};

enum class HttpHeaderScan { Incomplete, Complete, Malformed };

// Looks at the first bytes of a response: whether its header has ended in them, and what it says.
HttpHeaderScan ScanHttpResponseHeader(ByteSpan received, HttpResponseHeader& header);

// Dotted decimal, with blanks around it; nothing for any other text.
std::optional<EFI_IPv4_ADDRESS> ParseDottedAddress(std::u16string_view text);
