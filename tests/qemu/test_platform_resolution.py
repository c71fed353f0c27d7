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
RESOLUTION_BOX = (513, 228, 741, 254)
# The list's rows when it is open; 800x600 is the fourth.
OPEN_LIST = (513, 260, 741, 504)
RESOLUTION_800_600 = (554, 342)
PARKED = (700, 560)
# The page's rows, left of the monitor.
PAGE = (16, 136, 760, 612)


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

    def test_a_resolution_chosen_there_is_kept_over_a_restart(self):
        first = self.open_platform_page()
        self.assertIsNone(self.machine.variable('PlatformConfig', PLATFORM_GUID))
        self.click_until(RESOLUTION_LIST, lambda: changed(self.machine.screen(), first, OPEN_LIST), 'the list')
        listed = self.at_rest(OPEN_LIST)
        self.click_until(RESOLUTION_800_600, lambda: changed(self.machine.screen(), listed, OPEN_LIST), 'the choice')
        self.machine.move(*PARKED)
        chosen = self.at_rest(PAGE)
        self.assertTrue(changed(chosen, first, RESOLUTION_BOX))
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
        self.assertTrue(changed(again, first, RESOLUTION_BOX))

    def test_a_save_of_other_settings_leaves_the_resolution_unset(self):
        # The page's storage goes back to its driver only when it changed: the driver would store its first mode.
        self.save_and_reset(self.next_option(self.enter_tuning()))
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.stop()
        self.assertIsNone(self.machine.variable('PlatformConfig', PLATFORM_GUID))
