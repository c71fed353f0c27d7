// The platform's pointer service, fed by a USB tablet: absolute positions over the whole screen, three buttons and
// a wheel, read by the board itself since the stock firmware has no driver for the tablet.
#pragma once

#include "common/bytes.h"
#include "protocols/pointer_service.h"

namespace board {

// The tablet's positions run from 0 to this on each axis.
constexpr uint32_t TabletRange = 0x7FFF;

EFI_STATUS InstallPointerService();
POINTER_SERVICE_PROTOCOL& PointerService();

// One report of the tablet: buttons, x and y (16-bit each, little-endian), then a wheel step (signed).
void TakeTabletReport(ByteSpan report);

} // namespace board
