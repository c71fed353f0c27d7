#include "update/net/network_check.h"

#include "common/debug.h"
#include "common/services.h"
#include "common/variables.h"
#include "update/net/dns_resolver.h"
#include "update/net/http_client.h"
#include "update/net/network_client.h"

#include <zlib.h>

namespace {

struct CheckSettings {
    bool pppoe = false;
    bool copyToUsb = false;
    AsciiString host;
    AsciiString index;
    std::optional<EFI_IPv4_ADDRESS> dns;
};

std::optional<EFI_IPv4_ADDRESS> ParseAddress(std::string_view text)
{
    EFI_IPv4_ADDRESS address{};
    for (size_t part = 0; part < 4; ++part) {
        uint32_t value = 0;
        size_t digits = 0;
        while (!text.empty() && IsDigit(text.front()) && digits < 3) {
            value = value * 10 + static_cast<uint32_t>(text.front() - '0');
            text.remove_prefix(1);
            ++digits;
        }
        if (digits == 0 || value > 255)
            return std::nullopt;
        address.Addr[part] = static_cast<uint8_t>(value);
        if (part < 3) {
            if (text.empty() || text.front() != '.')
                return std::nullopt;
            text.remove_prefix(1);
        }
    }
    return text.empty() ? std::optional{address} : std::nullopt;
}

// The credentials go straight into the PPPoE settings; false for a line that makes no sense.
bool ReadSetting(std::string_view key, std::string_view value, CheckSettings& settings, PPPOE_CONFIG& pppoe)
{
    if (key == "link" && (value == "cable" || value == "pppoe"))
        settings.pppoe = value == "pppoe";
    else if (key == "host")
        settings.host = AsciiString::Copy(value);
    else if (key == "index")
        settings.index = AsciiString::Copy(value);
    else if (key == "copy")
        settings.copyToUsb = value == "yes";
    else if (key == "dns")
        return (settings.dns = ParseAddress(value)).has_value();
    else if (key == "login" && value.size() <= PppoeCredentialLength)
        pppoe.LoginNameLength = static_cast<uint8_t>(CopyText(pppoe.Login_Name, value));
    else if (key == "password" && value.size() <= PppoeCredentialLength)
        pppoe.PasswordLength = static_cast<uint8_t>(CopyText(pppoe.Login_Password, value));
    else
        return false;
    return true;
}

bool ReadSettings(CheckSettings& settings, PPPOE_CONFIG& pppoe)
{
    Bytes stored = ReadVariableToPool(NetworkCheckVariable, NetworkCheckVendor);
    if (stored.empty())
        return false;
    DeleteVariable(NetworkCheckVariable, NetworkCheckVendor);
    std::string_view text{reinterpret_cast<const char*>(stored.data()), stored.size()};
    bool sound = true;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t blank = line.find(' ');
        if (line.empty() || line.front() == '\0')
            continue;
        if (blank == std::string_view::npos ||
            !ReadSetting(line.substr(0, blank), line.substr(blank + 1), settings, pppoe))
            sound = false;
    }
    WipeMemory(stored.data(), stored.size());
    return sound && settings.host && settings.index;
}

void LogAddress(std::string_view what, const EFI_IPv4_ADDRESS& address)
{
    PrintDebugMessage("NetworkCheck: %a %u.%u.%u.%u\n", what, address.Addr[0], address.Addr[1], address.Addr[2],
                      address.Addr[3]);
}

// The first handle that carries the binding, as the utility would offer the only interface.
EFI_HANDLE FirstHandle(EFI_STATUS (*locate)(size_t*, EFI_HANDLE**))
{
    size_t count = 0;
    EFI_HANDLE* handles = nullptr;
    if (EFI_ERROR(locate(&count, &handles)) || count == 0) {
        FreePoolBuffer(handles);
        return nullptr;
    }
    const EFI_HANDLE first = handles[0];
    FreePoolBuffer(handles);
    return first;
}

// Resolves the server, fetches the index and the newest release over a link whose address is set.
EFI_STATUS FetchRelease(const CheckSettings& settings, const CABLE_LEASE& lease)
{
    VELK_DNS_PROTOCOL& dns = NetworkClient.dns;
    VELK_HTTP_PROTOCOL& http = NetworkClient.http;
    VELK_DOWNLOAD_PROTOCOL& download = NetworkClient.download;
    NetClientAddresses.StationAddress = lease.ClientAddress;

    DNS_DATA* resolver = nullptr;
    EFI_STATUS status = dns.DNSInit(&dns, &resolver, &lease.SubnetMask);
    if (!EFI_ERROR(status)) {
        const EFI_HANDLE controller = FirstHandle(
            [](size_t* count, EFI_HANDLE** handles) { return DNS_Locate_Handles(nullptr, count, handles); });
        status = controller ? dns.DNSConnect(&dns, controller, &lease, resolver) : EFI_NOT_FOUND;
    }
    if (!EFI_ERROR(status))
        status = dns.GetIPbyName(&dns, resolver, settings.host.CStr());
    // The first datagrams may reach a peer whose end of a new link is not up yet; the user would ask again.
    if (status == EFI_TIMEOUT) {
        PrintDebugMessage("NetworkCheck: no answer to the name; asking again\n");
        status = dns.GetIPbyName(&dns, resolver, settings.host.CStr());
    }
    DNS_Free(resolver);
    if (status != EFI_SUCCESS) {
        PrintDebugMessage("NetworkCheck: the name was not resolved: %r\n", status);
        return EFI_ERROR(status) ? status : EFI_NOT_FOUND;
    }
    LogAddress("name", NetClientAddresses.RemoteAddress);

    HTTP_DATA* session = nullptr;
    status = http.HTTPInit(&http, &session, &lease.ClientAddress, &lease.SubnetMask);
    if (!EFI_ERROR(status)) {
        const EFI_HANDLE controller = FirstHandle(
            [](size_t* count, EFI_HANDLE** handles) { return HTTP_Locate_Handles(nullptr, count, handles); });
        status = controller ? http.HTTPConnect(&http, controller, &lease, session) : EFI_NOT_FOUND;
    }
    http.HttpSession = download.HttpSession = session;
    if (!EFI_ERROR(status))
        status = http.GetIdx(&http, session, settings.host.CStr(), settings.index.CStr());
    if (!EFI_ERROR(status) && session->EntryCount == 0)
        status = EFI_NOT_FOUND;
    if (EFI_ERROR(status)) {
        PrintDebugMessage("NetworkCheck: no index: %r\n", status);
    } else {
        const IDX_DATA& newest = session->IdexDataptr[0];
        PrintDebugMessage("NetworkCheck: index %u entries, newest %lu %S/%S\n", session->EntryCount, newest.Version,
                          newest.ROMPath, newest.Name);
        AsciiString path = NarrowString(ViewOf(newest.ROMPath));
        const bool made = path && path.Append('/') && path.Append(NarrowString(ViewOf(newest.Name)).View());
        void* image = nullptr;
        size_t size = 0;
        status = made ? download.Download_File(&download, settings.host.CStr(), path.CStr(), true, settings.copyToUsb,
                                               &image, &size)
                      : EFI_OUT_OF_RESOURCES;
        if (EFI_ERROR(status))
            PrintDebugMessage("NetworkCheck: no release: %r\n", status);
        else
            PrintDebugMessage("NetworkCheck: release %S of %lu bytes from %lu, CRC-32 %08x\n", download.FileName,
                              static_cast<uint64_t>(size), static_cast<uint64_t>(session->zipRomSize),
                              static_cast<uint32_t>(crc32_z(0, static_cast<const Bytef*>(image), size)));
    }
    if (session)
        http.HTTPDisconnect(&http, session);
    HTTP_Free(session);
    http.HttpSession = download.HttpSession = nullptr;
    return status;
}

EFI_STATUS CheckCable(const CheckSettings& settings)
{
    VELK_CABLE_PROTOCOL& cable = NetworkClient.cable;
    const EFI_HANDLE controller = FirstHandle([](size_t* count, EFI_HANDLE** handles) {
        return NetworkClient.cable.DeviceHandle(&NetworkClient.cable, count, handles);
    });
    if (!controller)
        return EFI_NOT_FOUND;
    CABLE_LEASE lease{};
    EFI_STATUS status = cable.Start(&cable, controller, &lease);
    if (EFI_ERROR(status)) {
        PrintDebugMessage("NetworkCheck: no lease: %r\n", status);
        return status;
    }
    LogAddress("lease", lease.ClientAddress);
    LogAddress("mask", lease.SubnetMask);
    const EFI_IPv4_ADDRESS router = lease.RouteTableSize != 0 ? lease.RouteTable[0].GatewayAddress : EFI_IPv4_ADDRESS{};
    LogAddress("router", router);
    NetClientAddresses.DnsServerAddress = settings.dns.value_or(router);
    status = FetchRelease(settings, lease);
    FreePoolBuffer(lease.RouteTable);
    cable.Stop(&cable);
    return status;
}

EFI_STATUS CheckPppoe(const CheckSettings& settings, PPPOE_CONFIG& config)
{
    VELK_PPPOE_PROTOCOL& pppoe = NetworkClient.pppoe;
    const EFI_HANDLE controller = FirstHandle([](size_t* count, EFI_HANDLE** handles) {
        return NetworkClient.pppoe.DeviceHandle(&NetworkClient.pppoe, count, handles);
    });
    if (!controller)
        return EFI_NOT_FOUND;
    PPPOE_SERVICE* service = nullptr;
    EFI_STATUS status = pppoe.PPPOEInit(&pppoe, controller, &service, &config);
    if (!EFI_ERROR(status))
        status = pppoe.Discovery(&pppoe, service);
    EFI_IPv4_ADDRESS local{}, dns{};
    if (!EFI_ERROR(status))
        status = pppoe.Session(&pppoe, service, &local, &dns);
    if (EFI_ERROR(status)) {
        PrintDebugMessage("NetworkCheck: no session: %r\n", status);
    } else {
        LogAddress("session", local);
        LogAddress("session DNS", dns);
        NetClientAddresses.DnsServerAddress = settings.dns.value_or(dns);
        // The carrier under the IP stack answers every ARP request for the peer, so the peer's subnet is on-link.
        const CABLE_LEASE lease{.ClientAddress = local, .SubnetMask = {255, 255, 255, 0}};
        status = FetchRelease(settings, lease);
    }
    if (service)
        pppoe.Stop(&pppoe, service);
    return status;
}

} // namespace

EFI_STATUS RunNetworkCheck()
{
    CheckSettings settings;
    PPPOE_CONFIG pppoe{};
    if (!ReadSettings(settings, pppoe)) {
        WipeMemory(&pppoe, sizeof(pppoe));
        return EFI_NOT_STARTED;
    }
    EFI_HANDLE client = nullptr;
    EFI_STATUS status = InstallNetworkClient(client);
    if (!EFI_ERROR(status)) {
        // The board connects its devices later; the network stack must be bound now.
        for (EFI_HANDLE handle : LocateAllHandles())
            BootServices->ConnectController(handle, nullptr, nullptr, true);
        status = settings.pppoe ? CheckPppoe(settings, pppoe) : CheckCable(settings);
        UninstallNetworkClient(client);
    }
    WipeMemory(&pppoe, sizeof(pppoe));
    PrintDebugMessage("NetworkCheck: done: %r\n", status);
    return status;
}
