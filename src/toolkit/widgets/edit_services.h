// What the editors ask of the front end, which lies above the toolkit: the input-error box, the on-screen input
// window and the item's class. The front end fills these in when the graphical setup starts; an empty entry
// means the service is not there.
#pragma once

#include <cstdint>

// The input modes of the on-screen input window.
enum class OnScreenInput : uint32_t { None = 0, Digits = 1, Text = 3 };

struct EDIT_SERVICES {
    // Shows "ERROR" / "Invalid Input Range" and then the page again with the item that was being edited.
    void (*showInputError)(uint64_t userData) = nullptr;
    // Starts the on-screen input window in the mode; false when it cannot start.
    bool (*startInputWindow)(OnScreenInput mode) = nullptr;
    void (*stopInputWindow)() = nullptr;
    // The on-screen window is being pressed: a click on it does not end the edit.
    bool (*inputWindowPressed)() = nullptr;
    // The class code of the item behind the user data, 0 when there is none.
    uint32_t (*itemClass)(uint64_t userData) = nullptr;
};

extern EDIT_SERVICES EditServices;

// While a text item in immediate mode forwards '+' (bit 0) or '-' (bit 1) as a confirmation.
extern uint32_t TextInputFlags;
