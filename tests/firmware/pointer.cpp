/*
 * Keeps a single pointer state shared by two sides. A test changes the position and buttons
 * through the free functions, and the code under test reads them through the table of protocol
 * calls. What that code sets, such as the area, lands in the same state, and the area in turn
 * bounds where MovePointer can go.
 */
#include "tests/firmware/pointer.h"

#include "common/services.h"
#include "tests/firmware/firmware.h"

#include <algorithm>

namespace sim {
namespace {

// The area starts at 1024 x 768, so MovePointer works before any SetArea.
struct Pointer {
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t buttons = 0;
    uint32_t areaX = 0;
    uint32_t areaY = 0;
    uint32_t areaWidth = 1024;
    uint32_t areaHeight = 768;
    uint32_t mode = 0;
    uint32_t option = 0;
    bool shown = true;
    size_t rounds = 0;
};

Pointer& State()
{
    return Lasting<Pointer>();
}

using Self = POINTER_SERVICE_PROTOCOL*;

POINTER_SERVICE_PROTOCOL Service{
    .Revision = 1,
    .Refresh = [](Self) { return EFI_SUCCESS; },
    .SetArea =
        [](Self, uint32_t x0, uint32_t y0, uint32_t width, uint32_t height) {
            // The position is not clamped here; one outside the new area stays until the next
            // MovePointer.
            State().areaX = x0, State().areaY = y0, State().areaWidth = width, State().areaHeight = height;
            return EFI_SUCCESS;
        },
    .Show = [](Self) { return State().shown = true, EFI_SUCCESS; },
    .Hide = [](Self) { return State().shown = false, EFI_SUCCESS; },
    .GetPosition =
        [](Self, uint32_t* x, uint32_t* y, uint32_t* z) {
            if (!x || !y)
                return EFI_INVALID_PARAMETER;
            *x = State().x, *y = State().y;
            if (z)
                *z = 0;
            return EFI_SUCCESS;
        },
    .SetMode = [](Self, uint32_t mode) { return State().mode = mode, EFI_SUCCESS; },
    .GetButtonCode =
        [](Self, uint32_t* code) {
            if (!code)
                return EFI_INVALID_PARAMETER;
            *code = State().buttons;
            // Reading uses up a wheel turn, while held buttons stay set for the next read.
            State().buttons &= ~(POINTER_WHEEL_UP | POINTER_WHEEL_DOWN);
            return EFI_SUCCESS;
        },
    .Stop = [](Self) { return EFI_SUCCESS; },
    .SetOption = [](Self, uint32_t option) { return State().option = option, EFI_SUCCESS; },
    .IsBusy = [](Self) { return false; },
    .PollRound = [](void*) { return ++State().rounds, EFI_SUCCESS; },
};

} // namespace

void InstallPointerService()
{
    InstallProtocolOnNewHandle(Service.Guid, &Service);
}

POINTER_SERVICE_PROTOCOL& PointerService()
{
    return Service;
}

void MovePointer(uint32_t x, uint32_t y)
{
    Pointer& p = State();
    // The far edge is exclusive: with areaX 100 and areaWidth 200, an x of 500 becomes 299. The
    // width must be at least 1, as std::clamp needs ordered bounds.
    p.x = std::clamp(x, p.areaX, p.areaX + p.areaWidth - 1);
    p.y = std::clamp(y, p.areaY, p.areaY + p.areaHeight - 1);
}

void SetPointerButtons(uint32_t buttons)
{
    // Replaces the whole set, including a wheel bit not yet read.
    State().buttons = buttons;
}

void TurnWheel(int steps)
{
    // Only the direction counts: three steps set the same single bit as one. Held buttons are
    // kept.
    State().buttons |= steps < 0 ? POINTER_WHEEL_UP : steps > 0 ? POINTER_WHEEL_DOWN : 0;
}

size_t PointerRoundCalls()
{
    return State().rounds;
}

} // namespace sim
