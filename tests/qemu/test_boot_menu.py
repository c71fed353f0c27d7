"""F8 at POST opens the graphical boot menu, and the machine boots what was chosen there."""
import re
import subprocess
from pathlib import Path

from harness import MachineTest

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')


class BootMenu(MachineTest):
    def open_the_menu(self):
        stick = self.machine.state.stick
        subprocess.run(['mmd', '-i', stick, '::EFI', '::EFI/BOOT'], check=True)
        subprocess.run(['mcopy', '-i', stick, LOADER, '::EFI/BOOT/BOOTX64.EFI'], check=True)
        self.machine.start()
        option = self.machine.wait_for_log(r'Board: Boot([0-9A-F]{4}) boots UEFI OS on ').group(1)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(
            lambda: self.machine.press('f8') or re.search(r'Setup: boot menu of 1 entries', self.machine.log()),
            'the boot menu')
        # The panel over the black backdrop, with the focused first row lit.
        self.machine.wait_for_screen(lambda image: image.getpixel((512, 210)) != (0, 0, 0), 'the popup')
        return option

    def test_enter_boots_the_entry_chosen(self):
        option = self.open_the_menu()
        self.machine.press('ret')
        self.machine.wait_for_log(rf'Setup: booting entry 0, Boot{option}')
        self.machine.wait_for_log(r'Setup: starting the boot image')
        self.assertNotIn('advanced mode shown', self.machine.log().split('Setup: boot menu of')[-1])

    def test_enter_setup_comes_last_and_opens_the_advanced_mode_without_a_boot(self):
        self.open_the_menu()
        # Enter only once the light has moved, so that it cannot arrive before the list takes keys.
        shown = self.machine.screen()
        self.machine.press('down')
        self.machine.wait_for_change(shown)
        self.machine.press('ret')
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        # The first start may have booted the stick before F8 was seen; after the menu nothing boots.
        after = self.machine.log().split('Setup: boot menu of')[-1]
        self.assertNotIn('Setup: booting', after)

    def test_esc_boots_the_default_order(self):
        option = self.open_the_menu()
        self.machine.press('esc')
        self.machine.wait_for_log(rf'Setup: booting entry 0, Boot{option}')
