// The Internet mode's connection: the link by the type chosen, the update server's name, the HTTP session, and the
// release check against the server's index.
#include "common/debug.h"
#include "common/format.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/widget_events.h"
#include "uefi/ip4_config.h"
#include "update/net/dns_resolver.h"
#include "update/net/http_client.h"
#include "update/net/net_client.h"
#include "update/net/network_client.h"
#include "update/net/pppoe_service.h"
#include "update/utility/internet_update.h"
#include "update/utility/update_strings.h"

#include <cstring>

#if !defined(UPDATE_PREVIEW_HOST) || !defined(UPDATE_RELEASE_HOST) || !defined(UPDATE_INDEX_MODEL) ||                  \
    !defined(UPDATE_FALLBACK_DNS)
#error "the board's build names the update service"
#endif

const UPDATE_SERVICE_SETTINGS UpdateService{UPDATE_PREVIEW_HOST, UPDATE_RELEASE_HOST, UPDATE_INDEX_MODEL,
                                            EFI_IPv4_ADDRESS{{UPDATE_FALLBACK_DNS}}};

namespace {

static_assert(sizeof(UPDATE_PREVIEW_HOST) <= 32 && sizeof(UPDATE_RELEASE_HOST) <= 32,
              "a host name label has at most 31 characters");

enum : EFI_STRING_ID {
    InternetButtonString = 597,
    OnlineText = 598,
    OfflineText = 599,
    FailedTitle = 601,
    FailedText = 602,
    NotFoundTitle = 603,
    NotFoundText = 604,
    UpToDateTitle = 605,
    UpToDateText = 606,
    LatestFileName = 625,
    MessageTitleString = 628,
    MessageTextString = 629,
};

constexpr EFI_GUID FtmActiveVendor = "4034591C-48EA-4CDC-864F-E7CB61CFD0F2"_guid;
// A PPPoE session has one neighbour, the server, and the carrier under the IP stack answers for every address on the
// link. A host mask would leave the stack no way to reach even the server: the session is a small subnet instead,
// with the default route through another address of it, which the carrier answers as well.
constexpr EFI_IPv4_ADDRESS PointToPointMask{{255, 255, 255, 0}};

// The station's neighbour on that subnet, through which everything is sent.
EFI_IPv4_ADDRESS SessionGateway(const EFI_IPv4_ADDRESS& station)
{
    EFI_IPv4_ADDRESS gateway = station;
    gateway.Addr[3] = static_cast<uint8_t>(station.Addr[3] == 1 ? 2 : 1);
    return gateway;
}
constexpr uint64_t MostDnsRetries = 2;
constexpr uint32_t ByDriver = 0x10;

INTERNET_UPDATE_STATE& State()
{
    return InternetUpdate;
}

bool IsZero(const EFI_IPv4_ADDRESS& address)
{
    return address == EFI_IPv4_ADDRESS{};
}

// A lease's route table is the client's pool memory; the fixed addresses' one route is ours.
void ForgetLease()
{
    INTERNET_UPDATE_STATE& state = State();
    if (state.lease.RouteTable != &state.route)
        FreePoolBuffer(state.lease.RouteTable);
    state.lease = {};
}

void Forget(DeviceQuery& query)
{
    FreePoolBuffer(query.handles);
    query = {};
}

// The query's handle at NicIndex, or null when the query has none there.
EFI_HANDLE HandleAt(const DeviceQuery& query)
{
    return query.handles && State().nicIndex < query.count ? query.handles[State().nicIndex] : nullptr;
}

template <typename Protocol>
EFI_STATUS QueryDevices(Protocol* protocol, EFI_STATUS (*Protocol::*member)(Protocol*, size_t*, EFI_HANDLE**),
                        DeviceQuery& query)
{
    Forget(query);
    if (!protocol || !(protocol->*member))
        return EFI_NOT_STARTED;
    const EFI_STATUS status = (protocol->*member)(protocol, &query.count, &query.handles);
    if (!EFI_ERROR(status) && (query.count == 0 || !query.handles))
        return EFI_NOT_FOUND;
    return status;
}

// The DNS and HTTP sessions go before anything replaces them, and with every failure: their children's notifies
// must never act on records that are gone.
void ReleaseSessions()
{
    INTERNET_UPDATE_STATE& state = State();
    if (state.httpSession) {
        if (state.http)
            state.http->HTTPDisconnect(state.http, state.httpSession);
        HTTP_Free(std::exchange(state.httpSession, nullptr));
    }
    if (state.http)
        state.http->HttpSession = nullptr;
    if (state.download)
        state.download->HttpSession = nullptr;
    DNS_Free(std::exchange(state.dnsSession, nullptr));
}

void StopPppoe()
{
    INTERNET_UPDATE_STATE& state = State();
    if (state.pppoe && state.pppoeService && state.pppoeService->mnp)
        state.pppoe->Stop(state.pppoe, state.pppoeService);
    WipeMemory(&state.pppoeConfig, sizeof(state.pppoeConfig));
}

EFI_IPv4_ADDRESS TextToAddress(const uint16_t* octets)
{
    char16_t text[16] = {};
    FormatWideString(std::span{text}, u"%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
    EFI_IPv4_ADDRESS address{};
    if (State().http && State().http->TextToIp)
        State().http->TextToIp(text, &address);
    return address;
}

void NarrowCredential(char (&field)[PppoeCredentialLength + 1], uint8_t& length, const char16_t* text)
{
    std::memset(field, 0, sizeof(field));
    size_t count = 0;
    for (; text && text[count] && count < PppoeCredentialLength; ++count)
        field[count] = static_cast<char>(text[count]);
    length = static_cast<uint8_t>(count);
}

// PPPOEInit and Discovery on the handle at NicIndex; a service that is live goes first.
EFI_STATUS StartPppoe(bool withDiscovery)
{
    INTERNET_UPDATE_STATE& state = State();
    StopPppoe();
    NarrowCredential(state.pppoeConfig.Login_Name, state.pppoeConfig.LoginNameLength, state.userName);
    NarrowCredential(state.pppoeConfig.Login_Password, state.pppoeConfig.PasswordLength, state.password);
    const EFI_HANDLE controller = HandleAt(state.pppoeDevices);
    if (!controller)
        return EFI_NOT_FOUND;
    EFI_STATUS status = state.pppoe->PPPOEInit(state.pppoe, controller, &state.pppoeService, &state.pppoeConfig);
    if (!EFI_ERROR(status) && withDiscovery)
        status = state.pppoe->Discovery(state.pppoe, state.pppoeService);
    return status;
}

// Fails with the status after the report.
EFI_STATUS Fail(NetworkFailure kind, EFI_STATUS status)
{
    PrintDebugMessage("Internet update: the connection failed: %r\n", status);
    ReportNetworkFailure(kind);
    return EFI_ERROR(status) ? status : EFI_NOT_FOUND;
}

EFI_STATUS ConnectCable()
{
    INTERNET_UPDATE_STATE& state = State();
    VELK_CABLE_PROTOCOL* cable = state.cable;
    EFI_STATUS status = QueryDevices(cable, &VELK_CABLE_PROTOCOL::DeviceHandle, state.cableDevices);
    if (EFI_ERROR(status))
        return Fail(NetworkFailure::LinkSetUp, status);
    ForgetLease();
    state.nicIndex = 0;
    status = cable->Start(cable, HandleAt(state.cableDevices), &state.lease);
    if (EFI_ERROR(status) && state.cableDevices.count >= 2) {
        state.nicIndex = 1;
        status = cable->Start(cable, HandleAt(state.cableDevices), &state.lease);
    }
    return EFI_ERROR(status) ? Fail(NetworkFailure::LinkSetUp, status) : EFI_SUCCESS;
}

EFI_STATUS ConnectPppoe()
{
    INTERNET_UPDATE_STATE& state = State();
    EFI_STATUS status = QueryDevices(state.pppoe, &VELK_PPPOE_PROTOCOL::DeviceHandle, state.pppoeDevices);
    if (EFI_ERROR(status))
        return Fail(NetworkFailure::LinkSetUp, status);
    const bool two = state.pppoeDevices.count >= 2;
    state.nicIndex = 0;
    status = StartPppoe(false);
    if (EFI_ERROR(status) && two) {
        state.nicIndex = 1;
        status = StartPppoe(false);
    }
    if (EFI_ERROR(status)) {
        StopPppoe();
        return Fail(NetworkFailure::LinkSetUp, status);
    }
    status = state.pppoe->Discovery(state.pppoe, state.pppoeService);
    if (EFI_ERROR(status)) {
        if (!two) {
            StopPppoe();
            return Fail(NetworkFailure::LinkSetUp, status);
        }
        state.nicIndex = 1;
        status = StartPppoe(true);
        if (EFI_ERROR(status))
            return Fail(NetworkFailure::Network, status);
    }
    status = state.pppoe->Session(state.pppoe, state.pppoeService, &state.pppoeLocal, &state.enteredDns);
    if (EFI_ERROR(status) && two) {
        state.nicIndex = 1;
        status = StartPppoe(true);
        if (!EFI_ERROR(status))
            status = state.pppoe->Session(state.pppoe, state.pppoeService, &state.pppoeLocal, &state.enteredDns);
    }
    return EFI_ERROR(status) ? Fail(NetworkFailure::Network, status) : EFI_SUCCESS;
}

void ReadFixedAddresses()
{
    INTERNET_UPDATE_STATE& state = State();
    state.httpStation = TextToAddress(&state.octets[0]);
    state.subnetMask = TextToAddress(&state.octets[4]);
    state.enteredGateway = TextToAddress(&state.octets[8]);
    state.enteredDns = TextToAddress(&state.octets[12]);
}

// The routes handed to the DNS and HTTP children: the lease, or the fixed addresses or the session as one.
const CABLE_LEASE* Routes()
{
    return &State().lease;
}

// Resolves the update host, asking the fallback server after a time-out, at most twice.
EFI_STATUS ResolveUpdateHost()
{
    INTERNET_UPDATE_STATE& state = State();
    VELK_DNS_PROTOCOL* dns = state.dns;
    const bool fixed = state.connectionType == ConnectionKind::FixedIp;
    state.dnsRetries = 0;
    for (;;) {
        ReleaseSessions();
        EFI_STATUS status = dns->DNSInit(dns, &state.dnsSession, &state.subnetMask);
        if (EFI_ERROR(status))
            return Fail(NetworkFailure::Network, status);
        status = dns->DNSConnect(dns, HandleAt(state.dnsDevices), Routes(), state.dnsSession);
        if (EFI_ERROR(status))
            return Fail(NetworkFailure::Network, status);
        status = dns->GetIPbyName(dns, state.dnsSession, state.updateHost);
        // A reply without a usable address is a lookup that failed: the old address may be anyone's.
        if (status == DnsNoUsableAnswer)
            status = EFI_NOT_FOUND;
        if (!EFI_ERROR(status))
            return EFI_SUCCESS;
        if (status == EFI_TIMEOUT && state.dnsRetries < MostDnsRetries) {
            ++state.dnsRetries;
            NetClientAddresses.DnsServerAddress = UpdateService.FallbackDnsServer;
            continue;
        }
        PrintDebugMessage("Internet update: %a was not resolved: %r\n", state.updateHost, status);
        if (fixed) {
            ReleaseSessions();
            return status;
        }
        return Fail(NetworkFailure::Network, status);
    }
}

} // namespace

bool UsesPreviewService()
{
    uint8_t flag = 0;
    return !ReadVariableExactly(u"FTMActiveFlag", FtmActiveVendor, WritableBytesOf(flag)) || flag == 1;
}

void InstallNetworkProtocols()
{
    INTERNET_UPDATE_STATE& state = State();
    if (!state.netHandle) {
        if (EFI_ERROR(InstallNetworkClient(state.netHandle)))
            state.netHandle = nullptr;
    }
    struct Opened {
        const EFI_GUID& guid;
        void** interface;
    };
    const Opened opened[] = {
        {VELK_DNS_PROTOCOL::Guid, reinterpret_cast<void**>(&state.dns)},
        {VELK_HTTP_PROTOCOL::Guid, reinterpret_cast<void**>(&state.http)},
        {VELK_PPPOE_PROTOCOL::Guid, reinterpret_cast<void**>(&state.pppoe)},
        {VELK_CABLE_PROTOCOL::Guid, reinterpret_cast<void**>(&state.cable)},
        {VELK_DOWNLOAD_PROTOCOL::Guid, reinterpret_cast<void**>(&state.download)},
    };
    for (const Opened& each : opened) {
        void* interface = nullptr;
        if (state.netHandle && !*each.interface &&
            !EFI_ERROR(BootServices->OpenProtocol(state.netHandle, &each.guid, &interface, ImageHandle, state.netHandle,
                                                  ByDriver)))
            *each.interface = interface;
    }
}

EFI_STATUS ConnectToUpdateServer()
{
    INTERNET_UPDATE_STATE& state = State();
    if (!state.cable || !state.pppoe || !state.dns || !state.http || !state.download)
        return Fail(NetworkFailure::LinkSetUp, EFI_NOT_STARTED);
    ReleaseSessions();
    EFI_STATUS status = EFI_SUCCESS;
    switch (state.connectionType) {
    case ConnectionKind::Cable:
        status = ConnectCable();
        break;
    case ConnectionKind::Pppoe:
        status = ConnectPppoe();
        break;
    case ConnectionKind::FixedIp:
        ReadFixedAddresses();
        break;
    default:
        return EFI_INVALID_PARAMETER;
    }
    if (EFI_ERROR(status))
        return status;

    status = QueryDevices(state.dns, &VELK_DNS_PROTOCOL::DNSDeviceHandle, state.dnsDevices);
    if (!EFI_ERROR(status) && !HandleAt(state.dnsDevices))
        status = EFI_NOT_FOUND;
    if (EFI_ERROR(status)) {
        BootServices->CloseProtocol(state.netHandle, &VELK_DNS_PROTOCOL::Guid, ImageHandle, state.netHandle);
        state.dns = nullptr;
        return Fail(NetworkFailure::Network, status);
    }
    switch (state.connectionType) {
    case ConnectionKind::Cable:
        // The lease's DNS servers are not asked: the fallback server is the one the service is known to.
        NetClientAddresses.DnsServerAddress = UpdateService.FallbackDnsServer;
        NetClientAddresses.StationAddress = state.lease.ClientAddress;
        state.subnetMask = state.lease.SubnetMask;
        break;
    case ConnectionKind::Pppoe:
        NetClientAddresses.DnsServerAddress =
            IsZero(state.enteredDns) ? UpdateService.FallbackDnsServer : state.enteredDns;
        NetClientAddresses.StationAddress = state.pppoeLocal;
        state.subnetMask = PointToPointMask;
        ForgetLease();
        state.route = {{}, {}, SessionGateway(state.pppoeLocal)};
        state.lease = {state.pppoeLocal, state.subnetMask, 1, &state.route};
        break;
    default:
        NetClientAddresses.DnsServerAddress = state.enteredDns;
        ForgetLease();
        state.route = {{}, {}, state.enteredGateway};
        state.lease = {state.httpStation, state.subnetMask, 1, &state.route};
        NetClientAddresses.StationAddress = state.httpStation;
        break;
    }
    const EFI_IPv4_ADDRESS& station = NetClientAddresses.StationAddress;
    const EFI_IPv4_ADDRESS& server = NetClientAddresses.DnsServerAddress;
    PrintDebugMessage("Internet update: station %d.%d.%d.%d asks DNS server %d.%d.%d.%d\n", station.Addr[0],
                      station.Addr[1], station.Addr[2], station.Addr[3], server.Addr[0], server.Addr[1], server.Addr[2],
                      server.Addr[3]);

    status = ResolveUpdateHost();
    if (EFI_ERROR(status))
        return status;

    status = QueryDevices(state.http, &VELK_HTTP_PROTOCOL::DeviceHandle, state.httpDevices);
    if (!EFI_ERROR(status) && !HandleAt(state.httpDevices))
        status = EFI_NOT_FOUND;
    if (EFI_ERROR(status))
        return Fail(NetworkFailure::Network, status);
    if (state.connectionType == ConnectionKind::Cable) {
        state.httpStation = state.lease.ClientAddress;
        state.subnetMask = state.lease.SubnetMask;
    } else if (state.connectionType == ConnectionKind::Pppoe) {
        state.httpStation = state.pppoeLocal;
        state.subnetMask = PointToPointMask;
    }
    status = state.http->HTTPInit(state.http, &state.httpSession, &state.httpStation, &state.subnetMask);
    if (!EFI_ERROR(status))
        status = state.http->HTTPConnect(state.http, HandleAt(state.httpDevices), Routes(), state.httpSession);
    if (EFI_ERROR(status))
        return Fail(NetworkFailure::Network, status);
    state.http->HttpSession = state.download->HttpSession = state.httpSession;
    if (status != EFI_SUCCESS)
        return status;
    state.connected = 1;
    state.connectedType = state.connectionType;
    return EFI_SUCCESS;
}

void ReportNetworkFailure(NetworkFailure kind)
{
    INTERNET_UPDATE_STATE& state = State();
    const EFI_HII_HANDLE strings = OwnPackageList();
    EFI_STRING_ID title = FailedTitle, text = FailedText;
    if (kind == NetworkFailure::IndexNotFound || kind == NetworkFailure::DownloadFailed) {
        title = NotFoundTitle;
        text = NotFoundText;
    } else if (kind == NetworkFailure::UpToDate) {
        title = UpToDateTitle;
        text = UpToDateText;
    }
    SetNodeText(MessageTitleString, GetHiiString(strings, title).CStr(), InternetPage, MessageTitleText);
    SetNodeText(MessageTextString, GetHiiString(strings, text).CStr(), InternetPage, MessageText);
    PrintDebugMessage("Internet update: report %d\n", static_cast<uint32_t>(kind));

    if (kind != NetworkFailure::UpToDate && kind != NetworkFailure::LinkSetUp) {
        const ConnectionKind type = state.connected ? state.connectedType : state.connectionType;
        ReleaseSessions();
        if (type == ConnectionKind::Cable && state.cable)
            state.cable->Stop(state.cable);
        if (type == ConnectionKind::Pppoe)
            StopPppoe();
        Forget(state.cableDevices);
        Forget(state.pppoeDevices);
        Forget(state.dnsDevices);
        Forget(state.httpDevices);
        if (state.connected) {
            SetNodeText(InternetButtonString, GetHiiString(strings, OfflineText).CStr(), CurrentPageRoot,
                        StorageInternetButton);
            state.connected = 0;
        }
    }
    if (CurrentPageRoot)
        ShowDialogPage(CurrentPageRoot);
    ShowInternetPage();
    SwitchInternetPanel(MessagePanel, MessageOkButton);
}

// The built-in version: the digits of the two version parts written one after the other.
uint64_t BuiltInVersion()
{
    uint64_t version = 0;
    for (const char* part : {RunningFirmwareVersion1, RunningFirmwareVersion2})
        for (const char* c = part; *c; ++c)
            if (IsDigit(*c))
                version = version * 10 + static_cast<uint64_t>(*c - '0');
    return version;
}

void CheckOnlineBiosVersion()
{
    INTERNET_UPDATE_STATE& state = State();
    char path[128] = {};
    FormatAsciiString(std::span{path}, "/velk/firmware/index%a%a.idx", UsesPreviewService() ? "/preview/" : "/release/",
                      UpdateService.indexModel);
    HTTP_DATA* session = state.httpSession;
    EFI_STATUS status =
        session && state.http ? state.http->GetIdx(state.http, session, state.updateHost, path) : EFI_NOT_STARTED;
    // An index without entries, or whose newest has no name or too long a path, offers nothing to fetch.
    const IDX_DATA* newest = !EFI_ERROR(status) && session->EntryCount > 0 ? session->IdexDataptr : nullptr;
    const WideView folder = newest ? ViewOf(newest->ROMPath) : WideView{};
    const WideView name = newest ? ViewOf(newest->Name) : WideView{};
    if (!newest || name.empty() || folder.size() + 1 + name.size() > DownloadPathCharacters - 1) {
        PrintDebugMessage("Internet update: no index at %a: %r\n", path, status);
        ReportNetworkFailure(NetworkFailure::IndexNotFound);
        return;
    }
    SetNodeText(InternetButtonString, GetHiiString(OwnPackageList(), OnlineText).CStr(), CurrentPageRoot,
                StorageInternetButton);
    const uint64_t builtIn = BuiltInVersion();
    PrintDebugMessage("Internet update: newest release %lu, this firmware %lu\n", newest->Version, builtIn);
    if (newest->Version <= builtIn) {
        ReportNetworkFailure(NetworkFailure::UpToDate);
        return;
    }
    std::memset(state.downloadPath, 0, sizeof(state.downloadPath));
    FormatWideString(std::span{state.downloadPath}, u"%s/%s", newest->ROMPath, newest->Name);
    SetNodeText(LatestFileName, newest->Name, InternetPage, FileNameText);
    if (CurrentPageRoot)
        ShowDialogPage(CurrentPageRoot);
    ShowInternetPage();
    SwitchInternetPanel(DownloadPanel, DownloadOkButton);
    HidePageNode(DownloadingText);
}

void OpenInternetUpdatePage(PAGE_ITEM*, void* data)
{
    // The button's class also reports the pointer entering and leaving, with data; only a press opens the page.
    if (data)
        return;
    if (!EnableNetworkForUpdate())
        return;
    INTERNET_UPDATE_STATE& state = State();
    state.updateHost = UsesPreviewService() ? UpdateService.previewHost : UpdateService.releaseHost;
    for (char16_t** buffer : {&state.userName, &state.password}) {
        if (*buffer)
            WipeMemory(*buffer, NetworkTextBytes);
        FreePoolBuffer(*buffer);
        *buffer = static_cast<char16_t*>(AllocZeroedPool(NetworkTextBytes));
    }
    if (!state.userName || !state.password)
        return;
    BindInternetFields();
    BuildInternetUpdatePage();
    if (!InternetPage)
        return;
    ShowInternetPage();
    PrintDebugMessage("Internet update: page shown\n");
    if (state.connected == 1)
        CheckOnlineBiosVersion();
}

void OpenInternetUpdate()
{
    OpenInternetUpdatePage(nullptr, nullptr);
}

int OnConnectionCable(PAGE_ITEM*, void*)
{
    INTERNET_UPDATE_STATE& state = State();
    if (state.connectionMark != ConnectionKind::Cable) {
        state.connectionMark = ConnectionKind::Cable;
        return 0;
    }
    state.connectionMark = ConnectionKind::None;
    state.connectionType = ConnectionKind::Cable;
    InstallNetworkProtocols();
    if (!EFI_ERROR(ConnectToUpdateServer()))
        CheckOnlineBiosVersion();
    return 0;
}

int OnConnectionPppoe(PAGE_ITEM*, void*)
{
    INTERNET_UPDATE_STATE& state = State();
    if (state.connectionMark != ConnectionKind::Pppoe) {
        state.connectionMark = ConnectionKind::Pppoe;
        return 0;
    }
    state.connectionMark = ConnectionKind::None;
    state.connectionType = ConnectionKind::Pppoe;
    SwitchInternetPanel(PppoePanel, AccountField);
    return 0;
}

int OnConnectionStaticIp(PAGE_ITEM*, void*)
{
    INTERNET_UPDATE_STATE& state = State();
    if (state.connectionMark != ConnectionKind::FixedIp) {
        state.connectionMark = ConnectionKind::FixedIp;
        return 0;
    }
    state.connectionMark = ConnectionKind::None;
    state.connectionType = ConnectionKind::FixedIp;
    SwitchInternetPanel(FixedIpPanel, FirstOctetField);
    return 0;
}

int OnConnectionTypeEnter(PAGE_ITEM* item, void* data)
{
    switch (State().connectionMark) {
    case ConnectionKind::Cable:
        return OnConnectionCable(item, data);
    case ConnectionKind::Pppoe:
        return OnConnectionPppoe(item, data);
    case ConnectionKind::FixedIp:
        return OnConnectionStaticIp(item, data);
    default:
        return 0;
    }
}

EFI_STATUS OnConnectButton(PAGE_ITEM*, void*)
{
    INTERNET_UPDATE_STATE& state = State();
    if (state.connectionType == ConnectionKind::Pppoe) {
        const uint32_t fields[] = {AccountField, PasswordField};
        ConfirmInternetFields(fields);
        InstallNetworkProtocols();
        const EFI_STATUS status = ConnectToUpdateServer();
        if (!EFI_ERROR(status))
            CheckOnlineBiosVersion();
        return status;
    }
    if (state.connectionType != ConnectionKind::FixedIp)
        return EFI_SUCCESS;
    ConfirmOctetFields();
    InstallNetworkProtocols();
    size_t count = 0;
    EFI_HANDLE* handles = nullptr;
    EFI_STATUS status =
        BootServices->LocateHandleBuffer(ByProtocol, &EFI_IP4_CONFIG_PROTOCOL::Guid, nullptr, &count, &handles);
    FreePoolBuffer(handles);
    if (EFI_ERROR(status)) {
        PrintDebugMessage("Locate Handle Buffer support Ip4 Config = %r\n", status);
        return status;
    }
    state.nicIndex = 0;
    status = ConnectToUpdateServer();
    if (EFI_ERROR(status) && count == 2) {
        state.nicIndex = 1;
        status = ConnectToUpdateServer();
    }
    if (EFI_ERROR(status))
        ReportNetworkFailure(NetworkFailure::LinkSetUp);
    else
        CheckOnlineBiosVersion();
    return status;
}

int OnFocusConnectionList(PAGE_ITEM*, void*)
{
    SwitchInternetPanel(ConnectionPanel, CableButton);
    return 0;
}

int OnBackToPreviousPage(PAGE_ITEM*, void*)
{
    ShowDialogPage(CurrentPageRoot);
    return 0;
}

int OnInternetPageEscape(PAGE_ITEM* item, void* data)
{
    State().currentPanel = ConnectionPanel;
    return OnBackToPreviousPage(item, data);
}
