"""The board's default favourites: a fresh board lists them on the favourites tab, "Delete All" keeps them away
across a restart, and "Recover Default" brings them back. A damaged "PinBd" keeps its whole records, and the tab and
the map show those whose controls are there."""
import struct

import test_favorites as favorites
from setup_session import SetupSession, keep

GUID = favorites.FAVORITES_GUID
DEFAULTS = 13
# The bottom buttons of the favourites page.
RECOVER_DEFAULT = (806, 644)
DELETE_ALL = (936, 644)
# The favourites tab's page: its first rows, above the clock of the start page that it replaces.
TAB_ROWS = (16, 136, 760, 330)


def records(data):
    return [struct.unpack_from('<HHH', data, offset) for offset in range(0, len(data or b'') // 6 * 6, 6)]


class DefaultFavorites(SetupSession):
    until_logged = favorites.Favorites.until_logged
    open_map = favorites.Favorites.open_map
    act_until_shown = favorites.Favorites.act_until_shown
    press_until_change = favorites.Favorites.press_until_change

    def save_and_restart(self):
        """Esc back to the frame, F10 and Enter, each waited for; the NVRAM is read with the machine off."""
        self.act_until_shown(lambda: self.machine.press('esc'),
                             lambda now: now.getpixel(favorites.SIDE_LINE) == favorites.LINE, 'the frame')
        self.save_and_reset(self.at_rest(favorites.PAGE))
        self.machine.stop()

    def click(self, point):
        self.point_and_click(*point, favorites.PARKED)

    def favourites_tab(self):
        """The tab left of the start tab, once its page has come in: the rows are built before it slides."""
        before = self.at_rest(favorites.PAGE)
        self.until_logged(lambda: self.machine.press('left'), r'Setup: showing page \d+, form 10003')
        self.machine.wait_for_screen(lambda now: now.getpixel(favorites.PINBOARD_MARKER) == favorites.ACCENT,
                                     'the favourites tab')
        self.machine.wait_for_change(before, box=TAB_ROWS)
        return self.at_rest(favorites.PAGE)

    def test_a_fresh_board_lists_the_defaults_and_delete_all_and_recover_default_hold_across_a_restart(self):
        self.enter_setup_on_main()
        self.machine.wait_for_log(rf'Setup: {DEFAULTS} favourites, {DEFAULTS} listed')
        keep(self.favourites_tab(), 'default_favorites_tab.png')

        self.open_map()
        self.until_logged(lambda: self.click(DELETE_ALL), r'Setup: favourites deleted, 0 records kept')
        self.save_and_restart()
        self.assertIsNone(self.machine.variable('PinBd', GUID))
        self.assertEqual(self.machine.variable('CheckFavDelAll', GUID), bytes([1]))

        # The deletion holds: the defaults do not come back by themselves.
        self.enter_setup_on_main()
        self.machine.wait_for_log(r'Setup: 0 favourites, 0 listed')
        self.open_map()
        self.until_logged(lambda: self.click(RECOVER_DEFAULT), rf'Setup: default favourites recovered, {DEFAULTS} records')
        keep(self.at_rest(favorites.FAVORITES), 'default_favorites_recovered.png')
        self.save_and_restart()
        stored = records(self.machine.variable('PinBd', GUID))
        self.assertEqual(len(stored), DEFAULTS)
        self.assertEqual(len(set(stored)), DEFAULTS)
        self.assertEqual({form for _, _, form in stored}, {10009, 10010, 10015})
        self.assertEqual(self.machine.variable('CheckFavDelAll', GUID), bytes([0]))

    def test_a_damaged_list_keeps_its_whole_records_and_shows_those_it_can(self):
        # One record of the Tuning form's first setting, one of a control that is not there, one of a form that is
        # not there, and a stray byte.
        data = struct.pack('<3H3H3H', favorites.TUNING_MODE, 0, 10009, 99, 0, 10004, 1, 0, 0xFFFF) + b'\x5A'
        self.machine.seed_variable('PinBd', GUID, data)
        self.enter_setup_on_main()
        self.machine.wait_for_log(r'Setup: 3 favourites, 1 listed')
        keep(self.favourites_tab(), 'damaged_favorites_tab.png')
        # The map opens over the same list, with the one favourite that it can show.
        self.open_map()
        keep(self.at_rest(favorites.FAVORITES), 'damaged_favorites_map.png')
