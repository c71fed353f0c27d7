// The road into the graphical setup on the simulated board, and a person's keys and pointer once it is shown.
#pragma once

#include <cstdint>
#include <string>

#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "uefi/hii.h"

struct PAGE_ITEM;

namespace fixture {

// What a key or a click is given before the test looks: long enough for a page's slide.
constexpr uint32_t PageSlideMs = 600;

// Powers on the board as the test has seeded it and taps Delete at POST; returns when the advanced mode is shown.
void PowerOnIntoSetup();
// The same with an endless boot timeout and one boot option seeded first.
void EnterSetup();

// F7 from the advanced mode; returns when the simple mode's page is shown.
void OpenSimpleMode();

// The arrow selects the next tab as it takes the focus: pressed, each time once the page before has slid in, until
// the tab of the form is shown.
void SelectTab(EFI_FORM_ID form);

// A key, then the time for what it started.
template <typename Key>
void Press(Key key, uint32_t settleMs = PageSlideMs)
{
    sim::Tap(key);
    sim::RunFor(settleMs);
}

// The board's tablet at a position of the 1024 x 768 screen, with these buttons down.
void PointAt(uint32_t x, uint32_t y, uint8_t buttons = 0);
// A click as a person's hand makes it, each step in a pass of the setup's loop of its own: there, down, up.
void Click(uint32_t x, uint32_t y, uint32_t settleMs = 200);
// A click whose press and release may both come before the setup next reads the pointer.
void QuickClick(uint32_t x, uint32_t y);

// The text of the frame's help panel, which follows the focus.
std::u16string FrameHelpText();

// The text that a page item shows, as the page display asks for it.
std::u16string TextOf(PAGE_ITEM* item);

} // namespace fixture
