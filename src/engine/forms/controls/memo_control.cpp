#include "engine/forms/controls/memo_control.h"

#include "common/pool.h"
#include "engine/control_action.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/frame_layout.h"
#include "engine/forms/controls/label_control.h"
#include "engine/forms/ifr_fields.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"

#include <algorithm>

namespace {

constexpr uint8_t GrayedForeground = 0x08;

MEMO_CONTROL& Memo(UI_OBJECT* object)
{
    return *static_cast<MEMO_CONTROL*>(object);
}

WideString MemoText(const MEMO_CONTROL& memo)
{
    return GetHiiString(memo.record.handle, GetTitleToken(memo.record.questionOp));
}

EFI_STATUS ReleaseMemo(UI_OBJECT* object, bool free)
{
    if (!object)
        return EFI_SUCCESS;
    FreePoolAndNull(Memo(object).blankLine);
    return ControlObjectMethods.Release(object, free);
}

EFI_STATUS LoadMemo(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    MEMO_CONTROL& memo = Memo(object);
    ControlColors colors{};
    colors.colors[0] = &memo.background;
    colors.colors[1] = &memo.foreground;
    GetControlColors(colors);
    memo.foreground = 0; // black on the frame's background
    memo.alignment = static_cast<uint8_t>(TextAlignment::Left);
    memo.scrollOffset = 0;
    memo.refreshCountdown = memo.record.RefreshCount();
    return EFI_SUCCESS;
}

bool InHelpFrame(const MEMO_CONTROL& memo)
{
    return memo.frameKind == FrameHelp;
}

EFI_STATUS PaintMemo(UI_OBJECT* object)
{
    MEMO_CONTROL& memo = Memo(object);
    uint8_t attribute = memo.Attribute();
    switch (EvaluateControlCondition(memo.record)) {
    case ControlActive:
        break;
    case ControlGrayedOut:
        attribute = static_cast<uint8_t>(memo.background | GrayedForeground);
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    const WideString text = MemoText(memo);
    if (!text || text.IsEmpty())
        return EFI_OUT_OF_RESOURCES;
    for (int32_t row = 0; row < memo.height && memo.blankLine; ++row)
        WriteTextAt(memo.left, memo.top + row, memo.blankLine, attribute);

    uint16_t count = 0;
    const WideString lines = WrapText(text, std::max<uint16_t>(memo.width, 1), count);
    if (!lines)
        return EFI_OUT_OF_RESOURCES;
    const bool scrolling = InHelpFrame(memo) && count > memo.height;
    uint16_t first = 0;
    if (scrolling) {
        memo.scrollOffset = std::min<uint16_t>(memo.scrollOffset, static_cast<uint16_t>(count - memo.height));
        first = memo.scrollOffset;
    }
    uint16_t drawn = 0;
    for (uint16_t line = first; line < count && drawn < memo.height; ++line, ++drawn)
        WriteAlignedText(memo.left, memo.left + memo.width, memo.top + drawn, memo.alignment, TextLine(lines, line),
                         attribute);
    if (InHelpFrame(memo) && !scrolling) {
        for (int32_t row = 0; row < memo.height; ++row)
            WriteTextAt(memo.left + memo.width, memo.top + row, u" ", attribute);
    }
    memo.linesShown = std::min(drawn, count);
    if (memo.height > 0)
        MarkRowsDirty(memo.top, static_cast<uint16_t>(std::min(memo.top + memo.height - 1, TextScreen.rows - 1)));
    if (scrolling)
        FlushScreenBuffer();
    return EFI_SUCCESS;
}

EFI_STATUS ProcessMemoAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    MEMO_CONTROL& memo = Memo(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER) {
        if (memo.refreshCountdown == 0 || --memo.refreshCountdown != 0)
            return EFI_UNSUPPORTED;
        memo.refreshCountdown = memo.record.RefreshCount();
        return EFI_SUCCESS; // the frame repaints
    }
    if (action.kind != ACTION_KEY || !InHelpFrame(memo))
        return EFI_UNSUPPORTED;
    switch (MapKeyToAction(action.key)) {
    case CONTROL_ACTION::HelpUp:
        if (memo.scrollOffset > 0)
            --memo.scrollOffset;
        break;
    case CONTROL_ACTION::HelpDown:
        ++memo.scrollOffset; // Paint keeps it within the text
        break;
    default:
        return EFI_UNSUPPORTED;
    }
    PaintMemo(object);
    return EFI_SUCCESS;
}

EFI_STATUS ResizeMemo(UI_OBJECT* object, uint16_t width, uint16_t height)
{
    MEMO_CONTROL& memo = Memo(object);
    ControlObjectMethods.Resize(object, width, height);
    FreePoolAndNull(memo.blankLine);
    WideString blank = WideString::WithRoomFor(width);
    if (!blank)
        return EFI_OUT_OF_RESOURCES;
    std::fill_n(blank.Data(), width, u' ');
    memo.blankLine = blank.Release();
    return EFI_SUCCESS;
}

EFI_STATUS MeasureMemo(UI_OBJECT* object, UI_OBJECT* frame, uint16_t* rows)
{
    MEMO_CONTROL& memo = Memo(object);
    int32_t width = memo.width;
    if (frame)
        width = static_cast<FRAME_OBJECT*>(frame)->layout.width - ScreenLayout.frameMargin - 2;
    const WideString text = MemoText(memo);
    if (!text || text.IsEmpty())
        return EFI_OUT_OF_RESOURCES;
    uint16_t count = 0;
    if (!WrapText(text, static_cast<uint16_t>(std::max(width, 1)), count) && !text.IsEmpty())
        return EFI_OUT_OF_RESOURCES;
    if (rows)
        *rows = count;
    return EFI_SUCCESS;
}

EFI_STATUS SetTextAlignment(UI_OBJECT* object, uint8_t alignment)
{
    if (alignment > static_cast<uint8_t>(TextAlignment::Right))
        return EFI_INVALID_PARAMETER;
    Memo(object).alignment = alignment;
    return EFI_SUCCESS;
}

EFI_STATUS Unsupported(UI_OBJECT*, void*, NOTIFY_CALLBACK, void*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS NoFocus(UI_OBJECT*, bool)
{
    return EFI_UNSUPPORTED;
}

} // namespace

MEMO_METHOD_TABLE MemoControlMethods{
    {{ConstructMemo, ReleaseMemo, LoadMemo, PaintMemo, ProcessMemoAction, Unsupported},
     NoFocus,
     ControlObjectMethods.MoveTo,
     ResizeMemo,
     ControlObjectMethods.SetColors,
     MeasureMemo},
    SetTextAlignment,
};

EFI_STATUS ConstructMemo(UI_OBJECT** object)
{
    return ConstructControl(object, sizeof(MEMO_CONTROL), &MemoControlMethods);
}
