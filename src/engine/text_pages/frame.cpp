#include "engine/text_pages/frame.h"

#include "common/pool.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/control_classes.h"
#include "engine/forms/setup_model.h"
#include "engine/post/key_actions.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "engine/text_pages/application.h"

#include <algorithm>

namespace {

constexpr uint8_t ScrollBarAttribute = 0x71;

FRAME_OBJECT& Frame(UI_OBJECT* object)
{
    return *static_cast<FRAME_OBJECT*>(object);
}

uint8_t ConditionOf(const CONTROL_OBJECT& control)
{
    return EvaluateControlCondition(control.record);
}

// Shown: active or grayed out. A grayed-out control takes a row but refuses the focus.
bool IsShown(const CONTROL_OBJECT& control)
{
    const uint8_t condition = ConditionOf(control);
    return condition == ControlActive || condition == ControlGrayedOut;
}

uint32_t RowsOf(const CONTROL_OBJECT& control)
{
    return std::max<uint32_t>(control.height, 1);
}

bool TakesFocus(CONTROL_OBJECT& control)
{
    return !EFI_ERROR(ControlMethods(&control).SetFocusState(&control, true));
}

void DropFocus(FRAME_OBJECT& frame)
{
    if (CONTROL_OBJECT* focused = FocusedControl(frame))
        ControlMethods(focused).SetFocusState(focused, false);
    frame.focusIndex = NoFocus;
}

// The rows that controls may use: the frame's last row stays free.
uint32_t UsableRows(const FRAME_OBJECT& frame)
{
    return frame.layout.height > 0 ? frame.layout.height - 1u : 0u;
}

uint16_t ControlWidth(const FRAME_OBJECT& frame)
{
    const int32_t width = frame.layout.width - ScreenLayout.frameMargin - 2;
    return static_cast<uint16_t>(std::max(width, 1));
}

void Measure(FRAME_OBJECT& frame, CONTROL_OBJECT& control)
{
    uint16_t rows = 0;
    if (EFI_ERROR(ControlMethods(&control).MeasureHeight(&control, &frame, &rows)) || rows == 0)
        rows = 1;
    ControlMethods(&control).Resize(&control, ControlWidth(frame), rows);
}

EFI_STATUS ReleaseFrame(UI_OBJECT* object, bool free)
{
    FRAME_OBJECT& frame = Frame(object);
    for (uint32_t i = 0; frame.controls && i < frame.controlCount; ++i) {
        if (frame.controls[i])
            frame.controls[i]->methods->Release(frame.controls[i], true);
    }
    frame.controlCount = 0;
    FreePoolBuffer(frame.controls);
    FreePoolBuffer(frame.blankLine);
    frame.controls = nullptr;
    frame.blankLine = nullptr;
    if (CurrentFrame == &frame)
        CurrentFrame = nullptr;
    UiObjectMethods.Release(object, false);
    if (free)
        FreePoolBuffer(object);
    return EFI_SUCCESS;
}

EFI_STATUS LoadFrame(UI_OBJECT* object, const void* record)
{
    FRAME_OBJECT& frame = Frame(object);
    frame.layout = *static_cast<const FRAME_LAYOUT*>(record);
    frame.focusIndex = NoFocus;
    if (frame.ownerPage != 0 && !frame.blankLine) {
        if (auto* blank = static_cast<char16_t*>(AllocZeroedPool((frame.layout.width + 1) * sizeof(char16_t)))) {
            std::fill_n(blank, frame.layout.width, u' ');
            frame.blankLine = blank;
        }
    }
    frame.firstVisible = 0;
    return EFI_SUCCESS;
}

void RecomputeLastFromStart(FRAME_OBJECT& frame)
{
    const uint32_t limit = frame.layout.height - (frame.layout.border ? 2u : 0u);
    uint32_t rows = 0;
    frame.lastVisible = 0;
    for (uint32_t i = 0; i < frame.controlCount; ++i) {
        rows += RowsOf(*FrameControl(frame, i));
        if (rows > limit && i > 0)
            return;
        frame.lastVisible = i;
    }
}

EFI_STATUS PopulateControls(UI_OBJECT* object, const SETUP_CONTROL_RECORD* record)
{
    FRAME_OBJECT& frame = Frame(object);
    CurrentFrame = &frame;
    if (!record)
        return EFI_INVALID_PARAMETER;
    // NOLINTBEGIN(bugprone-sizeof-expression): an array of pointers
    auto* grown = static_cast<UI_OBJECT**>(ResizePoolBuffer(frame.controls, frame.controlCount * sizeof(UI_OBJECT*),
                                                            (frame.controlCount + 1) * sizeof(UI_OBJECT*)));
    // NOLINTEND(bugprone-sizeof-expression)
    if (!grown)
        return EFI_OUT_OF_RESOURCES;
    frame.controls = grown;
    UI_OBJECT*& slot = frame.controls[frame.controlCount];
    slot = nullptr;
    const CONTROL_CLASS_ENTRY* row = FindControlClass(record->type);
    if (!row)
        return EFI_UNSUPPORTED;
    EFI_STATUS status = row->methods->Construct(&slot);
    if (!EFI_ERROR(status) && row->notifyFlag)
        status = slot->methods->SetNotify(slot, &frame, row->notify, row->cookie);
    if (!EFI_ERROR(status))
        status = slot->methods->LoadRecord(slot, record);
    if (EFI_ERROR(status)) {
        if (slot)
            slot->methods->Release(slot, true);
        slot = nullptr;
        return status;
    }
    const uint16_t width = frame.layout.kind == FrameMenuLine ? frame.layout.width : ControlWidth(frame);
    ControlMethods(slot).Resize(slot, width, 1);
    static_cast<CONTROL_OBJECT*>(slot)->frameKind = frame.layout.kind;
    const uint32_t index = frame.controlCount++;
    ControlMethods(slot).MoveTo(slot, static_cast<uint16_t>(frame.layout.left + ScreenLayout.frameMargin),
                                static_cast<uint16_t>(frame.layout.top + index));
    RecomputeLastFromStart(frame);
    return EFI_SUCCESS;
}

// The thumb of the scroll bar, by the rows of shown controls above, up to and in all of the frame.
void PaintScrollBar(FRAME_OBJECT& frame, bool justHidden)
{
    const int32_t T = frame.layout.top;
    const int32_t H = frame.layout.height;
    int32_t total = 0;
    int32_t above = 0;
    int32_t upto = 0;
    uint32_t lastShown = NoFocus;
    for (uint32_t i = 0; i < frame.controlCount; ++i) {
        const CONTROL_OBJECT& control = *FrameControl(frame, i);
        if (!IsShown(control))
            continue;
        const auto rows = static_cast<int32_t>(RowsOf(control));
        total += rows;
        above += i < frame.firstVisible ? rows : 0;
        upto += i < frame.lastVisible ? rows : 0;
        lastShown = i;
    }
    if (frame.scrollBarShown && T + H >= T + total + 1) {
        frame.scrollBarShown = 0;
        justHidden = true;
    } else if (frame.controlCount > 1 && !frame.scrollBarShown && T + H < T + total + 1) {
        frame.scrollBarShown = 1;
    }

    int32_t D = total;
    bool adjusted = false;
    if (D > H - 1 && D - H + 1 < 2) {
        D = H + 1;
        adjusted = true;
    }
    int32_t start = 0;
    int32_t end = 0;
    int32_t length = 0;
    int32_t extra = 0;
    if (D != 0) {
        start = T + (H - 1) * above / D;
        end = T + (H - 1) * upto / D;
        length = (H - 1) * (H - 2) / D;
        extra = ((H - 1) * (H - 2) % D) * (H - 2) > (H - 2) / 2 ? 1 : 0;
    }
    if ((frame.lastVisible + 1 < frame.controlCount && start > H - 2) || frame.lastVisible == lastShown ||
        (frame.firstVisible > 0 && start == T)) {
        const int32_t M = T + above;
        if (M < H - 2 && adjusted) {
            start = M;
            end = length + M + 1;
        }
    }
    if (end - start < 2 || length == 0)
        length = 1;
    if (end - start - 1 != length) {
        if (length + start + 1 > T + H - 2)
            start = T + H - length - 3;
        end = length + start + 1;
    }
    if (!frame.blankLine || (!frame.scrollBarShown && !justHidden))
        return;
    const int32_t column = frame.layout.left + frame.layout.width;
    int32_t thumb = length + extra;
    for (int32_t k = 1; k <= H - 1; ++k) {
        const int32_t row = T + k - 1;
        const char16_t* glyph = u" ";
        if (frame.scrollBarShown) {
            if (k == 1)
                glyph = u"\u25B2";
            else if (k == H - 1)
                glyph = u"\u25BC";
            else if (row > start && row < end && thumb > 0) {
                glyph = u"\u2588";
                --thumb;
            } else {
                glyph = u"\u2591";
            }
        }
        WriteTextAt(column, row, glyph, ScrollBarAttribute);
    }
}

// Lays the controls out from the first visible index, and takes the focus from those that can no longer hold it.
bool LayOut(FRAME_OBJECT& frame)
{
    const bool main = frame.layout.kind == FrameMain;
    const int32_t bottom = frame.layout.top + static_cast<int32_t>(UsableRows(frame));
    int32_t row = frame.layout.top;
    bool refocus = false;
    frame.lastVisible = frame.firstVisible;
    for (uint32_t i = frame.firstVisible; i < frame.controlCount; ++i) {
        CONTROL_OBJECT& control = *FrameControl(frame, i);
        int32_t rows = 0;
        if (IsShown(control)) {
            if (main)
                Measure(frame, control);
            rows = static_cast<int32_t>(RowsOf(control));
            if (frame.controlCount > 1 && row + rows > bottom) {
                if (i != frame.firstVisible)
                    break;
                // Taller than the frame: shown cut to the frame's rows rather than never.
                rows = std::max(bottom - row, 1);
                ControlMethods(&control).Resize(&control, control.width, static_cast<uint16_t>(rows));
            }
        }
        if (ConditionOf(control) != ControlActive && frame.focusIndex == i) {
            DropFocus(frame);
            refocus = true;
        }
        ControlMethods(&control).MoveTo(&control, control.left, static_cast<uint16_t>(row));
        row += rows;
        frame.lastVisible = i;
    }
    return refocus;
}

void FocusFirstIn(FRAME_OBJECT& frame, uint32_t first, uint32_t last)
{
    for (uint32_t i = first; i <= last && i < frame.controlCount; ++i) {
        if (FocusControlAt(frame, i))
            return;
    }
    DropFocus(frame);
}

void FocusLastIn(FRAME_OBJECT& frame, uint32_t first, uint32_t last)
{
    for (uint32_t i = std::min(last + 1, frame.controlCount); i-- > first;) {
        if (FocusControlAt(frame, i))
            return;
    }
    DropFocus(frame);
}

EFI_STATUS PaintFrame(UI_OBJECT* object)
{
    FRAME_OBJECT& frame = Frame(object);
    if (!frame.layout.shown || frame.controlCount == 0)
        return EFI_UNSUPPORTED;
    bool refocus = false;
    if (CONTROL_OBJECT* focused = FocusedControl(frame)) {
        if (focused->editing)
            return focused->methods->Paint(focused);
        if (ConditionOf(*focused) == ControlActive && !TakesFocus(*focused) && frame.layout.kind != FrameHelp) {
            frame.focusIndex = NoFocus;
            refocus = true;
        }
    } else {
        refocus = true;
    }
    const uint8_t attribute = static_cast<uint8_t>(frame.layout.foreground | frame.layout.background);
    if (frame.blankLine) {
        for (uint32_t row = 0; row < UsableRows(frame); ++row)
            WriteTextAt(frame.layout.left, frame.layout.top + static_cast<int32_t>(row), frame.blankLine, attribute);
    }
    if (frame.layout.kind == FrameMain) {
        uint32_t rows = 0;
        for (uint32_t i = 0; i < frame.controlCount; ++i) {
            CONTROL_OBJECT& control = *FrameControl(frame, i);
            if (IsShown(control)) {
                Measure(frame, control);
                rows += RowsOf(control);
            }
        }
        const bool overflows = rows + 1 > frame.layout.height;
        if (frame.scrollBarShown && !overflows)
            frame.firstVisible = 0;
    }
    refocus = LayOut(frame) || refocus;
    if (refocus)
        FocusFirstIn(frame, frame.firstVisible, frame.lastVisible);
    for (uint32_t i = frame.firstVisible; i <= frame.lastVisible && i < frame.controlCount; ++i)
        frame.controls[i]->methods->Paint(frame.controls[i]);
    if (frame.layout.kind == FrameMain)
        PaintScrollBar(frame, false);
    MarkRowsDirty(frame.layout.top, static_cast<uint16_t>(frame.layout.top + frame.layout.height));
    return EFI_SUCCESS;
}

EFI_STATUS ProcessFrameAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    FRAME_OBJECT& frame = Frame(object);
    if (frame.controlCount == 0)
        return EFI_UNSUPPORTED;
    ACTION_RECORD& action = actions->current;
    if (action.kind == ACTION_TIMER) {
        bool handled = false;
        for (uint32_t i = 0; i < frame.controlCount; ++i)
            handled = !EFI_ERROR(frame.controls[i]->methods->ProcessAction(frame.controls[i], actions)) || handled;
        return handled ? EFI_SUCCESS : EFI_UNSUPPORTED;
    }
    if (action.kind != ACTION_KEY)
        return EFI_UNSUPPORTED;
    if (CONTROL_OBJECT* focused = FocusedControl(frame)) {
        if (!EFI_ERROR(focused->methods->ProcessAction(focused, actions)))
            return EFI_SUCCESS;
    }
    if (action.kind != ACTION_KEY)
        return EFI_UNSUPPORTED;
    const KEY_CODE_DATA key = action.key;
    const CONTROL_ACTION mapped = MapKeyToAction(key);
    SETUP_PAGE_RECORD* page = nullptr;
    if ((mapped != CONTROL_ACTION::None || IsHotKey(key)) && !EFI_ERROR(GetPageRecord(ActivePageIndex(), &page)) &&
        CheckInconsistentIf(*page)) {
        actions->methods->DiscardAction(actions);
        return EFI_SUCCESS;
    }
    switch (mapped) {
    case CONTROL_ACTION::Up:
        return MoveFocus(frame, true);
    case CONTROL_ACTION::Down:
        return MoveFocus(frame, false);
    case CONTROL_ACTION::PageUp:
        PageUpFrame(frame);
        return EFI_SUCCESS;
    case CONTROL_ACTION::PageDown:
        PageDownFrame(frame);
        return EFI_SUCCESS;
    case CONTROL_ACTION::Home:
        while (frame.firstVisible > 0)
            PageUpFrame(frame);
        return EFI_SUCCESS;
    case CONTROL_ACTION::End:
        while (frame.lastVisible + 1 < frame.controlCount)
            PageDownFrame(frame);
        return EFI_SUCCESS;
    default:
        return EFI_UNSUPPORTED;
    }
}

bool IsShownAt(const FRAME_OBJECT& frame, uint32_t index)
{
    return IsShown(*FrameControl(frame, index));
}

} // namespace

FRAME_METHOD_TABLE FrameMethods{
    {ConstructFrame, ReleaseFrame, LoadFrame, PaintFrame, ProcessFrameAction, SetObjectNotify},
    PopulateControls,
};

FRAME_OBJECT* CurrentFrame;

EFI_STATUS ConstructFrame(UI_OBJECT** object)
{
    const EFI_STATUS status = ConstructDerived(object, sizeof(FRAME_OBJECT), UiObjectMethods.Construct, &FrameMethods);
    if (EFI_ERROR(status))
        return status;
    Frame(*object).focusIndex = NoFocus;
    return EFI_SUCCESS;
}

bool FocusControlAt(FRAME_OBJECT& frame, uint32_t index)
{
    CONTROL_OBJECT* control = FrameControl(frame, index);
    if (!control || !TakesFocus(*control))
        return false;
    for (uint32_t i = 0; i < frame.controlCount; ++i) {
        if (i != index)
            ControlMethods(frame.controls[i]).SetFocusState(frame.controls[i], false);
    }
    frame.focusIndex = index;
    return true;
}

void ComputeVisibleRange(FRAME_OBJECT& frame, RangeBound which)
{
    if (frame.controlCount == 0)
        return;
    const uint32_t limit = frame.layout.height;
    uint32_t rows = 0;
    // The range always holds the control it starts from, however tall: a range without it would never move.
    if (which == RangeBound::Last) {
        const uint32_t start = std::min(frame.firstVisible, frame.controlCount - 1);
        frame.lastVisible = start;
        for (uint32_t i = start; i < frame.controlCount; ++i) {
            const CONTROL_OBJECT& control = *FrameControl(frame, i);
            if (IsShown(control)) {
                if (i != start && rows + RowsOf(control) >= limit)
                    return;
                rows += RowsOf(control);
            }
            frame.lastVisible = i;
        }
    } else {
        const uint32_t start = std::min(frame.lastVisible, frame.controlCount - 1);
        frame.firstVisible = start;
        for (uint32_t i = start + 1; i-- > 0;) {
            const CONTROL_OBJECT& control = *FrameControl(frame, i);
            if (IsShown(control)) {
                if (i != start && rows + RowsOf(control) >= limit)
                    return;
                rows += RowsOf(control);
            }
            frame.firstVisible = i;
        }
    }
}

EFI_STATUS MoveFocus(FRAME_OBJECT& frame, bool up)
{
    bool anyShown = false;
    for (uint32_t i = 0; i < frame.controlCount && !anyShown; ++i)
        anyShown = IsShownAt(frame, i);
    if (!anyShown) {
        frame.firstVisible = frame.lastVisible = 0;
        return EFI_UNSUPPORTED;
    }
    const uint32_t focus = frame.focusIndex;
    const bool inRange = focus != NoFocus && focus >= frame.firstVisible && focus <= frame.lastVisible;
    if (up) {
        // Inside the range first; the focused control itself is not asked again.
        const uint32_t from = inRange ? focus : frame.firstVisible + 1;
        for (uint32_t i = from; i-- > frame.firstVisible;) {
            if (FocusControlAt(frame, i))
                return EFI_SUCCESS;
        }
        uint32_t above = frame.firstVisible;
        while (above > 0 && !IsShownAt(frame, above - 1))
            --above;
        if (above > 0) {
            frame.firstVisible = above - 1;
            FocusControlAt(frame, frame.firstVisible);
            ComputeVisibleRange(frame, RangeBound::Last);
        } else {
            uint32_t last = frame.controlCount - 1;
            while (last > 0 && !IsShownAt(frame, last))
                --last;
            frame.lastVisible = last;
            ComputeVisibleRange(frame, RangeBound::First);
            FocusLastIn(frame, frame.firstVisible, frame.lastVisible);
        }
    } else {
        const uint32_t from = inRange ? focus + 1 : frame.lastVisible;
        for (uint32_t i = from; i <= frame.lastVisible && i < frame.controlCount; ++i) {
            if (FocusControlAt(frame, i))
                return EFI_SUCCESS;
        }
        uint32_t below = frame.lastVisible + 1;
        while (below < frame.controlCount && !IsShownAt(frame, below))
            ++below;
        if (below < frame.controlCount) {
            frame.lastVisible = below;
            FocusControlAt(frame, below);
            ComputeVisibleRange(frame, RangeBound::First);
        } else {
            uint32_t first = 0;
            while (first + 1 < frame.controlCount && !IsShownAt(frame, first))
                ++first;
            frame.firstVisible = first;
            ComputeVisibleRange(frame, RangeBound::Last);
            FocusFirstIn(frame, frame.firstVisible, frame.lastVisible);
        }
    }
    if (frame.focusIndex != NoFocus && (frame.focusIndex < frame.firstVisible || frame.focusIndex > frame.lastVisible))
        DropFocus(frame);
    return EFI_SUCCESS;
}

void PageUpFrame(FRAME_OBJECT& frame)
{
    if (frame.firstVisible > 0) {
        frame.lastVisible = frame.firstVisible - 1;
        ComputeVisibleRange(frame, RangeBound::First);
        if (frame.firstVisible == 0)
            ComputeVisibleRange(frame, RangeBound::Last);
    }
    FocusFirstIn(frame, frame.firstVisible, frame.lastVisible);
}

void PageDownFrame(FRAME_OBJECT& frame)
{
    if (frame.lastVisible + 1 < frame.controlCount) {
        frame.firstVisible = frame.lastVisible + 1;
        ComputeVisibleRange(frame, RangeBound::Last);
        if (frame.lastVisible + 1 == frame.controlCount)
            ComputeVisibleRange(frame, RangeBound::First);
    }
    FocusLastIn(frame, frame.firstVisible, frame.lastVisible);
}
