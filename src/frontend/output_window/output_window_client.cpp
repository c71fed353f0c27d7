#include "frontend/output_window/output_window_client.h"

#include "common/pool.h"
#include "common/services.h"
#include "frontend/confirm_actions.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/page_tree.h"
#include "toolkit/desktop.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/screen_buffer.h"
#include "toolkit/text_bubble.h"
#include "toolkit/widgets/edit_services.h"
#include "toolkit/widgets/embedded_output_window.h"

#include <algorithm>
#include <cstring>

OUTPUT_WINDOW_CLIENT_PROTOCOL* OutputWindowClient = nullptr;
bool OutputWindowToggledOn = false;
bool OutputWindowEditOwned = false;

namespace {

constexpr uint32_t PictureWidget = 1005;
// The program's pointer is the platform's up to and with the member at +0x90; what lies behind stays the setup's.
constexpr size_t CopiedPointerBytes = offsetof(POINTER_SERVICE_PROTOCOL, IsBusy);

EFI_GRAPHICS_OUTPUT_PROTOCOL programOutput{};
POINTER_SERVICE_PROTOCOL programPointer{};
CEmbeddedOutputWindow* window = nullptr;
CWidget* windowFrame = nullptr;

struct ClientPlace {
    uint32_t left = 0, top = 0, width = 0, height = 0;
};

ClientPlace PlaceOfClient()
{
    ClientPlace place;
    if (!OutputWindowClient)
        return place;
    if (OutputWindowClient->GetPosition)
        OutputWindowClient->GetPosition(OutputWindowClient, 0, &place.top, &place.left);
    if (OutputWindowClient->GetSize)
        OutputWindowClient->GetSize(OutputWindowClient, &place.width, &place.height);
    return place;
}

bool ClientShown()
{
    return OutputWindowClient && OutputWindowClient->Shown != 0;
}

bool WindowDragged()
{
    return window && window->IsPressed() && window->GetDragMove();
}

// Strictly inside: a point on the window's edge is the setup's.
bool InsideClient(int64_t x, int64_t y)
{
    const ClientPlace place = PlaceOfClient();
    return int64_t{place.left} < x && x < int64_t{place.left} + place.width && int64_t{place.top} < y &&
           y < int64_t{place.top} + place.height;
}

// What the window asks of the client. While a drawing is merged, its pixels stand in for the client's copy.
class ClientAdapter final : public COutputWindowClient {
public:
    Place GetPlace() override
    {
        const ClientPlace place = PlaceOfClient();
        return {static_cast<int32_t>(place.left), static_cast<int32_t>(place.top), place.width, place.height};
    }
    void SetPlace(int32_t left, int32_t top) override
    {
        if (OutputWindowClient && OutputWindowClient->SetPosition)
            OutputWindowClient->SetPosition(OutputWindowClient, 0, static_cast<uint32_t>(top),
                                            static_cast<uint32_t>(left));
    }
    void CopyPixels(void* buffer, size_t size) override
    {
        if (pending) {
            std::memcpy(buffer, pending, std::min(size, pendingSize));
            return;
        }
        if (!OutputWindowClient || !OutputWindowClient->CopyPixels)
            return;
        auto* pixels = static_cast<uint32_t*>(buffer);
        OutputWindowClient->CopyPixels(OutputWindowClient, &pixels);
    }

    const void* pending = nullptr;
    size_t pendingSize = 0;
};

ClientAdapter adapter;

// The window takes these pixels as its picture, without asking the client.
void SyncWithPixels(const void* pixels, size_t size)
{
    adapter.pending = pixels;
    adapter.pendingSize = size;
    window->SyncWithClient(true);
    adapter.pending = nullptr;
    adapter.pendingSize = 0;
}

CWidget* ImageView()
{
    return window ? window->GetContentWidget() : nullptr;
}

EFI_GRAPHICS_OUTPUT_PROTOCOL* RealOutput()
{
    CScreenBuffer* screen = CScreenBuffer::GetInstance();
    return screen ? screen->graphicsOutput : nullptr;
}

EFI_STATUS QueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL*, uint32_t mode, size_t* infoSize,
                     EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info)
{
    EFI_GRAPHICS_OUTPUT_PROTOCOL* real = RealOutput();
    return real ? real->QueryMode(real, mode, infoSize, info) : EFI_NOT_FOUND;
}

EFI_STATUS SetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL*, uint32_t mode)
{
    EFI_GRAPHICS_OUTPUT_PROTOCOL* real = RealOutput();
    return real ? real->SetMode(real, mode) : EFI_NOT_FOUND;
}

// Rows are always width pixels long: the client draws with no other delta.
EFI_STATUS Blt(EFI_GRAPHICS_OUTPUT_PROTOCOL*, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
               EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX, size_t sourceY, size_t destinationX,
               size_t destinationY, size_t width, size_t height, size_t)
{
    if (!windowFrame || !ImageView())
        return EFI_NOT_FOUND;
    auto* pixels = reinterpret_cast<uint32_t*>(buffer);
    switch (operation) {
    case EfiBltVideoToBltBuffer:
        if (!pixels)
            return EFI_INVALID_PARAMETER;
        CopyFromOutputWindow(pixels, sourceX, sourceY, width, height);
        break;
    case EfiBltBufferToVideo:
        if (!pixels) {
            windowFrame->SetVisible(false);
            break;
        }
        if (!windowFrame->GetVisible())
            windowFrame->SetVisible(true);
        DrawIntoOutputWindow(pixels, destinationX, destinationY, width, height);
        break;
    default:
        break;
    }
    return EFI_SUCCESS;
}

EFI_STATUS GetClientPointerState(POINTER_SERVICE_PROTOCOL*, uint32_t* x, uint32_t* y, uint32_t* z)
{
    if (!OutputWindowClient)
        return EFI_SUCCESS;
    if (!ClientShown())
        return EFI_UNSUPPORTED;
    uint32_t realX = 0, realY = 0, realZ = 0;
    if (PointerService && PointerService->GetPosition)
        PointerService->GetPosition(PointerService, &realX, &realY, &realZ);
    const bool inside = InsideClient(realX, realY) && !WindowDragged();
    if (x)
        *x = inside ? realX : 0;
    if (y)
        *y = inside ? realY : 0;
    if (z)
        *z = inside ? realZ : 0;
    return inside ? EFI_SUCCESS : EFI_NOT_READY;
}

EFI_STATUS GetClientPointerArea(POINTER_SERVICE_PROTOCOL*, uint32_t* value)
{
    if (!OutputWindowClient)
        return EFI_SUCCESS;
    if (!ClientShown())
        return EFI_UNSUPPORTED;
    uint32_t realX = 0, realY = 0, realZ = 0;
    if (PointerService && PointerService->GetPosition)
        PointerService->GetPosition(PointerService, &realX, &realY, &realZ);
    if (InsideClient(realX, realY) && !WindowDragged() && PointerService && PointerService->GetButtonCode)
        return PointerService->GetButtonCode(PointerService, value);
    if (value)
        *value = 0;
    return EFI_NOT_READY;
}

void FillProgramInterfaces()
{
    programOutput = {};
    programOutput.QueryMode = QueryMode;
    programOutput.SetMode = SetMode;
    programOutput.Blt = Blt;
    EFI_GRAPHICS_OUTPUT_PROTOCOL* real = RealOutput();
    programOutput.Mode = real ? real->Mode : nullptr;
    programPointer = {};
    if (PointerService)
        std::memcpy(static_cast<void*>(&programPointer), PointerService, CopiedPointerBytes);
    programPointer.GetPosition = GetClientPointerState;
    programPointer.GetButtonCode = GetClientPointerArea;
}

void WithdrawFromClient()
{
    if (!OutputWindowClient)
        return;
    if (OutputWindowClient->Hide)
        OutputWindowClient->Hide(OutputWindowClient);
    if (OutputWindowClient->Close)
        OutputWindowClient->Close(OutputWindowClient);
    if (OutputWindowClient->SetGraphicsOutput)
        OutputWindowClient->SetGraphicsOutput(OutputWindowClient, nullptr, 0);
    OutputWindowClient = nullptr;
}

// Behind the page, and drawn over: nothing else repaints the place where it stood.
void SendWindowBack()
{
    if (!windowFrame)
        return;
    windowFrame->SendToBack();
    windowFrame->InvalidateRect();
}

} // namespace

CEmbeddedOutputWindow* OutputWindow()
{
    return window;
}

EFI_GRAPHICS_OUTPUT_PROTOCOL* ProgramGraphicsOutput()
{
    return &programOutput;
}

POINTER_SERVICE_PROTOCOL* ProgramPointer()
{
    return &programPointer;
}

EFI_STATUS StartOutputWindowClient()
{
    if (!OutputWindowClient) {
        void* found = nullptr;
        const EFI_STATUS status = BootServices->LocateProtocol(&OUTPUT_WINDOW_CLIENT_PROTOCOL::Guid, nullptr, &found);
        if (EFI_ERROR(status))
            return status;
        if (!found)
            return EFI_NOT_FOUND;
        OutputWindowClient = static_cast<OUTPUT_WINDOW_CLIENT_PROTOCOL*>(found);
        FillProgramInterfaces();
        if (OutputWindowClient->SetPointer)
            OutputWindowClient->SetPointer(OutputWindowClient, &programPointer);
        if (OutputWindowClient->SetGraphicsOutput)
            OutputWindowClient->SetGraphicsOutput(OutputWindowClient, &programOutput, 1);
        if (OutputWindowClient->Start)
            OutputWindowClient->Start(OutputWindowClient);
    }
    if (!window) {
        CDesktop* desktop = CDesktop::GetInstance();
        CWidget* layer = desktop ? desktop->GetWidget() : nullptr;
        auto* made = layer ? new CEmbeddedOutputWindow(layer, &adapter) : nullptr;
        if (made) {
            windowFrame = made->GetWidget();
            window = windowFrame ? made : nullptr;
            made->Release();
        }
        if (desktop && desktop->pointerCursor && desktop->pointerCursor->GetWidget())
            desktop->pointerCursor->GetWidget()->BringToFront();
    }
    if (window && windowFrame)
        return EFI_SUCCESS;
    window = nullptr;
    windowFrame = nullptr;
    WithdrawFromClient();
    return EFI_NOT_FOUND;
}

void ShowOutputWindow()
{
    if (!window || !windowFrame || !OutputWindowClient)
        return;
    if (OutputWindowClient->Show)
        OutputWindowClient->Show(OutputWindowClient);
    windowFrame->SetVisible(true);
    window->SyncWithClient(true);
}

EFI_STATUS ToggleOutputWindowClient()
{
    const EFI_STATUS status = StartOutputWindowClient();
    if (EFI_ERROR(status))
        return status;
    if (ClientShown()) {
        if (OutputWindowClient->Hide)
            OutputWindowClient->Hide(OutputWindowClient);
        SendWindowBack();
        OutputWindowToggledOn = false;
    } else {
        ShowOutputWindow();
        windowFrame->BringToFront();
        OutputWindowToggledOn = true;
    }
    return EFI_SUCCESS;
}

EFI_STATUS StopOutputWindowClient()
{
    if (OutputWindowEditOwned) {
        if (OutputWindowClient && OutputWindowClient->Hide)
            OutputWindowClient->Hide(OutputWindowClient);
        OutputWindowEditOwned = false;
        SendWindowBack();
    }
    if (OutputWindowClient && OutputWindowClient->SetInputMode)
        OutputWindowClient->SetInputMode(OutputWindowClient, 0);
    return EFI_SUCCESS;
}

bool RoutePointerToClient(int32_t x, int32_t y)
{
    if (!OutputWindowClient || !OutputWindowClient->SetPointer)
        return false;
    const bool routed = ClientShown() && InsideClient(x, y) && !WindowDragged();
    OutputWindowClient->SetPointer(OutputWindowClient, routed ? &programPointer : nullptr);
    return routed;
}

namespace {

// Toggled off while a dialog page covers the screen, and on again after it.
bool suspendedForDialog = false;

// A text edit's click: the client in the mode that suits the value. A window that the toggle opened stays the
// toggle's; otherwise the edit shows it and hides it again when its editing ends.
bool StartInputWindow(OnScreenInput mode)
{
    if (EFI_ERROR(StartOutputWindowClient()))
        return false;
    if (OutputWindowClient->SetInputMode)
        OutputWindowClient->SetInputMode(OutputWindowClient, static_cast<uint32_t>(mode));
    if (OutputWindowToggledOn) {
        windowFrame->BringToFront();
        return true;
    }
    if (!ClientShown()) {
        ShowOutputWindow();
        windowFrame->BringToFront();
        OutputWindowEditOwned = true;
    }
    return true;
}

void StopInputWindow()
{
    StopOutputWindowClient();
}

bool InputWindowPressed()
{
    return window && window->IsPressed();
}

// Whatever showed the window, it goes: the setup is being left.
void HideOutputWindow()
{
    if (ClientShown() && OutputWindowClient->Hide)
        OutputWindowClient->Hide(OutputWindowClient);
    if (windowFrame)
        windowFrame->SendToBack();
    OutputWindowToggledOn = false;
    OutputWindowEditOwned = false;
    suspendedForDialog = false;
}

} // namespace

void ConnectOutputWindowClient()
{
    EditServices.startInputWindow = StartInputWindow;
    EditServices.stopInputWindow = StopInputWindow;
    EditServices.inputWindowPressed = InputWindowPressed;
    ExitPages.hideOutputWindow = HideOutputWindow;
}

void FollowShownPage(bool dialog)
{
    if (dialog && OutputWindowToggledOn && !suspendedForDialog) {
        ToggleOutputWindowClient();
        suspendedForDialog = true;
    } else if (!dialog && suspendedForDialog) {
        suspendedForDialog = false;
        ToggleOutputWindowClient();
    } else if (!dialog && OutputWindowToggledOn && windowFrame) {
        windowFrame->BringToFront();
    }
}

void ReleaseOutputWindowClient()
{
    suspendedForDialog = false;
    WithdrawFromClient();
    // The next run of the setup builds its screen anew; a window kept from this one would never be seen again.
    if (windowFrame)
        windowFrame->SetVisible(false);
    window = nullptr;
    windowFrame = nullptr;
    OutputWindowToggledOn = false;
    OutputWindowEditOwned = false;
}

void DrawIntoOutputWindow(const uint32_t* buffer, size_t x, size_t y, size_t width, size_t height)
{
    if (!window || !buffer)
        return;
    const ClientPlace place = PlaceOfClient();
    const size_t fullSize = size_t{place.width} * place.height * 4;
    if (fullSize == 0)
        return;
    if (width == place.width && height == place.height) {
        SyncWithPixels(buffer, fullSize);
        return;
    }
    CWidget* view = ImageView();
    const gfx::Bitmap* shown = view ? view->GetImage() : nullptr;
    auto* copy = static_cast<uint32_t*>(AllocZeroedPool(fullSize));
    if (!copy)
        return;
    if (shown && shown->HasPixels() && shown->Width() == static_cast<int32_t>(place.width) &&
        shown->Height() == static_cast<int32_t>(place.height)) {
        for (uint32_t row = 0; row < place.height; ++row)
            std::memcpy(copy + size_t{row} * place.width, shown->Row(static_cast<int32_t>(row)),
                        size_t{place.width} * 4);
    } else {
        // The window had no picture of the client's size: the page under it is drawn again once.
        for (PAGE_NODE* node = ShownPage; node; node = node->child) {
            if (node->widgetType == PictureWidget) {
                node->Raise(1);
                SyncPageWidgets(ShownPage);
                break;
            }
        }
    }
    // Only what falls inside the window is taken.
    const int64_t left = int64_t(x) - place.left;
    const int64_t top = int64_t(y) - place.top;
    const int64_t firstColumn = std::max<int64_t>(0, -left);
    const int64_t lastColumn = std::min<int64_t>(int64_t(width), int64_t{place.width} - left);
    for (int64_t i = std::max<int64_t>(0, -top); i < int64_t(height) && top + i < int64_t{place.height}; ++i) {
        if (firstColumn >= lastColumn)
            break;
        std::memcpy(copy + size_t(top + i) * place.width + size_t(left + firstColumn),
                    buffer + size_t(i) * width + size_t(firstColumn), size_t(lastColumn - firstColumn) * 4);
    }
    SyncWithPixels(copy, fullSize);
    FreePoolBuffer(copy);
}

void CopyFromOutputWindow(uint32_t* buffer, size_t x, size_t y, size_t width, size_t height)
{
    CWidget* view = ImageView();
    const gfx::Bitmap* shown = view ? view->GetImage() : nullptr;
    if (!buffer || !shown || !shown->HasPixels())
        return;
    const ClientPlace place = PlaceOfClient();
    // The bitmap's own size bounds the copy, whatever the client says of its window.
    const int64_t left = int64_t(x) - place.left;
    const int64_t top = int64_t(y) - place.top;
    const int64_t firstColumn = std::max<int64_t>(0, -left);
    const int64_t lastColumn = std::min<int64_t>(int64_t(width), int64_t{shown->Width()} - left);
    if (firstColumn >= lastColumn)
        return;
    for (int64_t i = std::max<int64_t>(0, -top); i < int64_t(height) && top + i < shown->Height(); ++i)
        std::memcpy(buffer + size_t(i) * width + size_t(firstColumn),
                    shown->Row(static_cast<int32_t>(top + i)) + left + firstColumn,
                    size_t(lastColumn - firstColumn) * 4);
}
