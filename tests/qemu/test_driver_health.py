"""A driver that reports the health of its disks: listed on the Advanced page, its disks on a page of their own with
their states; a click on a disk that asks for a repair repairs it and shows the driver's message."""
import re

from PIL import ImageChops

from harness import MachineTest
from setup_session import press_delete_into_setup

HEALTH_VENDOR = 'C4A7E0B2-5D19-4F3E-8B6A-2E9F1D7C3A58'
HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
TAB_BAR = (0, 88, 776, 132)
PAGE = (0, 130, 770, 620)
FIRST_DISK = (150, 194)
# The states of the two disks' rows, after their names.
STATES = ((120, 184, 400, 206), (120, 224, 400, 246))
OK_BUTTON = (528, 452)
OK_TEAL = (53, 194, 176)
ADVANCED_TAB = 3


class DriverHealth(MachineTest):
    def step(self, key, pattern=None):
        """Presses a key until the page shows what it does, or until the log says so."""
        before = self.machine.screen()
        for attempt in range(5):
            self.machine.press(key)
            try:
                if pattern:
                    return self.machine.wait_for_log(pattern, patience=10)
                return self.machine.wait_for_change(before, box=PAGE)
            except AssertionError:
                if attempt == 4:
                    raise

    def test_two_disks_that_need_repair_are_listed_and_a_click_repairs_one(self):
        self.machine.seed_variable('HealthCheck', HEALTH_VENDOR, b'\x01\x01', attributes=3)
        self.machine.start()
        self.machine.wait_for_log(r'Board: health driver for 2 disks: Success')
        press_delete_into_setup(self.machine)
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        for _ in range(ADVANCED_TAB - 1):
            self.machine.press('right')
            screen = self.machine.wait_for_change(screen, box=TAB_BAR)
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10010')
        # The driver's link follows the six links to forms and one link for each device page.
        devices = set(re.findall(r'Setup: device page (\d+) is', self.machine.log()))
        for _ in range(len(devices) + 7):
            self.step('down')
        listed = self.step('ret', r'Setup: control \d+ stands for (\d+) entries of list \d+\n'
                                  r'Setup: showing page \d+, form 10026')
        self.assertEqual(listed[1], '2')
        pages = self.machine.wait_for_screen(lambda now: self.states_differ(now) is False, 'both disks in one state')
        pages.save(self.folder / 'disks.png')
        for attempt in range(5):
            self.machine.click(*FIRST_DISK)
            try:
                self.machine.wait_for_log(r'Board: disk 0 repaired', patience=10)
                break
            except AssertionError:
                if attempt == 4:
                    raise
        self.machine.wait_for_screen(lambda now: now.getpixel(OK_BUTTON) == OK_TEAL, "the driver's message")
        self.machine.wait_for(lambda: self.machine.press('ret') or self.machine.screen().getpixel(OK_BUTTON) != OK_TEAL,
                              'the message closed')
        # The repaired disk's row shows its new state.
        self.machine.wait_for_screen(lambda now: self.states_differ(now), 'the two disks in different states')
        self.assertNotIn('disk 1 repaired', self.machine.log())

    @staticmethod
    def states_differ(screen):
        first, second = (screen.crop(box) for box in STATES)
        return ImageChops.difference(first, second).getbbox() is not None
