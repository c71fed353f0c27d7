// What a key or a click means to a control or a widget.
#pragma once

#include <cstdint>

enum class CONTROL_ACTION : uint32_t {
    None = 0,
    Left = 1,
    Right = 2,
    Up = 3,
    Down = 4,
    PageUp = 5,
    PageDown = 6,
    NextField = 7,
    PreviousField = 8,
    Select = 9,
    Increase = 10,
    Decrease = 11,
    Backspace = 12,
    Escape = 13,
    Letter = 14,
    Digit = 15,
    HelpUp = 16,
    HelpDown = 17,
    Home = 18,
    End = 19,
    PointerMove = 20,
    PointerDown = 21,
    PointerUp = 22,
    Space = 24,
};
