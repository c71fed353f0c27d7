/*
 * Sets up the toolkit's singletons for a test and drives them. MakeScene gives the screen buffer
 * its simulated output and size, builds the desktop on it, then hands the application a pointer
 * source. RunRounds works on those same singletons, so it comes after MakeScene, which itself uses
 * it for a first pass.
 */
#include "tests/host/toolkit/scene.h"

#include "tests/host/support/test.h"

#include "tests/firmware/pointer.h"
#include "toolkit/compositor.h"
#include "toolkit/desktop.h"
#include "toolkit/pointer_dispatcher.h"
#include "toolkit/screen_buffer.h"

EFI_STATUS CTestPointerSource::HandlePointerState(POINTER_STATE* state)
{
    uint32_t x = 0, y = 0, z = 0, buttons = 0;
    service->GetPosition(service, &x, &y, &z);
    service->GetButtonCode(service, &buttons);
    if (x == lastX && y == lastY && buttons == lastButtons)
        return EFI_NOT_READY;
    // The wheel bits are left out of the remembered state, so a wheel step with the pointer at
    // rest still differs from it and is reported, even when the step before was the same.
    lastX = x, lastY = y, lastButtons = buttons & ~(POINTER_WHEEL_UP | POINTER_WHEEL_DOWN);
    *state = {int32_t(x),
              int32_t(y),
              uint8_t(buttons & POINTER_BUTTON_PRIMARY ? 1 : 0),
              uint8_t(buttons & POINTER_BUTTON_SECONDARY ? 1 : 0),
              uint8_t(buttons & POINTER_BUTTON_THIRD ? 1 : 0),
              uint8_t(buttons & POINTER_WHEEL_UP ? 1 : 0),
              uint8_t(buttons & POINTER_WHEEL_DOWN ? 1 : 0)};
    return EFI_SUCCESS;
}

CWidget* MakeScene()
{
    sim::InstallPointerService();
    const auto& info = *sim::GraphicsOutput().Mode->Info;
    CScreenBuffer* screen = CScreenBuffer::GetInstance();
    screen->graphicsOutput = &sim::GraphicsOutput();
    screen->screenWidth = info.HorizontalResolution;
    screen->screenHeight = info.VerticalResolution;
    CDesktop* desktop = CDesktop::GetInstance();
    REQUIRE(desktop);
    REQUIRE(desktop->Build(info.HorizontalResolution, info.VerticalResolution));
    // Static, because the application keeps its address after this function has returned.
    static CTestPointerSource source;
    source.service = &sim::PointerService();
    CApplication::GetInstance()->pointerSource = &source;
    RunRounds(1);
    // Drops the transfers of the first pass, so a test sees only those it causes itself.
    sim::Blts().clear();
    return desktop->GetWidget();
}

CWidget* PageLayer()
{
    return CDesktop::GetInstance()->GetWidget();
}

void RunRounds(int count)
{
    for (int i = 0; i < count; ++i) {
        SinglePassModal = 1;
        CApplication::GetInstance()->RunModal();
        SinglePassModal = 0;
    }
}

Probe::Probe(CWidget* parent, int32_t x, int32_t y, int32_t width, int32_t height)
{
    widget = new CWidget(parent);
    widget->SetOwner(this);
    widget->SetX(x);
    widget->SetY(y);
    widget->SetWidth(width);
    widget->SetHeight(height);
    widget->SetAcceptsPointer(true);
    widget->SetEnabled(true);
    widget->SetFocusable(true);
    Release();
}
