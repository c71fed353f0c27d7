"""F7 back and forth: the advanced frame shows none of the simple mode through it, and the simple mode comes back."""
from setup_session import SetupSession

PANEL = (0x16, 0x1F, 0x2A)
BACKGROUND = (0x0E, 0x14, 0x1B)
# A card of the simple mode, and one of its buttons, where the advanced frame has its bottom bar.
CARD = (500, 400)
BUTTON_ROW = (400, 745)


class SimpleModeSwitch(SetupSession):
    def test_the_frame_hides_the_simple_mode_and_f7_brings_it_back(self):
        self.enter_setup()
        for _ in range(2):
            self.press_until_logged('f7', 'Setup: simple mode shown')
            self.machine.wait_for_screen(lambda now: now.getpixel(CARD) == PANEL, 'the simple mode cards')
            self.press_until_logged('f7', 'Setup: simple mode left')
            self.machine.wait_for_screen(lambda now: now.getpixel(BUTTON_ROW) == BACKGROUND, 'the frame alone',
                                        patience=30)
