"""The machine that ./run starts: its demonstration disk, whose two boot targets are booted one after the other,
and a disk image of the user's own in its place."""
import subprocess
import sys
from pathlib import Path

import machine
from harness import MachineTest

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')


class DemonstrationDisk(MachineTest):
    def test_the_two_boot_targets_run_in_turn_and_the_second_follows_when_the_first_returns(self):
        self.machine.start(disk=self.machine.state.demo_disk())
        first = self.machine.wait_for_log(r'Boot target: started by Boot([0-9A-F]{4}) from partition 1\n').group(1)
        self.machine.wait_for_screen(lambda now: now.getbbox() is not None, 'the boot target on the screen')
        self.assertNotIn('Boot target: returning', self.machine.log())
        self.machine.screen().save(self.folder / 'boot_target.png')
        self.machine.press('spc')
        self.machine.wait_for_log(r'Boot target: returning')
        second = self.machine.wait_for_log(r'Boot target: started by Boot([0-9A-F]{4}) from partition 2\n').group(1)
        self.assertNotEqual(first, second)


class RunWithDisk(MachineTest):
    def run_machine(self, *arguments):
        """./run without its build step, headless, with the test's own state folder."""
        command = [sys.executable, '-B', str(machine.ROOT / 'tools/run_machine.py'), '--headless',
                   '--state', str(self.folder), *arguments]
        return subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)

    def test_a_disk_image_of_ones_own_is_attached_and_its_loader_booted(self):
        volume = self.folder / 'volume.img'
        machine.make_fat_image(volume, 32 << 20, 'OWN')
        subprocess.run(['mmd', '-i', volume, '::EFI', '::EFI/BOOT'], check=True)
        subprocess.run(['mcopy', '-i', volume, LOADER, '::EFI/BOOT/BOOTX64.EFI'], check=True)
        disk = self.folder / 'own,disk.img'
        sectors = 2048 + (32 << 20) // machine.SECTOR + 2048
        machine.write_partitioned_disk(disk, sectors, [machine.Partition(2048, (32 << 20) // machine.SECTOR,
                                                                         volume.read_bytes(), 'Own')])
        self.machine.state.log.write_bytes(b'')
        process = self.run_machine('--disk', str(disk))
        watcher = self.machine
        watcher.process, watcher.log_position = process, 0
        try:
            option = watcher.wait_for_log(r'Board: Boot([0-9A-F]{4}) boots UEFI OS on ').group(1)
            # ./run gives the POST a countdown of 5 seconds.
            watcher.wait_for_log(r'Setup: waiting 50 tenths of a second for POST keys')
            watcher.wait_for_log(rf'Setup: booting Boot{option}')
            watcher.wait_for_log(r'Setup: starting the boot image')
        finally:
            process.terminate()
            process.wait()
            watcher.process = None
        # The demonstration disk stays out of it.
        self.assertFalse((self.folder / 'disk.img').exists())
        self.assertNotIn('Boot target:', watcher.log())

    def test_a_missing_image_is_refused_before_the_machine_starts(self):
        process = self.run_machine('--disk', str(self.folder / 'missing.img'))
        _, errors = process.communicate(timeout=60)
        self.assertNotEqual(process.returncode, 0)
        self.assertIn('missing.img', errors)
