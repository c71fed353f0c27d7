#include "board/drivers/pointer_service.h"

#include "common/byte_reader.h"
#include "common/debug.h"
#include "common/services.h"
#include "uefi/usb_io.h"

#include <algorithm>

namespace board {
namespace {

constexpr uint8_t HidClass = 3;
constexpr uint8_t InterruptTransfer = 3;
constexpr size_t TabletReportLength = 6;

// Where the tablet was when its buttons changed.
struct ButtonChange {
    uint32_t x, y, buttons;
};

struct Tablet {
    uint32_t x = TabletRange / 2;
    uint32_t y = TabletRange / 2;
    uint32_t buttons = 0;
    // The button changes not read yet, oldest first: a click that begins and ends between two reads is still a
    // press and a release, each where it happened.
    ButtonChange changes[8] = {};
    size_t changeCount = 0;
    int32_t wheel = 0;
    uint32_t areaX = 0;
    uint32_t areaY = 0;
    uint32_t areaWidth = 1024;
    uint32_t areaHeight = 768;
    bool stopped = false;
    EFI_EVENT arrival = nullptr;
    void* registration = nullptr;
    size_t devices = 0;
};

Tablet State;

uint32_t Scale(uint32_t position, uint32_t origin, uint32_t length)
{
    return origin + uint32_t(uint64_t(std::min(position, TabletRange)) * length / (uint64_t(TabletRange) + 1));
}

EFI_STATUS OnReport(void* data, size_t length, void*, uint32_t status)
{
    if (status == 0 && data)
        TakeTabletReport({static_cast<const uint8_t*>(data), length});
    return EFI_SUCCESS;
}

// A HID interface with an interrupt-in endpoint whose reports are as long as a tablet's.
void Attach(EFI_HANDLE handle)
{
    auto* usb = HandleProtocol<EFI_USB_IO_PROTOCOL>(handle);
    EFI_USB_INTERFACE_DESCRIPTOR interface {
    };
    if (!usb || EFI_ERROR(usb->UsbGetInterfaceDescriptor(usb, &interface)) || interface.InterfaceClass != HidClass ||
        interface.InterfaceProtocol != 0)
        return;
    for (uint8_t i = 0; i < interface.NumEndpoints; ++i) {
        EFI_USB_ENDPOINT_DESCRIPTOR endpoint{};
        if (EFI_ERROR(usb->UsbGetEndpointDescriptor(usb, i, &endpoint)) || !(endpoint.EndpointAddress & 0x80) ||
            (endpoint.Attributes & 3) != InterruptTransfer || endpoint.MaxPacketSize < TabletReportLength)
            continue;
        const size_t interval = std::max<uint8_t>(endpoint.Interval, 1);
        if (!EFI_ERROR(usb->UsbAsyncInterruptTransfer(usb, endpoint.EndpointAddress, true, interval,
                                                      std::min<size_t>(endpoint.MaxPacketSize, 8), OnReport,
                                                      nullptr))) {
            ++State.devices;
            PrintDebugMessage("Board: pointer service reads a USB tablet\n");
        }
        return;
    }
}

void OnUsbArrival(EFI_EVENT, void*)
{
    for (;;) {
        EFI_HANDLE handle = nullptr;
        size_t size = sizeof(handle);
        if (EFI_ERROR(BootServices->LocateHandle(ByRegisterNotify, nullptr, State.registration, &size, &handle)))
            return;
        Attach(handle);
    }
}

using Self = POINTER_SERVICE_PROTOCOL*;

POINTER_SERVICE_PROTOCOL Service{
    .Revision = 1,
    .Refresh = [](Self) { return EFI_SUCCESS; },
    .SetArea =
        [](Self, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height) {
            if (width == 0 || height == 0)
                return EFI_INVALID_PARAMETER;
            State.areaX = x0, State.areaY = y0, State.areaWidth = width, State.areaHeight = height;
            return EFI_SUCCESS;
        },
    .Show = [](Self) { return State.stopped = false, EFI_SUCCESS; },
    .Hide = [](Self) { return EFI_SUCCESS; },
    .Reserved40 = nullptr,
    .GetPosition =
        [](Self, uint32_t* x, uint32_t* y, uint32_t* z) {
            if (!x || !y)
                return EFI_INVALID_PARAMETER;
            const bool queued = State.changeCount != 0;
            *x = Scale(queued ? State.changes[0].x : State.x, State.areaX, State.areaWidth);
            *y = Scale(queued ? State.changes[0].y : State.y, State.areaY, State.areaHeight);
            if (z)
                *z = 0;
            return EFI_SUCCESS;
        },
    .Reserved56 = nullptr,
    .SetMode = [](Self, uint32_t) { return EFI_SUCCESS; },
    .GetButtonCode =
        [](Self, uint32_t* code) {
            if (!code)
                return EFI_INVALID_PARAMETER;
            uint32_t buttons = State.buttons;
            if (State.changeCount != 0) {
                buttons = State.changes[0].buttons;
                std::copy(State.changes + 1, State.changes + State.changeCount, State.changes);
                --State.changeCount;
            }
            *code = buttons | (State.wheel > 0 ? POINTER_WHEEL_UP : 0) | (State.wheel < 0 ? POINTER_WHEEL_DOWN : 0);
            State.wheel = 0;
            return EFI_SUCCESS;
        },
    .Reserved80 = nullptr,
    .Reserved88 = nullptr,
    .Stop = [](Self) { return State.stopped = true, EFI_SUCCESS; },
    .Reserved104 = nullptr,
    .Reserved112 = nullptr,
    .Reserved120 = nullptr,
    .SetOption = [](Self, uint32_t) { return EFI_SUCCESS; },
    .Reserved136 = nullptr,
    .Reserved144 = nullptr,
    .IsBusy = [](Self) { return false; },
    .PollRound = [](void*) { return EFI_SUCCESS; },
};

} // namespace

void TakeTabletReport(ByteSpan report)
{
    ByteReader reader{report};
    const uint8_t buttons = reader.Read<uint8_t>();
    const uint16_t x = reader.Read<uint16_t>();
    const uint16_t y = reader.Read<uint16_t>();
    if (!reader.Ok())
        return;
    const auto wheel = static_cast<int8_t>(reader.Remaining() ? reader.Read<uint8_t>() : 0);
    const uint32_t pressed = buttons & (POINTER_BUTTON_PRIMARY | POINTER_BUTTON_SECONDARY | POINTER_BUTTON_THIRD);
    const uint32_t last = State.changeCount ? State.changes[State.changeCount - 1].buttons : State.buttons;
    State.x = std::min<uint32_t>(x, TabletRange);
    State.y = std::min<uint32_t>(y, TabletRange);
    State.buttons = pressed;
    // A full queue keeps its oldest changes; the newest state is still there to be read once it has drained.
    if (pressed != last && State.changeCount < std::size(State.changes))
        State.changes[State.changeCount++] = {State.x, State.y, pressed};
    State.wheel += wheel;
}

EFI_STATUS InstallPointerService()
{
    // Tablets come when the boot manager connects the USB controllers.
    if (!EFI_ERROR(BootServices->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnUsbArrival, nullptr, &State.arrival)))
        BootServices->RegisterProtocolNotify(&EFI_USB_IO_PROTOCOL::Guid, State.arrival, &State.registration);
    for (EFI_HANDLE handle : LocateHandles(EFI_USB_IO_PROTOCOL::Guid))
        Attach(handle);
    return InstallProtocolOnNewHandle(Service.Guid, &Service);
}

POINTER_SERVICE_PROTOCOL& PointerService()
{
    return Service;
}

} // namespace board
