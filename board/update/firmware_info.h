// What the board tells of the firmware it started from: its facts for the update drivers, and its version line for
// the setup.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"

namespace board {

EFI_STATUS PublishFirmwareFacts(ByteSpan volume);

// The volume to start from: the one last flashed when it is sound and describes itself, else the built-in one.
ByteSpan ChooseStartVolume(ByteSpan builtIn);

} // namespace board
