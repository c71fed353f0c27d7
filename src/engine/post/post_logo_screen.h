// The quiet-boot logo screen: the board's logo, the prompt beneath it, and the boot-logo table in native mode.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID BoardLogoFile = "7BB28B99-61BB-11D5-9A5D-0090273FC14D"_guid;
constexpr EFI_GUID BoardItemControlVendor = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr size_t BoardItemControlSize = 35;
constexpr size_t BoardItemShowsPrompt = 7; // a byte of "SIBoardItemControl"

// The engine's own handler of the hook that draws the POST screen in quiet boot.
void DrawPostLogoScreen();
