"""A short-form boot option, a hard-drive node and a file, starts a loader that nobody here wrote from a disk with
a partition table: the engine finds the partition by its signature among the disks the firmware found."""
import struct
import subprocess
import uuid
from pathlib import Path

import machine
import nvram
from harness import MachineTest

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')
LOADER_PATH = r'\EFI\VELK\LOADER.EFI'
DISK_SECTORS = (64 << 20) // machine.SECTOR
FIRST = 2048
COUNT = (40 << 20) // machine.SECTOR
OPTION = 0x0100


def node(kind, sub_kind, data):
    return struct.pack('<BBH', kind, sub_kind, 4 + len(data)) + data


def short_form_path(partition):
    hard_drive = struct.pack('<IQQ16sBB', 1, FIRST, COUNT, partition.bytes_le, 2, 2)
    file = (LOADER_PATH + '\0').encode('utf-16-le')
    return node(4, 1, hard_drive) + node(4, 4, file) + b'\x7f\xff\x04\x00'


def load_option(description, path):
    return struct.pack('<IH', 1, len(path)) + (description + '\0').encode('utf-16-le') + path


class ShortFormBoot(MachineTest):
    def make_disk(self, partition):
        volume = self.folder / 'esp.img'
        machine.make_fat_image(volume, COUNT * machine.SECTOR, 'VELKESP')
        subprocess.run(['mmd', '-i', volume, '::EFI', '::EFI/VELK'], check=True)
        subprocess.run(['mcopy', '-i', volume, LOADER, '::EFI/VELK/LOADER.EFI'], check=True)
        disk = self.folder / 'disk.img'
        machine.write_partitioned_disk(
            disk, DISK_SECTORS, [machine.Partition(FIRST, COUNT, volume.read_bytes(), 'Velk', unique=partition)])
        return disk

    def test_a_loader_on_a_partitioned_disk_is_started_by_its_short_form_option(self):
        partition = uuid.uuid4()
        disk = self.make_disk(partition)
        self.machine.seed_variable(f'Boot{OPTION:04X}', nvram.GLOBAL,
                                   load_option('Loader on the disk', short_form_path(partition)))
        self.machine.seed_variable('BootOrder', nvram.GLOBAL, struct.pack('<H', OPTION))
        self.machine.start(disk=disk)
        self.machine.wait_for_log(rf'Setup: booting Boot{OPTION:04X}')
        self.machine.wait_for_log(r'Setup: starting the boot image')
        # The loader has no entries, and says so on its own screen; it does not return to the flow.
        before = self.machine.screen()
        self.machine.wait_for_change(before)
        self.assertNotIn(f'Boot{OPTION:04X} returned', self.machine.log())

