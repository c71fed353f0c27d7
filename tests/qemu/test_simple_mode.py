"""F7 switches the advanced mode to the simple mode and back; F6 opens the fan page."""
import machine
from harness import MachineTest

HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
# A card of the simple mode, and the fan page's chart.
INFO_CARD = (336, 200)
FAN_LIST = (100, 400)


def keep(picture, name):
    """Leaves a screen beside the test results, to be looked at."""
    folder = machine.ROOT / 'build/qemu'
    folder.mkdir(exist_ok=True)
    picture.save(folder / name)


class SimpleMode(MachineTest):
    def enter_setup(self):
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        return self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')

    def press_until(self, key, pattern, what):
        """A key pressed while a page still slides in can go unheard; a person presses it again, once heard no more."""
        count = self.machine.log().count(pattern)
        for attempt in range(5):
            self.machine.press(key)
            try:
                self.machine.wait_for(lambda: self.machine.log().count(pattern) > count, what, patience=10)
                return
            except AssertionError:
                if attempt == 4:
                    raise

    def test_f7_shows_the_simple_mode_and_f7_returns(self):
        self.enter_setup()
        self.press_until('f7', 'Setup: simple mode shown', 'the simple mode')
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(INFO_CARD) == PANEL, 'the simple mode cards')
        keep(screen, 'simple_mode.png')
        self.press_until('f7', 'Setup: simple mode left', 'the advanced mode again')

    def test_f6_opens_the_fan_page(self):
        self.enter_setup()
        self.press_until('f6', 'Setup: fan page shown', 'the fan page')
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(FAN_LIST) == PANEL, 'the fan list')
        keep(screen, 'fan_page.png')
