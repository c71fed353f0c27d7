// Configuration routing: a request or a configuration goes to the config access of the driver whose device path its
// "&PATH=" names, as the stock firmware's routing does.
#include "common/device_path.h"
#include "common/services.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/memory.h"
#include "uefi/hii_config_access.h"
#include "uefi/hii_config_routing.h"

#include <string>
#include <vector>

namespace sim {
namespace {

using Self = const EFI_HII_CONFIG_ROUTING_PROTOCOL*;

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
    if (!text.starts_with(u"GUID=") || path == std::u16string_view::npos)
        return nullptr;
    const auto digits = text.substr(path + 6, text.find(u'&', path + 6) - path - 6);
    const auto bytes = DecodeBytes(digits);
    const DevicePath* wanted = ParseDevicePath(bytes);
    if (!wanted)
        return nullptr;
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
    const auto* access = RouteOf(request);
    return access ? access->ExtractConfig(access, request, progress, results) : EFI_NOT_FOUND;
}

EFI_STATUS RouteConfig(Self, const char16_t* configuration, const char16_t** progress)
{
    if (!configuration || !progress)
        return EFI_INVALID_PARAMETER;
    *progress = configuration;
    const auto* access = RouteOf(configuration);
    return access ? access->RouteConfig(access, configuration, progress) : EFI_NOT_FOUND;
}

EFI_HII_CONFIG_ROUTING_PROTOCOL Routing{ExtractConfig, nullptr, RouteConfig, nullptr, nullptr, nullptr};

} // namespace

void InstallHiiConfigRouting(EFI_HANDLE handle)
{
    InstallProtocol(handle, EFI_HII_CONFIG_ROUTING_PROTOCOL::Guid, &Routing);
}

} // namespace sim
