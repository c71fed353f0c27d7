"""The pages of the stock firmware's own form sets are reached through the Advanced tab's device links."""

from harness import MachineTest
from setup_session import press_delete_into_setup

FIRST_DEVICE_LINK = (132, 440)
TAB_Y = 100
ADVANCED_TAB_X = 338


class DevicePages(MachineTest):
    def enter_setup(self):
        self.machine.wait_for_log(r'Setup: POST manager installed')
        press_delete_into_setup(self.machine)
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10004')

    def click_until(self, x, y, pattern):
        """Clicks until the log shows the pattern: a press too short for the pointer's poll goes unseen, so a
        person clicks again."""
        screen = self.machine.screen()
        self.machine.move(x, y)
        self.machine.wait_for_change(screen)
        for attempt in range(5):
            self.machine.button(True)
            # Held while the machine draws a few frames, so that a poll of the pointer finds it down.
            for _ in range(3):
                self.machine.screen()
            self.machine.button(False)
            try:
                return self.machine.wait_for_log(pattern, patience=10)
            except AssertionError:
                if attempt == 4:
                    raise

    def test_the_stock_firmware_s_form_sets_are_listed_and_open(self):
        self.machine.start()
        self.enter_setup()
        # The Advanced page is built before it is shown: one link for each page of another driver's form set,
        # named by the page's title.
        titles = self.click_until(ADVANCED_TAB_X, TAB_Y, r'Setup: control \d+ stands for (\d+) entries of list 18')
        self.assertGreaterEqual(int(titles.group(1)), 4)
        page = self.machine.wait_for_log(r'Setup: device page (\d+) is Secure Boot Configuration').group(1)
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10010')
        # The first link lies under the "Devices" subtitle; its page shows the firmware's own questions.
        self.click_until(*FIRST_DEVICE_LINK, rf'Setup: showing page {page}, form ')
