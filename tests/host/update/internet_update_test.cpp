// The Internet mode's roads: the link by each type, the name of the update server, the release check and the
// hand-over of a download to the checks and the flash.
#include "common/services.h"
#include "common/variables.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/network_page_fields.h"
#include "frontend/widget_events.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/update/internet_fixture.h"
#include "update/net/net_client.h"

#include <cstring>

namespace {

constexpr EFI_GUID Ip4Config = "3B95AA31-3793-434B-8667-C8070892E05E"_guid;
constexpr EFI_GUID NetworkStack = "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid;
constexpr EFI_GUID SetupVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID EnterUpdate = "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid;

// Opens the page and presses DHCP twice, as the user does.
void ConnectByCable()
{
    OpenInternetUpdatePage();
    REQUIRE(InternetPage);
    PressLookup(CableButton);
    CHECK(InternetUpdate.connectionMark == ConnectionKind::Cable);
    CHECK(InternetFixture::current->calls.empty());
    PressLookup(CableButton);
}

void PressLookupInBox(uint32_t ownId)
{
    PAGE_NODE* node = FindNodeByOwnId(MessageBoxPage, ownId);
    REQUIRE(node);
    node->item->Layout()->action ? node->item->Layout()->action(node->item)
                                 : node->item->Layout()->value(node->item, nullptr);
}

void Answer(uint32_t button)
{
    InternetFixture::current->steps.push_back([button] { PressLookupInBox(button); });
}

} // namespace

TEST_CASE("by DHCP the newest of the releases above this firmware is offered, and its DNS server is the fallback")
{
    InternetFixture network;
    network.lease.RouteTableSize = 0;
    network.index = {{1100, u"/releases/b", u"R1100.zip"}, {1001, u"/releases/a", u"R1001.zip"}};
    ConnectByCable();

    CHECK(network.Count("Start") == 1);
    REQUIRE(network.dnsServers.size() == 1);
    CHECK(network.dnsServers[0] == UpdateService.FallbackDnsServer);
    CHECK(network.indexPath == "/velk/firmware/index/preview/" + std::string(UpdateService.indexModel) + ".idx");
    CHECK(InternetUpdate.connected == 1);
    CHECK(InternetUpdate.currentPanel == DownloadPanel);
    CHECK(WideView{InternetUpdate.downloadPath} == u"/releases/b/R1100.zip");
    CHECK(StringText(625) == u"R1100.zip");
    CHECK(StringText(597) == u"Internet (Online)");

    // Opened again, the page asks the index at once over the link that stands.
    network.calls.clear();
    OnInternetPageEscape(nullptr, nullptr);
    OpenInternetUpdatePage();
    CHECK(network.Count("Start") == 0);
    CHECK(network.Count("GetIdx") == 1);
    CHECK(InternetUpdate.currentPanel == DownloadPanel);

    // Only a press opens the page: the button's class also reports the pointer passing, with data.
    network.calls.clear();
    uint32_t entered = 1;
    OpenInternetUpdatePage(nullptr, &entered);
    CHECK(network.calls.empty());
}

TEST_CASE("an index that offers nothing newer or nothing to fetch says so, and only a missing one drops the link")
{
    struct Case {
        std::vector<IndexEntry> index;
        EFI_STATUS answer;
        const char16_t* title;
        bool linkStopped;
    };
    const std::u16string longName(97, u'n');
    const Case cases[] = {
        {{{1000, u"/r", u"same.zip"}}, EFI_SUCCESS, u":)", false},
        {{{999, u"/r", u"older.zip"}}, EFI_SUCCESS, u":)", false},
        {{}, EFI_SUCCESS, u"File not found!", true},
        {{{2000, u"/r", nullptr}}, EFI_SUCCESS, u"File not found!", true},
        {{{2000, u"/r", longName.c_str()}}, EFI_SUCCESS, u"File not found!", true},
        {{}, EFI_NOT_FOUND, u"File not found!", true},
    };
    InternetFixture network;
    for (const Case& each : cases) {
        CAPTURE(ToUtf8(each.title));
        network.NextCase();
        network.index = each.index;
        network.indexAnswer = each.answer;
        ConnectByCable();
        CHECK(StringText(628) == each.title);
        CHECK(InternetUpdate.currentPanel == MessagePanel);
        CHECK(network.Count("Stop") == (each.linkStopped ? 1u : 0u));
        CHECK(InternetUpdate.connected == (each.linkStopped ? 0u : 1u));
        CHECK((InternetUpdate.httpSession != nullptr) == !each.linkStopped);
    }
}

TEST_CASE("the name is asked three times at most, then of the fallback server, and an empty answer is a failure")
{
    struct Case {
        std::vector<EFI_STATUS> answers;
        size_t queries;
        bool resolved;
    };
    const Case cases[] = {
        {{EFI_TIMEOUT}, 3, false},
        {{EFI_TIMEOUT, EFI_TIMEOUT, EFI_SUCCESS}, 3, true},
        {{DnsNoUsableAnswer}, 1, false},
        {{EFI_DEVICE_ERROR}, 1, false},
    };
    InternetFixture network;
    for (const Case& each : cases) {
        network.NextCase();
        network.nameAnswers = each.answers;
        network.index = {{2000, u"/r", u"new.zip"}};
        ConnectByCable();
        CHECK(network.Count("GetIPbyName") == each.queries);
        for (const EFI_IPv4_ADDRESS& server : network.dnsServers)
            CHECK(server == UpdateService.FallbackDnsServer);
        CHECK(network.Count("HTTPConnect") == (each.resolved ? 1u : 0u));
        CHECK(InternetUpdate.connected == (each.resolved ? 1u : 0u));
        if (!each.resolved) {
            CHECK(StringText(628) == u"Connection Failed.");
            CHECK(network.Count("Stop") == 1);
        }
    }
}

TEST_CASE("a lease that the first card cannot get is asked on the second, and no third card is ever used")
{
    InternetFixture network;
    network.nics = 2;
    network.leaseAnswers = {EFI_TIMEOUT, EFI_SUCCESS};
    network.index = {{2000, u"/r", u"new.zip"}};
    ConnectByCable();
    REQUIRE(network.controllers.size() == 3);
    CHECK(network.controllers[0] == network.handles[0]);
    CHECK(network.controllers[1] == network.handles[1]);
    // The DNS child sits on the card that has the lease.
    CHECK(network.controllers[2] == network.handles[1]);
    CHECK(InternetUpdate.currentPanel == DownloadPanel);

    network.NextCase();
    network.leaseAnswers = {EFI_TIMEOUT};
    ConnectByCable();
    CHECK(network.Count("Start") == 1);
    CHECK(StringText(628) == u"Connection Failed.");
    CHECK(InternetUpdate.currentPanel == MessagePanel);
}

TEST_CASE("PPPoE sends the first 40 characters of the account and asks the DNS server that the link gave")
{
    InternetFixture network;
    for (const bool peerNamesDns : {true, false}) {
        network.NextCase();
        if (!peerNamesDns)
            network.pppoeDns = {};
        network.index = {{2000, u"/r", u"new.zip"}};
        OpenInternetUpdatePage();
        PressLookup(PppoeButton);
        PressLookup(PppoeButton);
        CHECK(InternetUpdate.currentPanel == PppoePanel);
        const std::u16string account(50, u'a');
        StoreNetworkField(ItemClass::NetworkText1, account.c_str());
        StoreNetworkField(ItemClass::NetworkText2, u"secret");
        PressLookup(702536);
        CHECK(network.login == std::string(40, 'a'));
        REQUIRE(network.dnsServers.size() == 1);
        CHECK(network.dnsServers[0] == (peerNamesDns ? network.pppoeDns : UpdateService.FallbackDnsServer));
        CHECK(NetClientAddresses.StationAddress == network.pppoeLocal);
        CHECK(InternetUpdate.currentPanel == DownloadPanel);
    }
}

TEST_CASE("fixed addresses send no DHCP, ask the DNS server entered, and go to the second card when the first fails")
{
    InternetFixture network;
    network.nics = 2;
    static const int config[2] = {};
    for (const int& mark : config)
        REQUIRE(InstallProtocolOnNewHandle(Ip4Config, &mark) == EFI_SUCCESS);
    network.nameAnswers = {EFI_TIMEOUT, EFI_TIMEOUT, EFI_TIMEOUT, EFI_SUCCESS};
    network.index = {{2000, u"/r", u"new.zip"}};
    OpenInternetUpdatePage();
    PressLookup(FixedIpButton);
    OnConnectionTypeEnter(nullptr, nullptr);
    CHECK(InternetUpdate.currentPanel == FixedIpPanel);
    const uint16_t typed[16] = {192, 168, 7, 20, 255, 255, 255, 0, 192, 168, 7, 1, 192, 168, 7, 53};
    for (size_t i = 0; i < 16; ++i) {
        const uint64_t value = typed[i];
        StoreNetworkField(static_cast<ItemClass>(static_cast<uint32_t>(ItemClass::FirstOctet) + i), &value);
    }
    PressLookup(702576);
    CHECK(network.Count("Start") == 0);
    REQUIRE(network.dnsServers.size() == 4);
    CHECK(network.dnsServers[0] == EFI_IPv4_ADDRESS{{192, 168, 7, 53}});
    CHECK(network.dnsServers[3] == EFI_IPv4_ADDRESS{{192, 168, 7, 53}});
    CHECK(InternetUpdate.nicIndex == 1);
    CHECK(InternetUpdate.lease.ClientAddress == EFI_IPv4_ADDRESS{{192, 168, 7, 20}});
    REQUIRE(InternetUpdate.lease.RouteTableSize == 1);
    CHECK(InternetUpdate.lease.RouteTable[0].GatewayAddress == EFI_IPv4_ADDRESS{{192, 168, 7, 1}});
    CHECK(InternetUpdate.currentPanel == DownloadPanel);
}

TEST_CASE("octets above their limit are kept at it, and a typed text is cut to its field")
{
    uint16_t octets[16] = {};
    char16_t account[4] = {}, password[4] = {};
    NetworkPageFields = {{account, password}, 4, octets};
    for (const auto& [field, typed, kept] : {std::tuple{0u, 300u, 223u},
                                             {1u, 300u, 255u},
                                             {8u, 224u, 223u},
                                             {12u, 250u, 223u},
                                             {15u, 256u, 255u},
                                             {3u, 7u, 7u}}) {
        const uint64_t value = typed;
        StoreNetworkField(static_cast<ItemClass>(static_cast<uint32_t>(ItemClass::FirstOctet) + field), &value);
        CHECK(octets[field] == kept);
    }
    StoreNetworkField(ItemClass::NetworkText2, u"longer");
    CHECK(WideView{password} == u"lon");
    NetworkPageFields = {};
}

TEST_CASE("a download that fails its check reports it and hands nothing on, and a good one goes to the flash on Yes")
{
    InternetFixture network;
    for (const bool good : {false, true}) {
        network.NextCase();
        network.index = {{2000, u"\\r\\a", u"new.zip"}};
        network.downloadAnswer = good ? EFI_SUCCESS : EFI_CRC_ERROR;
        ConnectByCable();
        if (good)
            Answer(MessageBoxOkId);
        PressLookup(DownloadOkButton);
        CHECK(network.downloadPath == "/r/a/new.zip");
        CHECK(network.inputHeldDuringDownload);
        CHECK(InternetUpdate.progress.open == 0);
        if (good) {
            CHECK(network.routes == std::vector<std::string>{"load", "check", "info", "flash", "reset"});
        } else {
            CHECK(network.routes.empty());
            CHECK(StringText(628) == u"File not found!");
            CHECK(InternetUpdate.connected == 0);
        }
    }
}

TEST_CASE("switching the network stack on asks first, keeps an unread Setup unwritten and resets")
{
    struct Case {
        bool setupThere;
        bool yes;
    };
    InternetFixture network;
    for (const Case& each : {Case{true, false}, Case{true, true}, Case{false, true}}) {
        network.NextCase();
        sim::Variables().clear();
        if (each.setupThere) {
            std::vector<uint8_t> setup(455, 0);
            setup[438] = 1;
            setup[444] = 2;
            setup[13] = 9;
            sim::Variables().push_back({u"Setup", SetupVendor, 7, setup});
        }
        Answer(each.yes ? MessageBoxOkId : MessageBoxCancelId);
        CHECK_FALSE(EnableNetworkForUpdate());
        const sim::Variable* stack = sim::FindVariable(u"NetworkStackVar", NetworkStack);
        const sim::Variable* setup = sim::FindVariable(u"Setup", SetupVendor);
        const sim::Variable* enter = sim::FindVariable(u"EnterNimbUpdate", EnterUpdate);
        if (!each.yes) {
            CHECK(stack == nullptr);
            CHECK(enter == nullptr);
            CHECK(setup->data[444] == 2);
            CHECK_FALSE(sim::RequestedReset());
            continue;
        }
        REQUIRE(stack);
        CHECK(stack->attributes == 3);
        CHECK(stack->data == std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0});
        REQUIRE(enter);
        CHECK(enter->data == std::vector<uint8_t>{1});
        if (each.setupThere) {
            CHECK(setup->attributes == 7);
            CHECK(setup->data[444] == 6);
            CHECK(setup->data[13] == 9);
        } else {
            CHECK(setup == nullptr);
        }
        CHECK(sim::RequestedReset() == EfiResetCold);
    }
}

TEST_CASE("a write that the store refuses ends the switch without a reset")
{
    InternetFixture network;
    sim::Variables().clear();
    sim::FailVariableWrites(0, 100);
    Answer(MessageBoxOkId);
    CHECK_FALSE(EnableNetworkForUpdate());
    CHECK_FALSE(sim::RequestedReset());
    CHECK(sim::FindVariable(u"EnterNimbUpdate", EnterUpdate) == nullptr);
}
