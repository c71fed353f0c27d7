// A block of wrapped text: a subtitle, the text of a message box, or a frame's title, help or status line. In the
// help frame it scrolls when the text is taller than the frame.
#pragma once

#include "engine/forms/controls/ui_object.h"
#include "uefi/ifr.h"

struct MEMO_CONTROL : CONTROL_OBJECT {
    uint8_t alignment; // a TextAlignment
    uint16_t linesShown;
    uint16_t scrollOffset; // lines hidden above
    char16_t* blankLine;   // owned; width spaces
    uint8_t refreshCountdown;
};

struct MEMO_METHOD_TABLE : CONTROL_METHOD_TABLE {
    // 0 centred, 1 left, 2 right; EFI_INVALID_PARAMETER above.
    EFI_STATUS (*SetTextAlignment)(UI_OBJECT* memo, uint8_t alignment);
};

extern MEMO_METHOD_TABLE MemoControlMethods;

EFI_STATUS ConstructMemo(UI_OBJECT** object);

// A SUBTITLE op that names a text: what a memo shows when it is not a form's subtitle.
struct [[gnu::packed]] MEMO_TEXT_OP {
    uint8_t opCode; // EFI_IFR_SUBTITLE_OP
    uint8_t length; // 7
    EFI_STRING_ID prompt;
    EFI_STRING_ID help;
    uint8_t flags;
};
static_assert(sizeof(MEMO_TEXT_OP) == 7);

constexpr MEMO_TEXT_OP MemoTextOp(EFI_STRING_ID text)
{
    return {EFI_IFR_SUBTITLE_OP, sizeof(MEMO_TEXT_OP), text, 0, 0};
}
