"""The reference machine: its state folder and its QEMU command line. ./run and the QEMU tests both start it from here."""
import shutil
import subprocess
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
FIRMWARE = ROOT / 'build/firmware'
OVMF = Path('/usr/share/OVMF')
STICK_SIZE = 64 << 20


def make_fat_image(path, size, label):
    with open(path, 'wb') as image:
        image.truncate(size)
    subprocess.run(['/usr/sbin/mkfs.vfat', '-n', label, path], check=True, stdout=subprocess.DEVNULL)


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
        self.folder.mkdir(parents=True, exist_ok=True)
        if not self.variables.exists():
            shutil.copyfile(OVMF / 'OVMF_VARS_4M.fd', self.variables)
        if not self.stick.exists():
            make_fat_image(self.stick, STICK_SIZE, 'VELK')


def qemu_command(state, board=FIRMWARE / 'board.efi', stick=True):
    """The machine without a display or a network; the caller adds them."""
    command = [
        'qemu-system-x86_64', '-name', 'Velk Setup', '-nodefaults', '-machine', 'q35', '-cpu', 'max', '-m', '512',
        '-drive', f'if=pflash,format=raw,readonly=on,file={OVMF}/OVMF_CODE_4M.fd',
        '-drive', f'if=pflash,format=raw,file={escaped(state.variables)}',
        '-kernel', str(board),
        '-device', 'VGA,xres=1024,yres=768',
        '-device', 'qemu-xhci', '-device', 'usb-tablet',
        '-chardev', f'file,id=log,path={escaped(state.log)}', '-device', 'isa-debugcon,chardev=log',
    ]
    if stick:
        command += ['-drive', f'if=none,id=stick,format=raw,file={escaped(state.stick)}',
                    '-device', 'usb-storage,drive=stick,removable=on']
    return command
