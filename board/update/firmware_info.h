// What the board tells of the firmware it started from: its facts for the update drivers, and its version line for
// the setup.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"
#include "uefi/hii.h"

#include <span>

namespace board {

EFI_STATUS PublishFirmwareFacts(ByteSpan volume);

// The version and the date that the board's Main form shows, in every language of the form set, from the facts of
// the firmware that runs.
void ShowFirmwareFactsInForms(std::span<const EFI_HII_HANDLE> packageLists);

// The volume to start from: the one last flashed when it is sound, describes itself and its signature by this
// board's key holds; else the built-in one.
ByteSpan ChooseStartVolume(ByteSpan builtIn);

} // namespace board
