"""The reference machine: its state folder and its QEMU command line. ./run and the QEMU tests both start it from here."""
import shutil
import struct
import subprocess
import uuid
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FIRMWARE = ROOT / 'build/firmware'
OVMF = Path('/usr/share/OVMF')
STICK_SIZE = 64 << 20
SECTOR = 512
SYSTEM_PARTITION = uuid.UUID('C12A7328-F81F-11D2-BA4B-00A0C93EC93B')
# The demonstration disk: two system partitions, each with the stand-in operating system as its removable loader.
DEMO_PARTITION_SECTORS = (16 << 20) // SECTOR
DEMO_PARTITIONS = 2
# The board's flash part: a block device whose first block names it, and room for the volume flashed behind it.
FLASH_SIZE = 8 << 20
FLASH_MAGIC = b'VELK FLASH PART\0'
# Disk images by their suffix; any other is taken as raw.
IMAGE_FORMATS = {'.qcow2': 'qcow2', '.vdi': 'vdi', '.vmdk': 'vmdk', '.vhdx': 'vhdx'}


def make_fat_image(path, size, label):
    with open(path, 'wb') as image:
        image.truncate(size)
    subprocess.run(['/usr/sbin/mkfs.vfat', '-n', label, path], check=True, stdout=subprocess.DEVNULL)


class Partition:
    """A partition of a disk image: where it starts and how long it is, in sectors, and what it holds."""

    def __init__(self, first, count, data=b'', name='', kind=SYSTEM_PARTITION, unique=None):
        self.first, self.count, self.data, self.name = first, count, data, name
        self.kind, self.unique = kind, unique or uuid.uuid4()


def partition_table(sectors, partitions):
    """The protective MBR, then the GPT headers and entries at both ends of a disk of that many sectors."""
    entries = b''.join(struct.pack('<16s16sQQQ72s', p.kind.bytes_le, p.unique.bytes_le, p.first, p.first + p.count - 1,
                                   0, p.name.encode('utf-16-le')) for p in partitions).ljust(128 * 128, b'\0')
    last = sectors - 1

    def header(current, backup, entries_at):
        fields = [b'EFI PART', 0x00010000, 92, 0, 0, current, backup, 34, last - 33, uuid.uuid4().bytes_le, entries_at,
                  128, 128, zlib.crc32(entries)]
        layout = '<8sIIIIQQQQ16sQIII'
        fields[3] = zlib.crc32(struct.pack(layout, *fields))
        return struct.pack(layout, *fields).ljust(SECTOR, b'\0')

    mbr = bytearray(SECTOR)
    mbr[446:462] = struct.pack('<B3sB3sII', 0, b'\0\x02\0', 0xEE, b'\xff\xff\xff', 1, min(last, 0xFFFFFFFF))
    mbr[510:512] = b'\x55\xaa'
    return [(0, bytes(mbr)), (1, header(1, last, 2)), (2, entries), (last - 32, entries),
            (last, header(last, 1, last - 32))]


def write_partitioned_disk(path, sectors, partitions):
    with open(path, 'wb') as image:
        image.truncate(sectors * SECTOR)
        for sector, data in partition_table(sectors, partitions):
            image.seek(sector * SECTOR)
            image.write(data)
        for partition in partitions:
            image.seek(partition.first * SECTOR)
            image.write(partition.data)


def make_demo_disk(path, loader):
    """A partitioned disk whose system partitions each carry `loader` as \\EFI\\BOOT\\BOOTX64.EFI."""
    partitions = []
    for number in range(DEMO_PARTITIONS):
        volume = path.with_name(f'{path.name}.{number + 1}')
        make_fat_image(volume, DEMO_PARTITION_SECTORS * SECTOR, f'VELK{number + 1}')
        subprocess.run(['mmd', '-i', volume, '::EFI', '::EFI/BOOT'], check=True)
        subprocess.run(['mcopy', '-i', volume, loader, '::EFI/BOOT/BOOTX64.EFI'], check=True)
        partitions.append(Partition(2048 + number * DEMO_PARTITION_SECTORS, DEMO_PARTITION_SECTORS,
                                    volume.read_bytes(), f'Velk {number + 1}'))
        volume.unlink()
    write_partitioned_disk(path, 2048 + DEMO_PARTITIONS * DEMO_PARTITION_SECTORS + 2048, partitions)


def disk_arguments(path):
    """QEMU's options for a disk image: a CD image (.iso) on the SATA controller, any other as a virtio disk."""
    path = Path(path)
    if not path.is_file():
        raise FileNotFoundError(f'no disk image {path}')
    if path.suffix.lower() == '.iso':
        return ['-drive', f'if=none,id=disk,media=cdrom,readonly=on,format=raw,file={escaped(path)}',
                '-device', 'ide-cd,drive=disk,bus=ide.1']
    image_format = IMAGE_FORMATS.get(path.suffix.lower(), 'raw')
    return ['-drive', f'if=none,id=disk,format={image_format},file={escaped(path)}',
            '-device', 'virtio-blk-pci,drive=disk']


def escaped(path):
    """A path as the value of a QEMU option, where a comma ends the value."""
    return str(path).replace(',', ',,')


class State:
    """What lasts from run to run. Missing files are made."""

    def __init__(self, folder):
        self.folder = Path(folder).resolve()
        self.variables = self.folder / 'vars.fd'
        self.stick = self.folder / 'usb.img'
        self.log = self.folder / 'debug.log'
        self.serial = self.folder / 'serial.log'
        self.disk = self.folder / 'disk.img'
        self.flash = self.folder / 'flash.img'
        self.folder.mkdir(parents=True, exist_ok=True)
        if not self.variables.exists():
            shutil.copyfile(OVMF / 'OVMF_VARS_4M.fd', self.variables)
        if not self.stick.exists():
            make_fat_image(self.stick, STICK_SIZE, 'VELK')

    def flash_part(self):
        """The flash part, made empty when missing: the board then starts from the volume built into it."""
        if not self.flash.exists():
            with open(self.flash, 'wb') as part:
                part.write(FLASH_MAGIC.ljust(SECTOR, b'\0'))
                part.truncate(FLASH_SIZE)
        return self.flash

    def flashed_volume(self):
        """The volume last flashed, or None."""
        data = self.flash.read_bytes() if self.flash.exists() else b''
        length = struct.unpack_from('<Q', data, 16)[0] if len(data) >= 24 else 0
        return data[4096:4096 + length] if data.startswith(FLASH_MAGIC) and length else None

    def demo_disk(self):
        """The demonstration disk, made when missing."""
        if not self.disk.exists():
            make_demo_disk(self.disk, FIRMWARE / 'boot_target.efi')
        return self.disk


def qemu_command(state, board=FIRMWARE / 'board.efi', stick=True, disk=None, flash=False, graphics=True):
    """The machine without a display or a network; the caller adds them. `disk` is the path of a disk image; `flash`
    gives the board its flash part, from which it starts what was flashed last. Without a `board` the firmware starts
    as it would alone, with its boot options and then its shell. Without `graphics` it has no display adapter, and
    its console is a serial terminal written to the state's serial file."""
    command = [
        'qemu-system-x86_64', '-name', 'Velk Setup', '-nodefaults', '-machine', 'q35', '-cpu', 'max', '-m', '512',
        '-drive', f'if=pflash,format=raw,readonly=on,file={OVMF}/OVMF_CODE_4M.fd',
        '-drive', f'if=pflash,format=raw,file={escaped(state.variables)}',
        *(['-kernel', str(board)] if board else []),
        *(['-device', 'VGA,xres=1024,yres=768'] if graphics else ['-serial', f'file:{state.serial}']),
        '-device', 'qemu-xhci', '-device', 'usb-tablet',
        '-chardev', f'file,id=log,path={escaped(state.log)}', '-device', 'isa-debugcon,chardev=log',
    ]
    if stick:
        command += ['-drive', f'if=none,id=stick,format=raw,file={escaped(state.stick)}',
                    '-device', 'usb-storage,drive=stick,removable=on']
    if disk:
        command += disk_arguments(disk)
    if flash:
        command += ['-drive', f'if=none,id=flash,format=raw,file={escaped(state.flash_part())}',
                    '-device', 'virtio-blk-pci,drive=flash']
    return command
