// What each frame of a text-mode page holds: the page's questions in the main frame, the tab bar in the menu line,
// and a memo of text in the title, help, key-help and status lines.
#pragma once

#include "engine/forms/controls/frame_layout.h"
#include "engine/setup_records.h"

// Texts of the program's own package list that the frames show.
constexpr EFI_STRING_ID KeyHelpText = 151;
constexpr EFI_STRING_ID EmptyHelpText = 75;

EFI_STATUS LoadFrameContent(FRAME_OBJECT& frame, const SETUP_PAGE_RECORD& page);

// A memo over a SUBTITLE op shows the string; other controls keep their text.
void SetMemoText(CONTROL_OBJECT& control, EFI_STRING_ID id);
