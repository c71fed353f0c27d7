// Configuration routing: a request or a configuration goes to the config access of the driver whose device path its
// "&PATH=" names, as the stock firmware's routing does.
#include "common/device_path.h"
#include "common/services.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/memory.h"
#include "uefi/hii_config_access.h"
#include "uefi/hii_config_routing.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {
namespace {

using Self = const EFI_HII_CONFIG_ROUTING_PROTOCOL*;

// Stops at the first pair that is not hexadecimal and ignores an odd last digit, so "0104f" gives
// the bytes 01 04. The result may be empty.
std::vector<uint8_t> DecodeBytes(std::u16string_view digits)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int high = HexDigitValue(digits[i]);
        const int low = HexDigitValue(digits[i + 1]);
        if (high < 0 || low < 0)
            break;
        bytes.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return bytes;
}

// The config access of the driver that the text's "&PATH=" names; null when none serves it.
const EFI_HII_CONFIG_ACCESS_PROTOCOL* RouteOf(std::u16string_view text)
{
    const auto path = text.find(u"&PATH=");
    // A text must begin with "GUID=" and carry a path, otherwise it has no route and the callers
    // answer EFI_NOT_FOUND.
    if (!text.starts_with(u"GUID=") || path == std::u16string_view::npos)
        return nullptr;
    // The path's digits run from behind the six characters of "&PATH=" to the next '&'. Without a
    // further '&' the count comes out far too large, and substr cuts it to the end of the text.
    const auto digits = text.substr(path + 6, text.find(u'&', path + 6) - path - 6);
    const auto bytes = DecodeBytes(digits);
    const DevicePath* wanted = ParseDevicePath(bytes);
    if (!wanted)
        return nullptr;
    // The first handle wins that has both a config access and an equal device path. Handles
    // without a device path are passed over.
    for (EFI_HANDLE handle : LocateHandles(EFI_HII_CONFIG_ACCESS_PROTOCOL::Guid)) {
        const auto* own = HandleProtocol<DevicePath>(handle);
        if (own && SameDevicePath(own, wanted))
            return HandleProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(handle);
    }
    return nullptr;
}

EFI_STATUS ExtractConfig(Self, const char16_t* request, const char16_t** progress, char16_t** results)
{
    if (!request || !progress || !results)
        return EFI_INVALID_PARAMETER;
    *progress = request;
    // Progress already points at the start of the request here, which is what the caller sees if
    // there is no route. With a route, the driver gets the whole request unchanged and may move
    // progress on.
    const auto* access = RouteOf(request);
    return access ? access->ExtractConfig(access, request, progress, results) : EFI_NOT_FOUND;
}

EFI_STATUS RouteConfig(Self, const char16_t* configuration, const char16_t** progress)
{
    if (!configuration || !progress)
        return EFI_INVALID_PARAMETER;
    *progress = configuration;
    // Routed as in ExtractConfig: the driver's own status is passed through.
    const auto* access = RouteOf(configuration);
    return access ? access->RouteConfig(access, configuration, progress) : EFI_NOT_FOUND;
}

// Reads hexadecimal digits from `at` and leaves `at` on the first character behind them. Without a
// digit it gives nothing and `at` stays, so the callers can tell a missing number from zero.
// Beyond sixteen digits the upper ones are shifted out.
std::optional<uint64_t> HexNumber(std::u16string_view text, size_t& at)
{
    uint64_t number = 0;
    const size_t start = at;
    for (int digit; at < text.size() && (digit = HexDigitValue(text[at])) >= 0; at++)
        number = number << 4 | static_cast<uint64_t>(digit);
    return at == start ? std::nullopt : std::optional{number};
}

// Each "&OFFSET=..&WIDTH=.." of the request gets "&VALUE=" and its bytes, the last byte first, in lower case.
EFI_STATUS BlockToConfig(Self, const char16_t* request, const uint8_t* block, size_t blockSize,
                         char16_t** configuration, const char16_t** progress)
{
    if (!request || !block || !configuration || !progress)
        return EFI_INVALID_PARAMETER;
    *progress = request;
    const std::u16string_view text{request};
    size_t at = text.find(u"&OFFSET=");
    if (!text.starts_with(u"GUID=") || at == std::u16string_view::npos)
        return EFI_INVALID_PARAMETER;
    // Everything before the first "&OFFSET=" is the header and is copied as it stands.
    std::u16string result{text.substr(0, at)};
    // Each pass takes exactly one offset and width pair and must end at the next "&OFFSET=" or at
    // the end of the text; other elements make the request invalid. On each of these errors
    // progress stays at the start of the request.
    while (at < text.size()) {
        const size_t start = at;
        if (text.substr(at, 8) != u"&OFFSET=")
            return EFI_INVALID_PARAMETER;
        at += 8;
        const auto offset = HexNumber(text, at);
        if (!offset || text.substr(at, 7) != u"&WIDTH=")
            return EFI_INVALID_PARAMETER;
        at += 7;
        const auto width = HexNumber(text, at);
        // The offset is checked first so that the subtraction cannot wrap, and subtracting avoids
        // an overflow of offset + width. In a block of 8 bytes, offset 6 allows a width of 2, and
        // 3 is refused.
        if (!width || *offset > blockSize || *width > blockSize - *offset)
            return EFI_DEVICE_ERROR;
        result += text.substr(start, at - start);
        result += u"&VALUE=";
        constexpr char16_t Digits[] = u"0123456789abcdef";
        // Counts down, so the bytes 34 12 become "1234". A width of zero leaves the value empty.
        for (uint64_t i = *width; i-- > 0;) {
            result += Digits[block[*offset + i] >> 4];
            result += Digits[block[*offset + i] & 0xF];
        }
    }
    *progress = request + text.size();
    *configuration = static_cast<char16_t*>(
        CopyToPool({reinterpret_cast<const uint8_t*>(result.c_str()), (result.size() + 1) * sizeof(char16_t)}));
    return *configuration ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// The members are filled by position, so their order must match the protocol's declaration. The
// null ones are not served and must not be called.
EFI_HII_CONFIG_ROUTING_PROTOCOL Routing{ExtractConfig, nullptr, RouteConfig, BlockToConfig, nullptr, nullptr};

} // namespace

void InstallHiiConfigRouting(EFI_HANDLE handle)
{
    InstallProtocol(handle, EFI_HII_CONFIG_ROUTING_PROTOCOL::Guid, &Routing);
}

} // namespace sim
