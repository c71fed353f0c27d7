// The setup's palette and grid. Widgets take their default colours and sizes from here, and the front end's styles
// override them item by item.
#pragma once

#include <cstdint>

namespace Theme {

constexpr uint32_t Background = 0xFF0E141B; // pages, edit fields
constexpr uint32_t Panel = 0xFF161F2A;      // bars, side panel, help, dialogs
constexpr uint32_t Raised = 0xFF1F2B39;     // focused row, selected tab, hover
constexpr uint32_t Line = 0xFF2C3B4D;       // borders, separators
constexpr uint32_t Text = 0xFFE8EEF4;       // prompts, values
constexpr uint32_t Dim = 0xFF9AABBD;        // labels, help
constexpr uint32_t Disabled = 0xFF647588;   // greyed items
constexpr uint32_t Accent = 0xFF35C2B0;     // focus, selection, progress
constexpr uint32_t OnAccent = Text;         // text on the accent colour: focused buttons
constexpr uint32_t OnKnob = Text;           // the lit side of a switch

constexpr int Grid = 8;
constexpr int RowHeight = 40;
constexpr int TextSize = 16;
constexpr int LabelSize = 14;
constexpr int SmallSize = 13;
constexpr int TitleSize = 22;

} // namespace Theme

// Design lengths scaled to the screen: horizontal ones by its width, vertical ones and font sizes by its height.
#include "toolkit/display_scale.h"

inline int32_t ScaleX(double length)
{
    return static_cast<int32_t>(length * DisplayScaleX);
}

inline int32_t ScaleY(double length)
{
    return static_cast<int32_t>(length * DisplayScaleY);
}
