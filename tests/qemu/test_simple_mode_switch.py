"""F7 back and forth: the advanced frame shows none of the simple mode through it, and the simple mode comes back."""
from harness import MachineTest

HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
BACKGROUND = (0x0E, 0x14, 0x1B)
# A card of the simple mode, and one of its buttons, where the advanced frame has its bottom bar.
CARD = (500, 400)
BUTTON_ROW = (400, 745)


class SimpleModeSwitch(MachineTest):
    def press_until(self, key, line):
        """A key pressed while a page still slides in can go unheard: pressed again only once it went unheard."""
        count = self.machine.log().count(line)
        for attempt in range(5):
            self.machine.press(key)
            try:
                self.machine.wait_for(lambda: self.machine.log().count(line) > count, line, patience=10)
                return
            except AssertionError:
                if attempt == 4:
                    raise

    def test_the_frame_hides_the_simple_mode_and_f7_brings_it_back(self):
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        for _ in range(2):
            self.press_until('f7', 'Setup: simple mode shown')
            self.machine.wait_for_screen(lambda now: now.getpixel(CARD) == PANEL, 'the simple mode cards')
            self.press_until('f7', 'Setup: simple mode left')
            self.machine.wait_for_screen(lambda now: now.getpixel(BUTTON_ROW) == BACKGROUND, 'the frame alone',
                                        patience=30)
