// The platform's pointer service, as the board makes it from a USB tablet: a position within the set area and the
// buttons, which a test moves and presses.
#pragma once

#include "protocols/pointer_service.h"

namespace sim {

void InstallPointerService();
POINTER_SERVICE_PROTOCOL& PointerService();

void MovePointer(uint32_t x, uint32_t y);
// A set of the POINTER_BUTTON_ bits; the wheel bits last until the next read.
void SetPointerButtons(uint32_t buttons);
void TurnWheel(int steps);
size_t PointerRoundCalls();

} // namespace sim
