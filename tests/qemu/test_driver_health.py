"""A driver that reports the health of its disks: listed on the Advanced page, its disks on a page of their own with
their states; a click on a disk that asks for a repair repairs it and shows the driver's message."""

from PIL import ImageChops

from setup_session import SetupSession

HEALTH_VENDOR = 'C4A7E0B2-5D19-4F3E-8B6A-2E9F1D7C3A58'
HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
PAGE = (0, 130, 770, 620)
FIRST_DISK = (150, 194)
# The states of the two disks' rows, after their names.
STATES = ((120, 184, 400, 206), (120, 224, 400, 246))
OK_BUTTON = (528, 452)
OK_TEAL = (53, 194, 176)
ADVANCED_TAB = 3
# The focus bar of the Advanced list's last row, once the list has scrolled to its end.
LAST_ROW = (17, 596)


def focus_driver_link(session, states):
    """Setup with the driver's disks in those states, on the Advanced page at rest, and the focus on the driver's
    link. The link is the list's last row and End takes the focus there: a key heard twice leaves it where it is,
    where a count of Down keys would run on past the link."""
    session.machine.seed_variable('HealthCheck', HEALTH_VENDOR, bytes(states), attributes=3)
    session.enter_tab(ADVANCED_TAB, 10010)
    session.assertIn(f'Board: health driver for {len(states)} disks: Success', session.machine.log())
    session.press_until('end', lambda: session.machine.screen().getpixel(LAST_ROW) == OK_TEAL, "the driver's link",
                        every=10)
    return session.at_rest(PAGE)


class DriverHealth(SetupSession):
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
        focus_driver_link(self, [1, 1])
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
