"""Favourites as a person keeps them: F3 opens the setup tree map, a setting is pinned by Enter and kept by F10,
the favourites tab shows it after the restart, a click on the favourite goes to its form with it focused, and a
click on its marker unpins it again."""
import struct

from PIL import ImageChops

import nvram
from harness import MachineTest
from setup_session import SetupSession, keep

FAVORITES_GUID = '4034591C-48EA-4CDC-864F-E7CB61CFD0F2'
BACKGROUND = (0x0E, 0x14, 0x1B)
# The map's form list, and the first favourite: its text, and the marker at its right end.
TUNING_BUTTON = (120, 148)
FIRST_FAVORITE = (820, 104)
FIRST_MARKER = (992, 104)
FAVORITES = (744, 80, 1000, 600)
# The middle of the change-log popup.
LOG_LIST = (216, 260, 808, 300)
PARKED = (620, 740)
ACCENT = (0x35, 0xC2, 0xB0)
LINE = (0x2C, 0x3B, 0x4D)
# The frame's line left of the hardware monitor, where the map has its favourites.
SIDE_LINE = (775, 300)
# The marker under the selected tab, below the favourites tab and the Tuning tab; the page beside the monitor.
PINBOARD_MARKER = (56, 131)
TUNING_MARKER = (248, 131)
PAGE = (0, 136, 776, 612)
# All but the clock.
SCREEN = (0, 88, 1024, 768)
TUNING_MODE = 1


class Favorites(SetupSession):
    def until_logged(self, act, pattern, tries=5):
        """Acts again until the log shows what the act does: the setup drops input that comes during a slide."""
        for attempt in range(tries):
            act()
            try:
                return self.machine.wait_for_log(pattern, patience=15)
            except AssertionError:
                if attempt == tries - 1:
                    raise

    def open_map(self):
        self.until_logged(lambda: self.machine.press('f3'), 'Setup: favourites page shown')
        return self.machine.wait_for_log(r'Setup: tree map of form 10004 shown')

    def act_until_shown(self, act, condition, what, tries=5):
        """Acts again, after a pause, until the screen shows what it does."""
        for attempt in range(tries):
            act()
            try:
                return self.machine.wait_for_screen(condition, what, patience=10)
            except AssertionError:
                if attempt == tries - 1:
                    raise

    def press_until_change(self, key, before, box, tries=5):
        """A key pressed again, after a pause, until the box shows what it does."""
        for attempt in range(tries):
            self.machine.press(key)
            try:
                return self.machine.wait_for(
                    lambda: ImageChops.difference(self.machine.screen().crop(box), before.crop(box)).getbbox(),
                    f'what {key} does', patience=10)
            except AssertionError:
                if attempt == tries - 1:
                    raise

    def save_and_restart(self):
        """Esc back to the frame, F10 and Enter; the NVRAM is read with the machine off."""
        self.act_until_shown(lambda: self.machine.press('esc'), lambda now: now.getpixel(SIDE_LINE) == LINE,
                             'the frame')
        screen = self.at_rest(SCREEN)
        keep(screen, 'favorites_left.png')
        self.press_until_change('f10', screen, LOG_LIST)
        self.until_logged(lambda: self.machine.press('ret'), r'Setup: resetting the platform')
        self.machine.stop()

    def stored(self):
        data = self.machine.variable('PinBd', FAVORITES_GUID)
        return [struct.unpack_from('<HHH', data, offset) for offset in range(0, len(data or b''), 6)]

    def test_a_pinned_setting_is_kept_shown_on_the_tab_opened_and_unpinned(self):
        # The list was emptied on purpose before: the board's default favourites stay away, and the one pinned
        # here is the only one.
        self.machine.seed_variable('CheckFavDelAll', FAVORITES_GUID, bytes([1]), attributes=3)
        self.enter_setup_on_main()
        self.open_map()
        self.until_logged(lambda: self.point_and_click(*TUNING_BUTTON, PARKED), 'Setup: tree map of form 10009 shown')
        # The form's first setting has the focus; Enter pins it.
        self.until_logged(lambda: self.machine.press('ret'), f'Setup: favourite {TUNING_MODE} of form 10009 added')
        screen = self.machine.wait_for_screen(lambda now: now.crop(FAVORITES).getcolors(1 << 16) and
                                              len(now.crop(FAVORITES).getcolors(1 << 16)) > 2, 'the new favourite')
        keep(screen, 'favorites_map.png')
        self.save_and_restart()
        self.assertEqual(self.stored(), [(TUNING_MODE, 0, 10009)])
        self.assertEqual(self.machine.variable('CheckFavDelAll', FAVORITES_GUID), bytes([0]))

        # After the restart the favourites tab, left of the start tab, shows it as a row.
        self.enter_setup_on_main()
        self.until_logged(lambda: self.machine.press('left'), r'Setup: showing page \d+, form 10003')
        self.machine.wait_for_screen(lambda now: now.getpixel(PINBOARD_MARKER) == ACCENT, 'the favourites tab')
        keep(self.at_rest(PAGE), 'favorites_tab.png')

        # A click on the favourite in the map goes to its form, with the setting focused.
        self.open_map()
        self.until_logged(lambda: self.point_and_click(*FIRST_FAVORITE, PARKED),
                          f'Setup: favourite {TUNING_MODE} of form 10009 focused')
        self.machine.wait_for_screen(lambda now: now.getpixel(TUNING_MARKER) == ACCENT, 'the Tuning tab')
        keep(self.at_rest(SCREEN), 'favorites_gone_to.png')

        # A click on its marker unpins it; the save removes the list.
        self.open_map()
        self.until_logged(lambda: self.point_and_click(*FIRST_MARKER, PARKED),
                          f'Setup: favourite {TUNING_MODE} of form 10009 removed')
        self.save_and_restart()
        self.assertEqual(self.stored(), [])


class ProfileRow(MachineTest):
    """The Tool page's last row opens the O.C. profile page over the USB stick, and Esc closes it."""

    def test_the_profile_row_opens_the_profile_page(self):
        Favorites.enter_setup(self)
        for _ in range(5):
            before = self.machine.screen()
            self.machine.press('right')
            self.machine.wait_for_change(before, box=(0, 88, 776, 132))
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10017')
        Favorites.at_rest(self, PAGE)
        self.machine.press('end')
        frame = self.machine.screen()
        Favorites.until_logged(self, lambda: self.machine.press('ret'), r'Setup: O.C. profile page shown')
        self.machine.wait_for_change(frame, box=(0, 0, 1024, 64))
        page = Favorites.at_rest(self, SCREEN)
        keep(page, 'profile_page.png')
        # Esc asks whether to leave; Yes has the focus.
        Favorites.press_until_change(self, 'esc', page, LOG_LIST)
        Favorites.until_logged(self, lambda: self.machine.press('ret'), r'Board: O.C. profile page closed: Success')


class Keypad(MachineTest):
    """A click on a number shows the board's keypad with its digits; its keys type into the number."""
    REFERENCE_CLOCK = (600, 364)
    KEYPAD = (820, 444)

    def key(self, index):
        left, top = self.KEYPAD
        return left + (index % 4) * 40 + 22, top + (index // 4) * 40 + 22

    def test_the_keypad_types_into_a_number(self):
        Favorites.enter_setup(self)
        before = self.machine.screen()
        self.machine.press('right')
        self.machine.wait_for_change(before, box=(0, 88, 776, 132))
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10009')
        Favorites.at_rest(self, PAGE)
        Favorites.until_logged(self, lambda: Favorites.point_and_click(self, *self.REFERENCE_CLOCK, PARKED),
                               r'Board: keypad shown in mode 1')
        keep(Favorites.at_rest(self, SCREEN), 'keypad.png')
        # The keys 7 and 0, as the board lays them out.
        for index, typed in ((0, '7'), (11, '0')):
            Favorites.until_logged(self, lambda: Favorites.held_click(self, *self.key(index), PARKED),
                                   f'Board: keypad typed {typed}')
