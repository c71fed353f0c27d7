#include "common/services.h"
#include "frontend/confirm_actions.h"
#include "frontend/graphical_setup.h"
#include "frontend/output_window/output_window_client.h"
#include "tests/firmware/display.h"
#include "tests/firmware/pointer.h"
#include "tests/host/support/test.h"
#include "toolkit/desktop.h"
#include "toolkit/screen_buffer.h"
#include "toolkit/widgets/edit_services.h"
#include "toolkit/widgets/embedded_output_window.h"

#include <string>
#include <vector>

namespace {

// A client that keeps its own window of pixels, as a real one does, and notes each call.
struct FakeClient {
    OUTPUT_WINDOW_CLIENT_PROTOCOL protocol{};
    std::vector<std::string> calls;
    uint32_t left = 200, top = 100, width = 40, height = 20;
    uint32_t mode = 99;
    POINTER_SERVICE_PROTOCOL* pointer = nullptr;
    EFI_GRAPHICS_OUTPUT_PROTOCOL* output = nullptr;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(40 * 20, 0xFF000080);
};

FakeClient* Client;

FakeClient& Of(OUTPUT_WINDOW_CLIENT_PROTOCOL* self)
{
    return *reinterpret_cast<FakeClient*>(self);
}

void Install(FakeClient& client)
{
    Client = &client;
    auto& p = client.protocol;
    p.Start = [](auto self) { return Of(self).calls.push_back("start"), EFI_SUCCESS; };
    p.Show = [](auto self) {
        Of(self).protocol.Shown = 1;
        return Of(self).calls.push_back("show"), EFI_SUCCESS;
    };
    p.Hide = [](auto self) {
        Of(self).protocol.Shown = 0;
        return Of(self).calls.push_back("hide"), EFI_SUCCESS;
    };
    p.Close = [](auto self) { return Of(self).calls.push_back("close"), EFI_SUCCESS; };
    p.SetInputMode = [](auto self, uint32_t mode) { return Of(self).mode = mode, EFI_SUCCESS; };
    p.GetSize = [](auto self, uint32_t* w, uint32_t* h) {
        *w = Of(self).width, *h = Of(self).height;
        return EFI_SUCCESS;
    };
    p.SetPosition = [](auto self, uint32_t, uint32_t top, uint32_t left) {
        Of(self).top = top, Of(self).left = left;
        return EFI_SUCCESS;
    };
    p.GetPosition = [](auto self, uint32_t, uint32_t* top, uint32_t* left) {
        *top = Of(self).top, *left = Of(self).left;
        return EFI_SUCCESS;
    };
    p.SetPointer = [](auto self, POINTER_SERVICE_PROTOCOL* pointer) { return Of(self).pointer = pointer, EFI_SUCCESS; };
    p.SetGraphicsOutput = [](auto self, EFI_GRAPHICS_OUTPUT_PROTOCOL* output, uint8_t enable) {
        Of(self).output = output;
        Of(self).calls.push_back(enable ? "output" : "no output");
        return EFI_SUCCESS;
    };
    p.CopyPixels = [](auto self, uint32_t** buffer) {
        std::copy(Of(self).pixels.begin(), Of(self).pixels.end(), *buffer);
        return EFI_SUCCESS;
    };
    EFI_HANDLE handle = nullptr;
    REQUIRE(BootServices->InstallProtocolInterface(&handle, &OUTPUT_WINDOW_CLIENT_PROTOCOL::Guid, EFI_NATIVE_INTERFACE,
                                                   &client.protocol) == EFI_SUCCESS);
}

void MakeScreen()
{
    sim::InstallPointerService();
    PointerService = &sim::PointerService();
    const auto& info = *sim::GraphicsOutput().Mode->Info;
    CScreenBuffer* screen = CScreenBuffer::GetInstance();
    screen->graphicsOutput = &sim::GraphicsOutput();
    screen->screenWidth = info.HorizontalResolution;
    screen->screenHeight = info.VerticalResolution;
    REQUIRE(CDesktop::GetInstance()->Build(info.HorizontalResolution, info.VerticalResolution));
}

// What the client draws, through the output it was given.
EFI_STATUS Draw(std::vector<uint32_t>& pixels, EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t x, size_t y,
                size_t width, size_t height)
{
    auto* output = Client->output;
    REQUIRE(output);
    auto* buffer = reinterpret_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels.empty() ? nullptr : pixels.data());
    return operation == EfiBltVideoToBltBuffer ? output->Blt(output, buffer, operation, x, y, 0, 0, width, height, 0)
                                               : output->Blt(output, buffer, operation, 0, 0, x, y, width, height, 0);
}

std::vector<uint32_t> ReadBack(size_t x, size_t y, size_t width, size_t height)
{
    std::vector<uint32_t> pixels(width * height, 0xDEADBEEF);
    CHECK(Draw(pixels, EfiBltVideoToBltBuffer, x, y, width, height) == EFI_SUCCESS);
    return pixels;
}

} // namespace

TEST_CASE("the client gets both interfaces once, and a missing client is reported as such")
{
    MakeScreen();
    CHECK(StartOutputWindowClient() == EFI_NOT_FOUND);
    CHECK(OutputWindowClient == nullptr);

    FakeClient client;
    Install(client);
    REQUIRE(StartOutputWindowClient() == EFI_SUCCESS);
    REQUIRE(StartOutputWindowClient() == EFI_SUCCESS);
    CHECK(client.calls == std::vector<std::string>{"output", "start"});
    CHECK(client.pointer == ProgramPointer());
    CHECK(client.output == ProgramGraphicsOutput());
    CHECK(client.output->Mode == sim::GraphicsOutput().Mode);
    // The program's pointer is the platform's except for the two readers.
    CHECK(bool(ProgramPointer()->Refresh == sim::PointerService().Refresh));
    CHECK(bool(ProgramPointer()->SetOption == sim::PointerService().SetOption));
    CHECK(bool(ProgramPointer()->GetPosition != sim::PointerService().GetPosition));
    CHECK(bool(ProgramPointer()->IsBusy == nullptr));
    CHECK(OutputWindow() != nullptr);

    // The release withdraws everything, and the next run starts the client again in a window of its own.
    ReleaseOutputWindowClient();
    CHECK(client.calls == std::vector<std::string>{"output", "start", "hide", "close", "no output"});
    CHECK(OutputWindow() == nullptr);
    CHECK(client.output == nullptr);
    REQUIRE(StartOutputWindowClient() == EFI_SUCCESS);
    CHECK(client.calls.back() == "start");
    CHECK(OutputWindow() != nullptr);
}

TEST_CASE("toggling shows the window in front and hides it behind the page, stopping hides only an edit's window")
{
    MakeScreen();
    FakeClient client;
    Install(client);
    CWidget* layer = CDesktop::GetInstance()->GetWidget();
    CWidget* page = new CWidget(layer);
    REQUIRE(ToggleOutputWindowClient() == EFI_SUCCESS);
    CWidget* frame = OutputWindow()->GetWidget();
    CHECK(client.protocol.Shown == 1);
    CHECK(OutputWindowToggledOn);
    CHECK(frame->GetVisible());
    CHECK(layer->GetLastChild() == frame);
    // The window lies round the client, and its picture is the client's.
    CWidget* image = OutputWindow()->GetContentWidget();
    CHECK(image->GetScreenX() == 200);
    CHECK(image->GetScreenY() == 100);
    REQUIRE(image->GetImage());
    CHECK(image->GetImage()->Row(5)[7] == 0xFF000080);

    REQUIRE(ToggleOutputWindowClient() == EFI_SUCCESS);
    CHECK(client.protocol.Shown == 0);
    CHECK_FALSE(OutputWindowToggledOn);
    CHECK(layer->GetFirstChild() == frame);
    CHECK(layer->GetLastChild() == page);

    // Shown by the toggle, the window outlives an edit; only the input mode goes off.
    REQUIRE(ToggleOutputWindowClient() == EFI_SUCCESS);
    client.mode = 1;
    CHECK(StopOutputWindowClient() == EFI_SUCCESS);
    CHECK(client.protocol.Shown == 1);
    CHECK(client.mode == 0);
    OutputWindowEditOwned = true;
    client.mode = 3;
    CHECK(StopOutputWindowClient() == EFI_SUCCESS);
    CHECK(client.protocol.Shown == 0);
    CHECK(client.mode == 0);
    CHECK_FALSE(OutputWindowEditOwned);
    CHECK(layer->GetFirstChild() == frame);
    page->Release();
}

TEST_CASE("the client reads the pointer only strictly inside its shown window")
{
    MakeScreen();
    FakeClient client;
    Install(client);
    REQUIRE(StartOutputWindowClient() == EFI_SUCCESS);
    POINTER_SERVICE_PROTOCOL* pointer = ProgramPointer();
    uint32_t x = 7, y = 7, z = 7, buttons = 7;
    sim::MovePointer(210, 110);
    CHECK(pointer->GetPosition(pointer, &x, &y, &z) == EFI_UNSUPPORTED);
    CHECK_FALSE(RoutePointerToClient(210, 110));
    CHECK(client.pointer == nullptr);

    ShowOutputWindow();
    struct Case {
        uint32_t x, y;
        bool inside;
    };
    // The client's window spans 200..240 across and 100..120 down; its edges are the setup's.
    for (const Case c : {Case{210, 110, true}, Case{200, 110, false}, Case{201, 101, true}, Case{239, 119, true},
                         Case{240, 110, false}, Case{210, 120, false}, Case{210, 100, false}}) {
        CAPTURE(c.x);
        CAPTURE(c.y);
        sim::MovePointer(c.x, c.y);
        sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
        CHECK(RoutePointerToClient(int32_t(c.x), int32_t(c.y)) == c.inside);
        CHECK(client.pointer == (c.inside ? pointer : nullptr));
        x = y = z = buttons = 7;
        CHECK(pointer->GetPosition(pointer, &x, &y, &z) == (c.inside ? EFI_SUCCESS : EFI_NOT_READY));
        CHECK(x == (c.inside ? c.x : 0));
        CHECK(y == (c.inside ? c.y : 0));
        CHECK(pointer->GetButtonCode(pointer, &buttons) == (c.inside ? EFI_SUCCESS : EFI_NOT_READY));
        CHECK(buttons == (c.inside ? POINTER_BUTTON_PRIMARY : 0));
    }
}

TEST_CASE("what the client draws lands in its window, merged or whole, and reads back clipped to the window")
{
    MakeScreen();
    FakeClient client;
    Install(client);
    REQUIRE(ToggleOutputWindowClient() == EFI_SUCCESS);
    const gfx::Bitmap* (*picture)() = [] { return OutputWindow()->GetContentWidget()->GetImage(); };

    // A smaller rectangle goes into the picture that was there.
    std::vector<uint32_t> patch(4 * 3, 0xFFFF0000);
    CHECK(Draw(patch, EfiBltBufferToVideo, 210, 105, 4, 3) == EFI_SUCCESS);
    REQUIRE(picture());
    CHECK(picture()->Row(5)[10] == 0xFFFF0000);
    CHECK(picture()->Row(7)[13] == 0xFFFF0000);
    CHECK(picture()->Row(8)[10] == 0xFF000080);
    CHECK(picture()->Row(5)[14] == 0xFF000080);
    CHECK(ReadBack(210, 105, 4, 3) == patch);
    CHECK(ReadBack(209, 105, 2, 1) == std::vector<uint32_t>{0xFF000080, 0xFFFF0000});

    // The whole size replaces it.
    std::vector<uint32_t> whole(40 * 20, 0xFF00FF00);
    CHECK(Draw(whole, EfiBltBufferToVideo, 200, 100, 40, 20) == EFI_SUCCESS);
    CHECK(picture()->Row(5)[10] == 0xFF00FF00);
    CHECK(ReadBack(200, 100, 40, 20) == whole);

    // Rectangles that reach past the window take and give only what lies inside it.
    std::vector<uint32_t> wide(60 * 4, 0xFF0000FF);
    CHECK(Draw(wide, EfiBltBufferToVideo, 190, 118, 60, 4) == EFI_SUCCESS);
    CHECK(picture()->Row(19)[0] == 0xFF0000FF);
    CHECK(picture()->Row(18)[39] == 0xFF0000FF);
    CHECK(picture()->Row(17)[0] == 0xFF00FF00);
    const std::vector<uint32_t> corner = ReadBack(238, 118, 4, 4);
    CHECK(corner[0] == 0xFF0000FF);
    CHECK(corner[2] == 0xDEADBEEF);
    CHECK(corner[2 * 4] == 0xDEADBEEF);
    CHECK(ReadBack(0, 0, 3, 3) == std::vector<uint32_t>(9, 0xDEADBEEF));

    // A null buffer reads nothing and, drawn, hides the window; the next drawing shows it again.
    std::vector<uint32_t> none;
    CHECK(Draw(none, EfiBltVideoToBltBuffer, 200, 100, 1, 1) == EFI_INVALID_PARAMETER);
    CHECK(Draw(none, EfiBltBufferToVideo, 200, 100, 1, 1) == EFI_SUCCESS);
    CHECK_FALSE(OutputWindow()->GetWidget()->GetVisible());
    CHECK(Draw(patch, EfiBltBufferToVideo, 200, 100, 4, 3) == EFI_SUCCESS);
    CHECK(OutputWindow()->GetWidget()->GetVisible());

    // A client whose window changed size since the picture was made still stays inside the picture it reads.
    client.width = 80;
    client.height = 40;
    const std::vector<uint32_t> grown = ReadBack(200, 100, 80, 40);
    CHECK(grown[0] == 0xFFFF0000);
    CHECK(grown[79] == 0xDEADBEEF);
    CHECK(grown[39 * 80] == 0xDEADBEEF);
}

TEST_CASE("an edit's click shows the window in its mode and owns it, dialogs put a toggled window away for a while")
{
    MakeScreen();
    ConnectOutputWindowClient();
    REQUIRE(bool(EditServices.startInputWindow));
    // Without a client the edit goes on without on-screen input.
    CHECK_FALSE(EditServices.startInputWindow(OnScreenInput::Digits));

    FakeClient client;
    Install(client);
    REQUIRE(EditServices.startInputWindow(OnScreenInput::Digits));
    CHECK(client.protocol.Shown == 1);
    CHECK(client.mode == 1);
    CHECK(OutputWindowEditOwned);
    CHECK_FALSE(EditServices.inputWindowPressed());
    EditServices.stopInputWindow();
    CHECK(client.protocol.Shown == 0);
    CHECK(client.mode == 0);

    // A window that the toggle opened is not the edit's to hide.
    REQUIRE(ToggleOutputWindowClient() == EFI_SUCCESS);
    REQUIRE(EditServices.startInputWindow(OnScreenInput::Text));
    CHECK(client.mode == 3);
    CHECK_FALSE(OutputWindowEditOwned);
    EditServices.stopInputWindow();
    CHECK(client.protocol.Shown == 1);

    FollowShownPage(true);
    CHECK(client.protocol.Shown == 0);
    FollowShownPage(true);
    CHECK(client.protocol.Shown == 0);
    FollowShownPage(false);
    CHECK(client.protocol.Shown == 1);
    CHECK(OutputWindowToggledOn);

    // Leaving the setup hides it whoever showed it.
    REQUIRE(bool(ExitPages.hideOutputWindow));
    ExitPages.hideOutputWindow();
    CHECK(client.protocol.Shown == 0);
    CHECK_FALSE(OutputWindowToggledOn);
    FollowShownPage(false);
    CHECK(client.protocol.Shown == 0);
}
