/*
 * Lays a window frame round a client's picture and checks that the two stay in step. The client
 * reports its place and supplies pixels; the window computes its frame from that place and, after
 * a drag by the title strip, writes the new place back through SetPlace.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/embedded_output_window.h"

namespace {

// Stands for the owner of the picture. Only its left and top can change through the window; its
// size stays 400 by 200.
struct TestClient final : COutputWindowClient {
    Place place{100, 300, 400, 200};
    int copies = 0;
    Place GetPlace() override { return place; }
    void SetPlace(int32_t left, int32_t top) override
    {
        place.left = left;
        place.top = top;
    }
    void CopyPixels(void* buffer, size_t size) override
    {
        ++copies;
        // The size is in bytes, and each pixel takes four of them.
        std::fill_n(static_cast<uint32_t*>(buffer), size / 4, 0xFF112233);
    }
};

} // namespace

TEST_CASE("the output window lies exactly round its client and comes back on the screen when dropped off it")
{
    MakeItemScene();
    TestClient client;
    auto* window = new CEmbeddedOutputWindow(PageLayer(), &client);
    window->Release();
    window->SyncWithClient(true);
    CWidget* frame = window->GetWidget();
    CHECK(window->GetTitleHeight() == 40);
    // The frame adds 2 pixels left, right and below, and the 40 of the title above: 100 - 2 = 98,
    // 300 - 40 = 260, 400 + 4 = 404 and 200 + 40 + 2 = 242.
    CHECK(frame->GetX() == 98);
    CHECK(frame->GetY() == 260);
    CHECK(frame->GetWidth() == 404);
    CHECK(frame->GetHeight() == 242);
    const CWidget* image = window->GetContentWidget();
    CHECK(image->GetScreenX() == 100);
    CHECK(image->GetScreenY() == 300);
    CHECK(image->GetWidth() == 400);
    CHECK(image->GetHeight() == 200);
    CHECK(client.copies == 1);

    // A press on the client's picture does not move the window.
    PointTo(300, 400);
    sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
    RunRounds(2);
    PointTo(350, 400);
    sim::SetPointerButtons(0);
    RunRounds(2);
    CHECK(frame->GetX() == 98);

    // Dragged by its title strip past the right edge, it comes back.
    PointTo(300, 270);
    sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
    RunRounds(2);
    PointTo(700, 270);
    // The pointer has moved 700 to the right, which would put the frame at 798 and its right edge
    // at 1202. It comes back to 1024 - 404 = 620, and the client to 622.
    PointTo(1000, 270);
    sim::SetPointerButtons(0);
    RunRounds(2);
    CHECK(frame->GetX() + frame->GetWidth() == 1024);
    CHECK(client.place.left == 1024 - 404 + 2);
    CHECK(client.place.top == frame->GetY() + 40);
}
