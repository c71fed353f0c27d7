"""The POST flow boots a loader that nobody here wrote, from the option that the board makes for its volume."""
import subprocess
from pathlib import Path

from harness import MachineTest

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')


class Boot(MachineTest):
    def test_a_removable_loader_on_the_stick_is_booted(self):
        stick = self.machine.state.stick
        subprocess.run(['mmd', '-i', stick, '::EFI', '::EFI/BOOT'], check=True)
        subprocess.run(['mcopy', '-i', stick, LOADER, '::EFI/BOOT/BOOTX64.EFI'], check=True)
        self.machine.start()
        option = self.machine.wait_for_log(r'Board: Boot([0-9A-F]{4}) boots UEFI OS on ').group(1)
        self.machine.wait_for_log(rf'Setup: booting Boot{option}')
        self.machine.wait_for_log(r'Setup: starting the boot image')
        # The loader has no entries, and says so on its own screen; the flow waits for it.
        before = self.machine.screen()
        self.machine.wait_for_change(before)
        self.assertNotIn(f'Boot{option} returned', self.machine.log())
