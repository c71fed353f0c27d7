// The board's action rows on the simulated board: activating one reaches the board's own callback, which opens the
// profile page or restores the fans.
#include "engine/post/post_state.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/widget_events.h"
#include "generated/board_forms.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"
#include "toolkit/widget.h"

using namespace fixture;

namespace {

constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;

// Shows the form's tab and focuses the row of that question.
void FocusRow(EFI_FORM_ID form, board::SetupQuestion question)
{
    ShowFormTab(form);
    sim::RunFor(600);
    REQUIRE(ShownFormId == form);
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(CurrentFormPage)); group; group = group->next) {
        const SETUP_CONTROL_RECORD* control = group->HasItem() ? group->item->Control() : nullptr;
        if (!control || control->questionId != static_cast<EFI_QUESTION_ID>(question))
            continue;
        CWidget* frame = NodeFrame(group);
        REQUIRE(frame);
        CWidget* row = frame->FindNextFocusable(frame->GetFirstChild());
        REQUIRE(row);
        CApplication::GetInstance()->SetFocus(row);
        sim::RunFor(100);
        return;
    }
    FAIL("no row for the question");
}

} // namespace

TEST_CASE("the O.C. profile row reaches the board, whose profile page refuses to open without a USB drive")
{
    EnterSetup();
    FocusRow(10017, board::SetupQuestion::OcProfile);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return ShownPage == MessageBoxPage; }, 1'000));
    sim::RunFor(200);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Board: O.C. profile page closed: Load Error"); }, 1'000));
}

TEST_CASE("the Restore Fan Defaults row reaches the board, which writes the fans' variable as it ships")
{
    EnterSetup();
    sim::Variable* fans = sim::FindVariable(u"Ventu", SetupGuid);
    REQUIRE(fans);
    const std::vector<uint8_t> shipped = fans->data;
    fans->data[0] ^= 1;
    FocusRow(10013, board::SetupQuestion::RestoreFans);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([&] { return fans->data == shipped; }, 1'000));
}
