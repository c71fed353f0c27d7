// A frame of a text-mode page: a part of the screen with its controls. The main frame lays its controls out in rows,
// hides suppressed ones, scrolls with a scroll bar and moves the focus with the cursor keys.
#pragma once

#include "engine/forms/controls/frame_layout.h"
#include "engine/setup_records.h"

constexpr uint32_t NoFocus = 0xFFFFFFFF;

struct FRAME_METHOD_TABLE : OBJECT_METHOD_TABLE {
    // Makes one control for the record through the control-class table and appends it.
    EFI_STATUS (*PopulateControls)(UI_OBJECT* frame, const SETUP_CONTROL_RECORD* record);
};

extern FRAME_METHOD_TABLE FrameMethods;

EFI_STATUS ConstructFrame(UI_OBJECT** object);

// The frame that PopulateControls fills, or filled last.
extern FRAME_OBJECT* CurrentFrame;

inline CONTROL_OBJECT* FrameControl(const FRAME_OBJECT& frame, uint32_t index)
{
    return index < frame.controlCount ? static_cast<CONTROL_OBJECT*>(frame.controls[index]) : nullptr;
}

inline CONTROL_OBJECT* FocusedControl(const FRAME_OBJECT& frame)
{
    return FrameControl(frame, frame.focusIndex);
}

// Gives the control the focus and takes it from every other control of the frame; false when it refuses.
bool FocusControlAt(FRAME_OBJECT& frame, uint32_t index);

enum class RangeBound { Last, First };
// Recomputes the last visible index forward from the first, or the first backward from the last.
void ComputeVisibleRange(FRAME_OBJECT& frame, RangeBound which);

EFI_STATUS MoveFocus(FRAME_OBJECT& frame, bool up);
void PageUpFrame(FRAME_OBJECT& frame);
void PageDownFrame(FRAME_OBJECT& frame);
