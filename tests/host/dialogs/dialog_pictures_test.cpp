// The dialogs as they look over the advanced mode.
#include "engine/post/post_state.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/dialogs/date_time_popup.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/dialog_services.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/dialogs/progress_box.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"

using namespace fixture;

namespace {

// The session made the dialogs' pages when it started.
void EnterSetupWithDialogs()
{
    EnterSetup();
    REQUIRE(MessageBoxPage);
}

} // namespace

TEST_CASE("the message box is a panel over the dimmed page with its title, text and two buttons")
{
    EnterSetupWithDialogs();
    // The page is filled and shown directly, because ShowMessageBox would run a modal loop and
    // come back with the box already closed.
    FillMessageBoxPage({46, 47}, ConfirmReturn);
    ShowDialogPage(MessageBoxPage);
    // Simulated time has to pass before the comparison, so that the page gets drawn.
    sim::RunFor(300);
    CHECK(MatchesReference("dialogs/message_box"));
}

TEST_CASE("the progress box shows its title, message, percentage and bar")
{
    EnterSetupWithDialogs();
    void* handle = nullptr;
    // One pass of the loop per call, as the progress member runs it.
    SinglePassModal = 1;
    // Both calls share one handle, which ties the update to the box that the first call opened.
    ShowProgressBox(ProgressOpen, u"Flash Update", u"Writing the new image", nullptr, 0, &handle);
    ShowProgressBox(ProgressUpdate, u"Flash Update", u"Writing the new image", nullptr, 42, &handle);
    // The flag is global, so it is set back at once; left at 1 it would act on later modal loops
    // too.
    SinglePassModal = 0;
    sim::RunFor(300);
    CHECK(MatchesReference("dialogs/progress_box"));
}

TEST_CASE("the save and reset popup lists the session's changes above Ok and Cancel")
{
    EnterSetupWithDialogs();
    ShowChangeLogPopup();
    sim::RunFor(300);
    CHECK(MatchesReference("dialogs/change_log"));
}

TEST_CASE("the date and time popup is a panel over the dimmed page with its fields in two rows and two buttons")
{
    EnterSetupWithDialogs();
    // This popup is opened by a click on the page instead of a call, so the way from the pointer
    // to the dialog is tested as well. The wait ends as soon as ShownPage is the popup and fails
    // if that takes too long.
    Click(60, 69);
    REQUIRE(sim::RunUntil([] { return ShownPage == DateTimePopupRoot; }, 1'000));
    sim::RunFor(300);
    CHECK(MatchesReference("dialogs/date_time_popup"));
}
