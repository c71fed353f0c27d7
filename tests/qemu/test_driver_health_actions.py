"""What a disk's row on the driver-health page does for the states that ask the user: Reboot Required asks first,
and only Ok repairs the disks that wait for a repair and restarts the machine; Configuration Required shows the
driver's message and opens the driver's own configuration form below the row, whose save configures the disk."""
import re

from PIL import ImageChops

import test_driver_health
from setup_session import SetupSession
from test_driver_health import HEADER, HEALTH_VENDOR, PANEL

OK_TEAL = (53, 194, 176)
# The focused button of an Ok/Cancel box, and the lone Ok of a message.
BOX_OK = (600, 455)
BOX_CANCEL = (420, 455)
LONE_OK = (495, 455)
HEALTH_FORM = r'Setup: showing page \d+, form 10026\n'


class DriverHealthActions(SetupSession):
    step = test_driver_health.DriverHealth.step

    def until(self, key, condition, what):
        """A key pressed again only when what it does has not come."""
        for attempt in range(5):
            self.machine.press(key)
            try:
                return self.machine.wait_for(condition, what, patience=10)
            except AssertionError:
                if attempt == 4:
                    raise

    def teal(self, point):
        return lambda: self.machine.screen().getpixel(point) == OK_TEAL

    def open_first_disk(self, states):
        """Setup, the Advanced tab, the health driver's link, and the focus on its first disk."""
        test_driver_health.focus_driver_link(self, states)
        self.step('ret', HEALTH_FORM)
        self.step('down')

    def test_reboot_required_asks_and_only_ok_repairs_and_restarts(self):
        self.open_first_disk([5, 1])
        self.until('ret', self.teal(BOX_OK), 'the question')
        self.machine.screen().save(self.folder / 'reboot.png')
        self.until('left', self.teal(BOX_CANCEL), 'Cancel focused')
        self.until('ret', lambda: not self.teal(BOX_CANCEL)(), 'the question closed')
        # Cancel neither repairs nor restarts, and the page stays.
        self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the frame without a box')
        log = self.machine.log()
        self.assertNotIn('repaired', log)
        self.assertEqual(log.count('Board: started'), 1)
        self.assertEqual(re.findall(r'Setup: showing page \d+, form (\d+)\n', log)[-1], '10026')
        self.until('ret', self.teal(BOX_OK), 'the question again')
        self.until('ret', lambda: 'Board: disk 1 repaired' in self.machine.log(), 'the repair')
        self.machine.wait_for(lambda: self.machine.log().count('Board: started') == 2, 'the restart')
        self.assertNotIn('Board: disk 0 repaired', self.machine.log())

    def test_configuration_required_opens_the_drivers_form_whose_save_configures_the_disk(self):
        self.open_first_disk([2])
        self.until('ret', self.teal(LONE_OK), "the driver's message")
        self.until('ret', lambda: re.search(r'Setup: showing page \d+, form 1\n', self.machine.log()),
                   "the driver's form")
        form = self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the form without a box')
        form.save(self.folder / 'configuration.png')
        self.assertNotIn('configured', self.machine.log())
        # The write cache off: its list opens, the choice above is taken.
        for key in ('down', 'ret', 'up', 'ret'):
            self.step(key)
        self.until('f10', lambda: self.machine.screen().getpixel(HEADER) != PANEL, 'the question before the save')
        self.until('ret', lambda: 'Board: disk 0 configured' in self.machine.log(), 'the save')
        # The write cache off, and the standby timer at its default of 20 minutes.
        self.assertEqual(self.machine.variable('DiskSettings', HEALTH_VENDOR), bytes([0, 20]))

    def test_a_repair_by_keyboard_shows_the_new_state_in_its_row(self):
        self.open_first_disk([1])
        row = test_driver_health.STATES[0]
        before = self.machine.screen().crop(row)
        self.until('ret', lambda: 'Board: disk 0 repaired' in self.machine.log(), 'the repair')
        self.until('ret', lambda: not self.teal(LONE_OK)(), "the driver's message closed")
        self.machine.wait_for_screen(lambda now: ImageChops.difference(now.crop(row), before).getbbox(),
                                     'the row in its new state')
        self.assertEqual(re.findall(r'Setup: showing page \d+, form (\d+)\n', self.machine.log())[-1], '10026')
