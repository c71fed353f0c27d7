"""A short-form boot option, a hard-drive node and a file, starts a loader that nobody here wrote from a disk with
a partition table: the engine finds the partition by its signature among the disks the firmware found."""
import struct
import subprocess
import uuid
import zlib
from pathlib import Path

import machine
import nvram
from harness import MachineTest

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')
LOADER_PATH = r'\EFI\VELK\LOADER.EFI'
SECTOR = 512
DISK_SECTORS = (64 << 20) // SECTOR
FIRST = 2048
COUNT = (40 << 20) // SECTOR
SYSTEM_PARTITION = uuid.UUID('C12A7328-F81F-11D2-BA4B-00A0C93EC93B')
OPTION = 0x0100


def partition_table(partition):
    """The protective MBR, then the GPT headers and entries at both ends of the disk."""
    entry = struct.pack('<16s16sQQQ72s', SYSTEM_PARTITION.bytes_le, partition.bytes_le, FIRST, FIRST + COUNT - 1, 0,
                        'Velk'.encode('utf-16-le'))
    entries = entry.ljust(128 * 128, b'\0')
    last = DISK_SECTORS - 1

    def header(current, backup, entries_at):
        fields = [b'EFI PART', 0x00010000, 92, 0, 0, current, backup, 34, last - 33, uuid.uuid4().bytes_le, entries_at,
                  128, 128, zlib.crc32(entries)]
        layout = '<8sIIIIQQQQ16sQIII'
        crc = zlib.crc32(struct.pack(layout, *fields))
        fields[3] = crc
        return struct.pack(layout, *fields).ljust(SECTOR, b'\0')

    mbr = bytearray(SECTOR)
    mbr[446:462] = struct.pack('<B3sB3sII', 0, b'\0\x02\0', 0xEE, b'\xff\xff\xff', 1, min(last, 0xFFFFFFFF))
    mbr[510:512] = b'\x55\xaa'
    return [(0, bytes(mbr)), (1, header(1, last, 2)), (2, entries), (last - 32, entries),
            (last, header(last, 1, last - 32))]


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
        machine.make_fat_image(volume, COUNT * SECTOR, 'VELKESP')
        subprocess.run(['mmd', '-i', volume, '::EFI', '::EFI/VELK'], check=True)
        subprocess.run(['mcopy', '-i', volume, LOADER, '::EFI/VELK/LOADER.EFI'], check=True)
        disk = self.folder / 'disk.img'
        with open(disk, 'wb') as image:
            image.truncate(DISK_SECTORS * SECTOR)
            for sector, data in partition_table(partition):
                image.seek(sector * SECTOR)
                image.write(data)
            image.seek(FIRST * SECTOR)
            image.write(volume.read_bytes())
        return disk

    def test_a_loader_on_a_partitioned_disk_is_started_by_its_short_form_option(self):
        partition = uuid.uuid4()
        disk = self.make_disk(partition)
        self.machine.seed_variable(f'Boot{OPTION:04X}', nvram.GLOBAL,
                                   load_option('Loader on the disk', short_form_path(partition)))
        self.machine.seed_variable('BootOrder', nvram.GLOBAL, struct.pack('<H', OPTION))
        self.machine.start('-drive', f'if=none,id=disk,format=raw,file={machine.escaped(disk)}',
                           '-device', 'virtio-blk-pci,drive=disk')
        self.machine.wait_for_log(rf'Setup: booting Boot{OPTION:04X}')
        self.machine.wait_for_log(r'Setup: starting the boot image')
        # The loader has no entries, and says so on its own screen; it does not return to the flow.
        before = self.machine.screen()
        self.machine.wait_for_change(before)
        self.assertNotIn(f'Boot{OPTION:04X} returned', self.machine.log())

