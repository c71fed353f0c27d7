// SendForm as another driver calls it.
#include "tests/host/forms/forms_fixture.h"

#include "common/services.h"
#include "engine/post/post_state.h"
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
