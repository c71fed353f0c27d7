"""The boot order is changed on the Boot tab, saved, and the next start obeys it; another driver's own form set is
reached through the Advanced tab's device links."""
import re
import shutil
import subprocess
from pathlib import Path

from harness import MachineTest

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')
# The value of the first boot position on the Boot tab, and the second option in its opened list.
FIRST_POSITION = (627, 471)
SECOND_OPTION = (627, 555)
TAB_BAR = (0, 88, 776, 132)
TAB_Y = 100
ADVANCED_TAB_X = 338
BOOT_TAB_X = 511


class BootOrder(MachineTest):
    def start_with_two_sticks(self):
        stick = self.machine.state.stick
        subprocess.run(['mmd', '-i', stick, '::EFI', '::EFI/BOOT'], check=True)
        subprocess.run(['mcopy', '-i', stick, LOADER, '::EFI/BOOT/BOOTX64.EFI'], check=True)
        self.second = shutil.copy(stick, self.folder / 'second.img')
        return self.machine.start('-drive', f'if=none,id=second,format=raw,file={self.second}',
                                  '-device', 'usb-storage,drive=second,removable=on')

    def enter_setup(self):
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10004')

    def open_tab(self, form, x):
        """Clicks the tab at x; a press too short for the pointer's poll goes unseen, so a person clicks again."""
        screen = self.machine.screen()
        self.machine.move(x, TAB_Y)
        self.machine.wait_for_change(screen, box=TAB_BAR)
        for attempt in range(5):
            self.machine.button(True)
            # Held while the machine draws a few frames, so that a poll of the pointer finds it down.
            for _ in range(3):
                self.machine.screen()
            self.machine.button(False)
            try:
                return self.machine.wait_for_log(rf'Setup: showing page (\d+), form {form}', patience=10)
            except AssertionError:
                if attempt == 4:
                    raise

    def test_the_order_chosen_on_the_boot_tab_is_the_order_of_the_next_start(self):
        self.start_with_two_sticks()
        self.enter_setup()
        first = re.search(r'Board: Boot([0-9A-F]{4}) boots UEFI OS on .*Usb\(1,0\)', self.machine.log()).group(1)
        second = re.search(r'Board: Boot([0-9A-F]{4}) boots UEFI OS on .*Usb\(2,0\)', self.machine.log()).group(1)
        self.open_tab(10015, BOOT_TAB_X)
        self.machine.wait_for_log(r'Setup: control \d+ stands for 2 entries of list 11')
        screen = self.machine.screen()
        self.machine.click(*FIRST_POSITION)
        screen = self.machine.wait_for_change(screen)
        self.machine.click(*SECOND_OPTION)
        self.machine.wait_for_change(screen)
        self.machine.press('f10')
        # The save resets the machine, and the start after it boots the second stick first.
        self.machine.wait_for(lambda: self.machine.log().count('Board: running the POST flow') >= 2, 'the reset')
        self.machine.wait_for_log(rf'Setup: booting Boot{second}')
        order = self.machine.variable('BootOrder')
        self.assertEqual([int.from_bytes(order[i:i + 2], 'little') for i in range(0, len(order), 2)][:2],
                         [int(second, 16), int(first, 16)])

    def test_the_stock_firmware_s_form_sets_are_listed_and_open(self):
        self.machine.start()
        self.enter_setup()
        self.open_tab(10010, ADVANCED_TAB_X)
        # One link for each page of another driver's form set, named by the page's title.
        titles = self.machine.wait_for_log(r'Setup: control \d+ stands for (\d+) entries of list 18')
        self.assertGreaterEqual(int(titles.group(1)), 4)
        page = self.machine.wait_for_log(r'Setup: device page (\d+) is Secure Boot Configuration').group(1)
        # The first link lies under the "Devices" subtitle.
        self.machine.click(132, 465)
        self.machine.wait_for_log(rf'Setup: showing page {page}, form ')
