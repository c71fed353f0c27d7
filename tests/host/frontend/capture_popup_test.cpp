// The screen capture's drive popup as a person works it in the advanced mode: it opens on its list of drives, and
// Cancel, by Enter or by a click, closes it and writes nothing.
#include "engine/post/post_state.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/files/screen_capture.h"
#include "frontend/page_display.h"
#include "tests/firmware/file_systems.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/focus_manager.h"
#include "toolkit/widgets/setup_item_widget.h"

using namespace fixture;

namespace {

CWidget* Focused()
{
    CFocusManager* focus = CSetupItemWidget::FocusManager();
    return focus ? focus->FocusedWidget() : nullptr;
}

CWidget* PopupWidget(uint32_t ownId)
{
    PAGE_NODE* node = CapturePopupRoot ? FindNodeByOwnId(CapturePopupRoot, ownId) : nullptr;
    return node ? NodeFrame(node) : nullptr;
}

void OpenPopup()
{
    sim::Tap(SCAN_F12);
    REQUIRE(sim::RunUntil([] { return CapturePopupRoot && ShownPage == CapturePopupRoot; }, 2'000));
    sim::RunFor(300);
}

} // namespace

TEST_CASE("the capture popup opens on its drive list, and Cancel by Enter or by a click closes it with no file")
{
    sim::FileSystemVolume& stick = sim::AddFileSystem(u"STICK", true, sim::UsbStickPath());
    stick.writable = true;
    EnterSetup();
    PAGE_NODE* const page = ShownPage;

    OpenPopup();
    CHECK(Focused() == PopupWidget(CaptureListId));
    // Tab leads from the list to Cancel, and Enter there ends the capture.
    Press(u'\t');
    REQUIRE(Focused() == PopupWidget(CaptureCancelId));
    Press(u'\r');
    CHECK(ShownPage == page);
    CHECK(CaptureVolumes.Count == 0);

    // Again, after Esc: the list has the focus once more.
    OpenPopup();
    Press(SCAN_ESC);
    REQUIRE(ShownPage == page);
    OpenPopup();
    CHECK(Focused() == PopupWidget(CaptureListId));
    const CWidget* cancel = PopupWidget(CaptureCancelId);
    REQUIRE(cancel);
    Click(static_cast<uint32_t>(cancel->GetScreenX() + cancel->GetWidth() / 2),
          static_cast<uint32_t>(cancel->GetScreenY() + cancel->GetHeight() / 2));
    CHECK(ShownPage == page);
    CHECK(CaptureVolumes.Count == 0);
    CHECK(stick.files.empty());
}
