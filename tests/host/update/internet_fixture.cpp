#include "tests/host/update/internet_fixture.h"

#include "common/pool.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/text/languages.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/message_box.h"
#include "tests/firmware/machine.h"
#include "toolkit/application.h"
#include "update/net/dns_resolver.h"
#include "update/net/pppoe_service.h"

#include <algorithm>
#include <cstring>
#include <new>

InternetFixture* InternetFixture::current = nullptr;

namespace {

InternetFixture& F()
{
    return *InternetFixture::current;
}

EFI_STATUS Answer(std::vector<EFI_STATUS>& answers, size_t call)
{
    return answers.empty() ? EFI_SUCCESS : answers[std::min(call, answers.size() - 1)];
}

EFI_STATUS Devices(size_t* count, EFI_HANDLE** handles)
{
    *count = F().nics;
    *handles = static_cast<EFI_HANDLE*>(AllocZeroedPool(sizeof(EFI_HANDLE) * (F().nics ? F().nics : 1)));
    std::copy_n(F().handles.begin(), F().nics, *handles);
    return F().nics ? EFI_SUCCESS : EFI_NOT_FOUND;
}

char16_t* Copy(const char16_t* text)
{
    return text ? WideString::Copy(ViewOf(text)).Release() : nullptr;
}

EFI_STATUS GetIndex(VELK_HTTP_PROTOCOL*, HTTP_DATA* session, const char*, const char* path)
{
    F().calls.push_back("GetIdx");
    F().indexPath = path;
    if (EFI_ERROR(F().indexAnswer))
        return F().indexAnswer;
    session->EntryCount = static_cast<uint8_t>(F().index.size());
    session->IdexDataptr = static_cast<IDX_DATA*>(AllocZeroedPool(sizeof(IDX_DATA) * IndexEntryCapacity));
    for (size_t i = 0; i < F().index.size(); ++i) {
        session->IdexDataptr[i].Version = F().index[i].version;
        session->IdexDataptr[i].ROMPath = Copy(F().index[i].folder);
        session->IdexDataptr[i].Name = Copy(F().index[i].name);
    }
    return EFI_SUCCESS;
}

void Script()
{
    NetworkClient.cable.DeviceHandle = [](VELK_CABLE_PROTOCOL*, size_t* count, EFI_HANDLE** handles) {
        return Devices(count, handles);
    };
    NetworkClient.cable.Start = [](VELK_CABLE_PROTOCOL*, EFI_HANDLE controller, CABLE_LEASE* lease) {
        F().controllers.push_back(controller);
        const EFI_STATUS status = Answer(F().leaseAnswers, F().Count("Start"));
        F().calls.push_back("Start");
        if (!EFI_ERROR(status))
            *lease = F().lease;
        return status;
    };
    NetworkClient.cable.Stop = [](VELK_CABLE_PROTOCOL*) {
        F().calls.push_back("Stop");
        return EFI_SUCCESS;
    };
    NetworkClient.pppoe.DeviceHandle = [](VELK_PPPOE_PROTOCOL*, size_t* count, EFI_HANDLE** handles) {
        return Devices(count, handles);
    };
    NetworkClient.pppoe.PPPOEInit = [](VELK_PPPOE_PROTOCOL*, EFI_HANDLE, PPPOE_SERVICE** service,
                                       PPPOE_CONFIG* config) {
        F().calls.push_back("PPPOEInit");
        F().login = std::string(config->Login_Name, config->LoginNameLength);
        static PPPOE_SERVICE record{};
        *service = &record;
        return EFI_SUCCESS;
    };
    NetworkClient.pppoe.Discovery = [](VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE*) { return EFI_SUCCESS; };
    NetworkClient.pppoe.Session = [](VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE*, EFI_IPv4_ADDRESS* local,
                                     EFI_IPv4_ADDRESS* dns) {
        *local = F().pppoeLocal;
        *dns = F().pppoeDns;
        return EFI_SUCCESS;
    };
    NetworkClient.dns.DNSDeviceHandle = [](VELK_DNS_PROTOCOL*, size_t* count, EFI_HANDLE** handles) {
        return Devices(count, handles);
    };
    NetworkClient.dns.DNSInit = [](VELK_DNS_PROTOCOL*, DNS_DATA** session, const EFI_IPv4_ADDRESS*) {
        // A session the resolver's own Free can take: nothing in it is live.
        *session = new (AllocZeroedPool(sizeof(DNS_DATA))) DNS_DATA{};
        return EFI_SUCCESS;
    };
    NetworkClient.dns.DNSConnect = [](VELK_DNS_PROTOCOL*, EFI_HANDLE controller, const CABLE_LEASE*, DNS_DATA*) {
        F().controllers.push_back(controller);
        return EFI_SUCCESS;
    };
    NetworkClient.dns.GetIPbyName = [](VELK_DNS_PROTOCOL*, DNS_DATA*, const char*) {
        F().dnsServers.push_back(NetClientAddresses.DnsServerAddress);
        const EFI_STATUS status = Answer(F().nameAnswers, F().Count("GetIPbyName"));
        F().calls.push_back("GetIPbyName");
        return status;
    };
    NetworkClient.http.DeviceHandle = [](VELK_HTTP_PROTOCOL*, size_t* count, EFI_HANDLE** handles) {
        return Devices(count, handles);
    };
    NetworkClient.http.HTTPInit = [](VELK_HTTP_PROTOCOL*, HTTP_DATA** session, const EFI_IPv4_ADDRESS*,
                                     const EFI_IPv4_ADDRESS*) {
        *session = static_cast<HTTP_DATA*>(AllocZeroedPool(sizeof(HTTP_DATA)));
        return EFI_SUCCESS;
    };
    NetworkClient.http.HTTPConnect = [](VELK_HTTP_PROTOCOL*, EFI_HANDLE, const CABLE_LEASE*, HTTP_DATA*) {
        F().calls.push_back("HTTPConnect");
        return EFI_SUCCESS;
    };
    NetworkClient.http.HTTPDisconnect = [](VELK_HTTP_PROTOCOL*, HTTP_DATA*) { return EFI_SUCCESS; };
    NetworkClient.http.GetIdx = GetIndex;
    NetworkClient.download.Download_File = [](VELK_DOWNLOAD_PROTOCOL*, const char*, const char* path, bool, bool,
                                              void** image, size_t* size) {
        F().downloadPath = path;
        CApplication* application = CApplication::GetInstance();
        F().inputHeldDuringDownload = application && application->inputHeld;
        if (EFI_ERROR(F().downloadAnswer))
            return F().downloadAnswer;
        static uint8_t bytes[64] = {1, 2, 3};
        *image = bytes;
        *size = sizeof(bytes);
        return EFI_SUCCESS;
    };
}

void Route(const char* name)
{
    F().routes.push_back(name);
}

} // namespace

size_t InternetFixture::Count(std::string_view call) const
{
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
}

void InternetFixture::NextCase()
{
    if (InternetUpdate.connected)
        ReportNetworkFailure(NetworkFailure::Network);
    InternetUpdate.connectionMark = InternetUpdate.connectionType = ConnectionKind::None;
    steps.clear();
    loops = 0;
    nics = 1;
    leaseAnswers = {EFI_SUCCESS};
    nameAnswers = {EFI_SUCCESS};
    indexAnswer = downloadAnswer = EFI_SUCCESS;
    index.clear();
    calls.clear();
    controllers.clear();
    dnsServers.clear();
    routes.clear();
    indexPath.clear();
    downloadPath.clear();
    login.clear();
}

InternetFixture::InternetFixture()
{
    sim::StartBoard();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    InitLanguageTable();
    current = this;
    for (int i = 0; i < 2; ++i) {
        EFI_HANDLE handle = nullptr;
        static const int marks[2] = {};
        REQUIRE(InstallProtocol(handle, "0B1F4E2A-37C5-4E7B-9C1B-7D2F5A6E8C90"_guid, &marks[i]) == EFI_SUCCESS);
        handles.push_back(handle);
    }
    DialogScreen = {};
    DialogScreen.showPage = [](PAGE_NODE*, PAGE_ITEM*) {};
    DialogScreen.showReturnPage = [](ReturnFocus) {};
    DialogScreen.runModal = [] {
        const size_t step = static_cast<size_t>(current->loops++);
        if (step < current->steps.size() && current->steps[step])
            current->steps[step]();
    };
    DialogScreen.endModal = [] {};
    Script();
    UpdateImageRoutes = {
        .loadUpdateDriver = [](void*, size_t) { return Route("load"), EFI_SUCCESS; },
        .checkImage = [](void*, size_t) { return Route("check"), EFI_SUCCESS; },
        .showImageInfo = [] { Route("info"); },
        .imageFact = [](size_t) { return "X"; },
        .flashImage = [](void*, size_t, char16_t*) { return Route("flash"), EFI_SUCCESS; },
        .resetAfterFlash = [] { Route("reset"); },
        .showStoragePage = [] {},
    };
    // The network stack is on already.
    const uint8_t stack[8] = {1};
    REQUIRE(WriteVariable(u"NetworkStackVar", "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid, StoredVariable,
                          ByteSpan{stack}) == EFI_SUCCESS);
}

InternetFixture::~InternetFixture()
{
    DialogScreen = {};
    UpdateImageRoutes = {};
    current = nullptr;
}

void PressLookup(uint32_t lookup)
{
    REQUIRE(InternetPage);
    PAGE_NODE* node = FindPageNode(InternetPage, lookup);
    REQUIRE(node);
    REQUIRE(node->HasItem());
    REQUIRE(node->item->classCode == ItemClass::TextWithValue);
    REQUIRE(bool(node->item->Layout()->value));
    node->item->Layout()->value(node->item, nullptr);
}

std::u16string StringText(EFI_STRING_ID id)
{
    return std::u16string(GetHiiString(OwnPackageList(), id).View());
}
