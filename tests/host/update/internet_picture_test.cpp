// The Internet page as it looks over the advanced mode: the connection panel, the fixed addresses, a message.
#include "common/variables.h"
#include "engine/post/post_state.h"
#include "engine/startup.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "update/utility/internet_update.h"

using namespace fixture;

TEST_CASE("the Internet page shows the connection types, the fixed-address panel its sixteen fields, and a message")
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    SeedVariable(u"NetworkStackVar", "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid, {1, 0, 0, 0, 0, 0, 0, 0});
    AddBootOption(1);
    PowerOnIntoSetup();
    OpenInternetUpdate();
    REQUIRE(InternetPage);
    sim::RunFor(600);
    SavePicture("build/host/internet_page.png");
    CHECK(InternetUpdate.currentPanel == ConnectionPanel);
    OnConnectionStaticIp(nullptr, nullptr);
    OnConnectionStaticIp(nullptr, nullptr);
    sim::RunFor(600);
    SavePicture("build/host/internet_fixed_ip.png");
    CHECK(InternetUpdate.currentPanel == FixedIpPanel);
    ReportNetworkFailure(NetworkFailure::UpToDate);
    sim::RunFor(600);
    SavePicture("build/host/internet_message.png");
    CHECK(InternetUpdate.currentPanel == MessagePanel);
}

TEST_CASE("what is typed into the account and password fields is what the connection takes")
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    SeedVariable(u"NetworkStackVar", "D1405D16-7AFC-4695-BB12-41459D3695A2"_guid, {1, 0, 0, 0, 0, 0, 0, 0});
    AddBootOption(1);
    sim::PowerOn();
    sim::RunFor(500);
    sim::Tap(SCAN_DELETE);
    REQUIRE(sim::RunUntil([] { return SetupRunning && sim::LogContains("Setup: advanced mode shown"); }));
    sim::RunFor(300);
    OpenInternetUpdate();
    REQUIRE(InternetPage);
    sim::RunFor(600);
    OnConnectionPppoe(nullptr, nullptr);
    OnConnectionPppoe(nullptr, nullptr);
    sim::RunFor(600);
    REQUIRE(InternetUpdate.currentPanel == PppoePanel);
    sim::Type(u"velk-board");
    sim::RunFor(300);
    sim::Tap(SCAN_DOWN);
    sim::RunFor(300);
    sim::Type(u"phrase7");
    sim::RunFor(300);
    SavePicture("build/host/internet_pppoe.png");
    const uint32_t fields[] = {AccountField, PasswordField};
    ConfirmInternetFields(fields);
    CHECK(std::u16string{InternetUpdate.userName} == u"velk-board");
    CHECK(std::u16string{InternetUpdate.password} == u"phrase7");
}
