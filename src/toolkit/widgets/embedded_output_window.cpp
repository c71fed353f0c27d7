#include "toolkit/widgets/embedded_output_window.h"

#include "toolkit/desktop.h"
#include "toolkit/widgets/theme.h"

namespace {

constexpr EFI_GUID OutputWindowGuid = "96FD60F3-0BC8-4A11-84F1-2EB1CB5BA5A3"_guid;
constexpr uint32_t ImageBackground = Theme::Panel;
constexpr int32_t Border = 2;

void SetIfChanged(CWidget* widget, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (widget->GetX() != x)
        widget->SetX(x);
    if (widget->GetY() != y)
        widget->SetY(y);
    if (widget->GetWidth() != width)
        widget->SetWidth(width);
    if (widget->GetHeight() != height)
        widget->SetHeight(height);
}

} // namespace

CEmbeddedOutputWindow::CEmbeddedOutputWindow(CWidget* parent, COutputWindowClient* windowClient)
    : CSetupItemWidget{parent}, client{windowClient}
{
    image = new CWidget(GetContent());
    if (image) {
        image->SetBackgroundColor(ImageBackground);
        image->SetEnabled(true);
        image->SetAcceptsPointer(true);
    }
    if (CWidget* frame = GetWidget()) {
        frame->SetBackgroundColor(FrameColour);
        frame->SetEnabled(true);
        frame->SetAcceptsPointer(true);
    }
    SetDragMove(false);
}

void CEmbeddedOutputWindow::PlaceImage()
{
    CWidget* content = GetContent();
    if (!image || !content)
        return;
    SetIfChanged(image, content->GetX() + Border, content->GetY() + titleHeight, content->GetWidth() - 2 * Border,
                 content->GetHeight() - titleHeight - Border);
}

void CEmbeddedOutputWindow::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    PlaceImage();
}

void CEmbeddedOutputWindow::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    PlaceImage();
}

void CEmbeddedOutputWindow::SyncWithClient(bool copyPixels)
{
    CWidget* frame = GetWidget();
    if (!frame || !client || !image)
        return;
    const COutputWindowClient::Place place = client->GetPlace();
    if (place.height != 0)
        titleHeight = static_cast<int32_t>(place.height / 5);
    const int32_t ix = GetContentInsetX();
    const int32_t iy = GetContentInsetY();
    SetIfChanged(frame, place.left - ix - Border, place.top - iy - titleHeight,
                 static_cast<int32_t>(place.width) + 2 * ix + 2 * Border,
                 static_cast<int32_t>(place.height) + titleHeight + 2 * iy + Border);
    PlaceImage();
    const size_t size = size_t{place.width} * place.height * 4;
    void* pixels = copyPixels && size != 0 ? AllocZeroedPool(size) : nullptr;
    if (pixels)
        client->CopyPixels(pixels, size);
    image->SetImageVisible(true);
    image->SetImageData(pixels, pixels ? size : 0, OutputWindowGuid);
    FreePoolBuffer(pixels);
}

void CEmbeddedOutputWindow::OnPointerEnter(const PointerEvent& event)
{
    overFrame = event.target == GetWidget();
}

void CEmbeddedOutputWindow::OnPointerLeave(const PointerEvent& event)
{
    overFrame = event.target != GetWidget();
}

void CEmbeddedOutputWindow::OnPress(const PointerEvent& event)
{
    SetDragMove(overFrame || event.target == GetWidget());
    CFramedPanel::OnPress(event);
    pressed = true;
}

void CEmbeddedOutputWindow::OnRelease(const PointerEvent& event)
{
    CFramedPanel::OnRelease(event);
    pressed = false;
    CWidget* frame = GetWidget();
    const CDesktop* desktop = CDesktop::GetInstance();
    if (!frame)
        return;
    // The window never stays off the screen.
    int32_t x = frame->GetScreenX();
    int32_t y = frame->GetScreenY();
    const auto screenWidth = static_cast<int32_t>(desktop->screenWidth);
    const auto screenHeight = static_cast<int32_t>(desktop->screenHeight);
    if (screenWidth > 0 && screenHeight > 0) {
        x = x < 0 ? 0 : std::min(x, screenWidth - frame->GetWidth());
        y = y < 0 ? 0 : std::min(y, screenHeight - frame->GetHeight());
    }
    const int32_t parentX = frame->GetParent() ? frame->GetParent()->GetScreenX() : 0;
    const int32_t parentY = frame->GetParent() ? frame->GetParent()->GetScreenY() : 0;
    frame->SetX(x - parentX);
    frame->SetY(y - parentY);
    if (client && GetContent())
        client->SetPlace(GetContent()->GetScreenX() + Border, GetContent()->GetScreenY() + titleHeight);
    overFrame = false;
    SetDragMove(false);
}
