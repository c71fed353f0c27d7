"""The stock firmware's own platform page: a display resolution chosen there is saved by its driver and kept."""
import re
import struct

from setup_session import SetupSession, changed, keep

PLATFORM_GUID = '7235C51C-0C80-4CAB-87AC-3B084A6304B1'
ADVANCED_TAB = (338, 100)
# The page's link, fifth under the Advanced tab's "Devices" subtitle.
PLATFORM_LINK = (168, 594)
# The page's rows: the resolution of the next start, read-only, and the list that changes it.
NEXT_RESOLUTION = (515, 192, 741, 214)
RESOLUTION_LIST = (626, 240)
# The text inside the list's box, without the border that shows the focus.
RESOLUTION_TEXT = (516, 231, 712, 251)
# The list's rows when it is open; 800x600 is the fourth.
OPEN_LIST = (513, 262, 741, 504)
RESOLUTION_800_600 = (554, 342)
PARKED = (700, 560)
# The page's rows, left of the monitor.
PAGE = (16, 136, 760, 612)


def same_text(screen, other, box):
    """Whether a box shows the same text on both screens, whatever the background that focus or hover gives it: the
    light pixels of the two agree but for a few at the glyphs' smoothed edges."""
    def light(picture):
        return [level > 120 for level in picture.crop(box).convert('L').getdata()]

    mine, theirs = light(screen), light(other)
    differing = sum(a != b for a, b in zip(mine, theirs))
    return differing <= max(sum(mine), sum(theirs)) // 10


class PlatformResolution(SetupSession):
    def open_platform_page(self):
        """The page, at rest, with the pointer parked away from its rows."""
        self.enter_setup_on_main()
        self.click_until(ADVANCED_TAB, lambda: re.search(r'showing page \d+, form 10010', self.machine.log()),
                         'the Advanced tab')
        # The page's links are named after the pages they lead to.
        page = re.findall(r'Setup: device page (\d+) is OVMF Platform Configuration', self.machine.log())[-1]
        self.at_rest(PAGE)
        self.click_until(PLATFORM_LINK, lambda: f'showing page {page}, form 1\n' in self.machine.log(),
                         'the platform page')
        self.machine.move(*PARKED)
        return self.at_rest(PAGE, spacing=0.5)

    def click_and_wait(self, point, done, what):
        """Clicks once the pointer is seen there, and again only when the effect has not shown for a while."""
        def clicked_and_done():
            self.point_and_click(*point, PARKED)
            try:
                return self.machine.wait_for(lambda: done(self.machine.screen()), what, patience=5)
            except AssertionError:
                return None

        return self.machine.wait_for(clicked_and_done, what)

    def test_a_resolution_chosen_there_is_kept_over_a_restart(self):
        first = self.open_platform_page()
        self.assertIsNone(self.machine.variable('PlatformConfig', PLATFORM_GUID))
        self.click_and_wait(RESOLUTION_LIST, lambda now: changed(now, first, OPEN_LIST), 'the list')
        self.at_rest(OPEN_LIST)
        # The list closes on the choice, which the box then shows.
        self.click_and_wait(RESOLUTION_800_600, lambda now: not changed(now, first, OPEN_LIST) and changed(
            now, first, RESOLUTION_TEXT), 'the choice')
        chosen = self.at_rest(PAGE)
        keep(chosen, 'platform_resolution_chosen.png')
        self.save_and_reset(chosen)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.stop()
        # The driver keeps the choice as the width and height of the next start.
        stored = self.machine.variable('PlatformConfig', PLATFORM_GUID)
        self.assertEqual(struct.unpack_from('<II', stored), (800, 600))

        # After the restart the page shows the stored choice in both rows, where it showed none and the first mode.
        again = self.open_platform_page()
        keep(again, 'platform_resolution.png')
        self.assertTrue(changed(again, first, NEXT_RESOLUTION))
        self.assertFalse(same_text(again, first, RESOLUTION_TEXT))
        self.assertTrue(same_text(again, chosen, RESOLUTION_TEXT))

    def test_a_save_of_other_settings_leaves_the_resolution_unset(self):
        # The page's storage goes back to its driver only when it changed: the driver would store its first mode.
        self.save_and_reset(self.next_option(self.enter_tuning()))
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.stop()
        self.assertIsNone(self.machine.variable('PlatformConfig', PLATFORM_GUID))
