"""The setup's advanced mode as a person reaches it: Delete at POST, the tabs, and keys that wait for their effect."""
import time

from PIL import ImageChops

import machine
from harness import MachineTest

PANEL = (0x16, 0x1F, 0x2A)
HEADER = (600, 40)
# The title and tab bar beside the clock, which a dialog dims while it is shown.
HEADER_BAND = (200, 0, 1024, 60)
# The middle of the message box and of the change-log popup, which cover the page.
BOX = (262, 264, 762, 484)
LOG_LIST = (216, 260, 808, 300)
# Its rows left of the monitor, whose values tick.
LOG_ROWS = (216, 260, 760, 300)
# The page beside the hardware monitor and under the clock, both of which change by themselves.
PAGE = (0, 136, 776, 612)


def keep(picture, name):
    """Leaves a screen beside the test results, to be looked at."""
    folder = machine.ROOT / 'build/qemu'
    folder.mkdir(exist_ok=True)
    picture.save(folder / name)


def changed(now, before, box):
    return ImageChops.difference(now.crop(box), before.crop(box)).getbbox()


def press_delete_into_setup(machine):
    """Delete, pressed at POST until this start shows the advanced mode: a start after a reset writes on in the same
    log, whose earlier lines do not count."""
    shown = machine.log().count('advanced mode shown')
    machine.wait_for(lambda: machine.press('delete') or machine.log().count('advanced mode shown') > shown,
                     'the advanced mode')


class SetupSession(MachineTest):
    """A machine that is taken into the setup's advanced mode, and the ways of working it there."""

    def enter_setup(self, **options):
        self.machine.start(**options)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        press_delete_into_setup(self.machine)
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        return self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')

    def enter_tab(self, rights, form, **options):
        """The tab that many steps right of the first, with its first row focused. Setup opens on the second tab,
        and each arrow selects the next tab as it reaches it."""
        screen = self.enter_setup(**options)
        for _ in range(rights - 1):
            self.machine.press('right')
            screen = self.machine.wait_for_change(screen, box=(0, 88, 776, 132))
        self.machine.wait_for_log(rf'Setup: showing page \d+, form {form}\b')
        # The page slides in; a key is for it once three screens in a row show it alike.
        shown = [self.machine.wait_for_change(screen, box=(16, 136, 480, 600))]

        def at_rest():
            shown.append(self.machine.screen())
            return len({each.crop((16, 136, 480, 600)).tobytes() for each in shown[-3:]}) == 1 and len(shown) >= 3

        self.machine.wait_for(at_rest, 'the page at rest')
        return shown[-1]

    def at_rest(self, box, spacing=0):
        """The screen once three in a row show the box alike: a dialog or a page has ended its slide. A spacing
        in seconds between the screens tells a slow slide from a page at rest on a busy machine."""
        shown = []

        def settled():
            if shown and spacing:
                time.sleep(spacing)
            shown.append(self.machine.screen())
            return len(shown) >= 3 and len({each.crop(box).tobytes() for each in shown[-3:]}) == 1

        self.machine.wait_for(settled, 'the screen at rest')
        return shown[-1]

    def enter_setup_on_main(self, **options):
        """The advanced mode, once its first page, the main form, is shown."""
        screen = self.enter_setup(**options)
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10004')
        return screen

    def point_and_click(self, x, y, parked):
        """As a person clicks: the pointer goes there, and once it is seen there the button goes down and up. The
        pointer then waits at the parked point, away from anything it could light up."""
        before = self.machine.screen()
        self.machine.move(x, y)
        # The cursor's tip lies at the point.
        self.machine.wait_for_change(before, box=(x, y, x + 8, y + 16))
        self.machine.button(True)
        self.machine.button(False)
        self.machine.move(*parked)

    def held_click(self, x, y, parked=None, size=40):
        """A click whose button stays down until the square of `size` around the point shows it pressed: the board's
        keypad reads the button's state, not its presses, and on a busy machine a quick click falls between two
        reads."""
        before = self.machine.screen()
        self.machine.move(x, y)
        try:
            # The cursor's tip comes to the point, unless it was there already.
            self.machine.wait_for_change(before, box=(x, y, x + 8, y + 16), patience=5)
        except AssertionError:
            pass
        pointed = self.machine.screen()
        self.machine.button(True)
        box = (x - size // 2, y - size // 2, x + size // 2, y + size // 2)
        try:
            self.machine.wait_for_change(pointed, box=box, patience=5)
        except AssertionError:
            pass
        self.machine.button(False)
        if parked:
            self.machine.move(*parked)

    def press_until_logged(self, key, line, what=None, tries=5, every=20):
        """A key pressed while a page still slides in can go unheard; it is pressed again, once it went unheard,
        until the log has the line once more than before. A key is taken for unheard only after `every` seconds,
        since a second press of a key that was heard on a busy machine would undo what the first did."""
        count = self.machine.log().count(line)
        for attempt in range(tries):
            self.machine.press(key)
            try:
                self.machine.wait_for(lambda: self.machine.log().count(line) > count, what or line, patience=every)
                return
            except AssertionError:
                if attempt == tries - 1:
                    raise

    def enter_tuning(self):
        return self.enter_tab(2, 10009)

    def type_number(self, screen, digit):
        """The focused number of one digit takes another, confirmed with Enter, which leaves the screen as it is.
        Each key waits for what the one before it did: the loop drops a key that comes in the same round."""
        for key in ('backspace', digit):
            self.press_until(key, lambda: changed(self.machine.screen(), screen, PAGE), f'the key {key}')
            screen = self.at_rest(PAGE)
        self.machine.press('ret')
        return screen

    def save_and_reset(self, screen):
        # A key that comes in the round of the one before it is dropped, so each is pressed until it shows.
        self.press_until('f10', lambda: changed(self.machine.screen(), screen, LOG_ROWS), 'the change log')
        self.at_rest(BOX)
        self.press_until('ret', lambda: 'resetting the platform' in self.machine.log(), 'the reset')
        self.machine.wait_for_log(r'Setup: resetting the platform')

    def next_option(self, screen):
        """The one-of in the page's first row, one option down: Normal becomes Performance for the Tuning Mode."""
        for key in ('ret', 'down', 'ret'):
            # A second press of a key that was heard late would move the choice on: it waits long.
            self.press_until(key, lambda: changed(self.machine.screen(), screen, PAGE), f'the key {key}', every=15)
            screen = self.at_rest(PAGE)
        return screen

    def press_until(self, key, done, what, every=5):
        """Presses the key again only when its effect has not shown for a while: a key that comes while the one
        before it is still at work would reach whatever that one opened."""
        def pressed_and_done():
            self.machine.press(key)
            try:
                return self.machine.wait_for(done, what, patience=every)
            except AssertionError:
                return None

        return self.machine.wait_for(pressed_and_done, what)

    def held_click_until(self, point, done, what, every=5):
        """As `click_until`, with the button held as `held_click` holds it."""
        def clicked_and_done():
            self.held_click(*point)
            try:
                return self.machine.wait_for(done, what, patience=every)
            except AssertionError:
                return None

        return self.machine.wait_for(clicked_and_done, what)

    def click_until(self, point, done, what, every=5):
        """A click, as `press_until` presses a key: the first may only bring the pointer over the button."""
        def clicked_and_done():
            self.machine.click(*point)
            try:
                return self.machine.wait_for(done, what, patience=every)
            except AssertionError:
                return None

        return self.machine.wait_for(clicked_and_done, what)
