// SendForm as another driver calls it.
#include "tests/host/forms/forms_fixture.h"

#include "common/event.h"
#include "common/services.h"
#include "engine/post/post_state.h"
#include "protocols/pointer_service.h"
#include "tests/firmware/hardware.h"
#include "uefi/form_browser.h"

using namespace forms_test;

TEST_CASE("SendForm refuses no handles, handles without forms, and a call while setup runs")
{
    Fixture fixture;
    auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
    EFI_HII_HANDLE none[] = {nullptr};
    CHECK(browser->SendForm(browser, nullptr, 1, nullptr, 0, nullptr, nullptr) == EFI_INVALID_PARAMETER);
    CHECK(browser->SendForm(browser, none, 0, nullptr, 0, nullptr, nullptr) == EFI_INVALID_PARAMETER);
    CHECK(browser->SendForm(browser, none, 1, nullptr, 0, nullptr, nullptr) == EFI_NOT_FOUND);
    CHECK(!sim::LogContains("the graphical setup is not part of this build"));

    SetupRunning = 1;
    EFI_HII_HANDLE handles[] = {fixture.driver.hii};
    auto request = static_cast<EFI_BROWSER_ACTION_REQUEST>(7);
    CHECK(browser->SendForm(browser, handles, 1, nullptr, 0, nullptr, &request) == EFI_UNSUPPORTED);
    CHECK(request == EFI_BROWSER_ACTION_REQUEST_NONE);
    CHECK(!sim::LogContains("the graphical setup is not part of this build"));
    SetupRunning = 0;
}

TEST_CASE("SendForm drops to the application level for setup and hands the caller back its own level")
{
    Fixture fixture;
    auto* browser = LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>();
    // Without a pointer the graphical setup ends at once, after SendForm has set it up.
    for (EFI_HANDLE handle : LocateHandles(POINTER_SERVICE_PROTOCOL::Guid))
        UninstallProtocol(handle, POINTER_SERVICE_PROTOCOL::Guid, HandleProtocol<POINTER_SERVICE_PROTOCOL>(handle));
    // A notification that the caller's level holds back runs only when SendForm goes below it.
    bool ran = false;
    EFI_EVENT held = nullptr;
    REQUIRE(!EFI_ERROR(BootServices->CreateEvent(
        EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [](EFI_EVENT, void* flag) { *static_cast<bool*>(flag) = true; }, &ran,
        &held)));
    EFI_HII_HANDLE handles[] = {nullptr, fixture.driver.hii};
    auto request = static_cast<EFI_BROWSER_ACTION_REQUEST>(7);
    const EFI_TPL before = BootServices->RaiseTPL(TPL_CALLBACK);
    BootServices->SignalEvent(held);
    CHECK(!ran);
    browser->SendForm(browser, handles, 2, nullptr, 0, nullptr, &request);
    CHECK(ran);
    CHECK(GetCurrentTpl() == TPL_CALLBACK);
    BootServices->RestoreTPL(before);
    BootServices->CloseEvent(held);
    CHECK(request == EFI_BROWSER_ACTION_REQUEST_NONE);
    CHECK(SetupRunning == 0);
}
