// The O.C. profile page worked by keys over a USB stick: F2 asks for a name in the edit box, whose field takes the
// typed keys, and Enter saves the profile under that name.
#include "engine/post/post_state.h"
#include "frontend/dialogs/edit_box.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "tests/firmware/file_systems.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"

using namespace fixture;

TEST_CASE("a name typed into the edit box that F2 opens is the name of the saved profile")
{
    const std::vector<uint8_t> usb = {HARDWARE_DEVICE_PATH,
                                      HW_PCI_DP,
                                      6,
                                      0,
                                      0,
                                      0x14,
                                      MESSAGING_DEVICE_PATH,
                                      MSG_USB_DP,
                                      6,
                                      0,
                                      1,
                                      0,
                                      END_DEVICE_PATH_TYPE,
                                      END_ENTIRE_DEVICE_PATH_SUBTYPE,
                                      4,
                                      0};
    sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, usb);
    stick.writable = true;
    EnterSetup();
    // The Tool tab's last row opens the page.
    ShowFormTab(10017);
    sim::RunFor(600);
    sim::Tap(SCAN_END);
    sim::RunFor(300);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Setup: O.C. profile page shown"); }, 2'000));

    sim::Tap(SCAN_F2);
    REQUIRE(sim::RunUntil([] { return ShownPage == EditBoxPage && EditBoxPage; }, 1'000));
    for (const char16_t key : std::u16string_view{u"ab\b\bOC1"}) {
        sim::Tap(key);
        sim::RunFor(200);
    }
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Setup: O.C. profile page wrote"); }, 2'000));
    CHECK(sim::LogContains("Setup: O.C. profile page wrote fs0:\\OC1.CMO"));
    REQUIRE(stick.files.size() == 1);
    // The stick keeps its names folded to lower case.
    CHECK(stick.files.begin()->first == u"oc1.cmo");
}
