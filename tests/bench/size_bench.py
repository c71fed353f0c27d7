"""The size of the driver, and of the board's whole volume with its fonts and pictures once compressed, against what
fits a board's flash beside the firmware."""
import lzma
import sys
from pathlib import Path

BUILD = Path('build/firmware')
DRIVER_LIMIT = 2.5 * 1024 * 1024
VOLUME_LIMIT = 2 * 1024 * 1024


def main():
    driver = (BUILD / 'SetupDxe.efi').stat().st_size
    # The board carries the setup's pictures in a driver of its own; they count beside the volume.
    shipped = (BUILD / 'board.fv').read_bytes() + (BUILD / 'generated' / 'pictures.pkg').read_bytes()
    volume = len(lzma.compress(shipped, preset=9 | lzma.PRESET_EXTREME))
    print(f'size_driver_bytes {driver} {DRIVER_LIMIT:.0f}')
    print(f'size_volume_xz_bytes {volume} {VOLUME_LIMIT:.0f}')
    return 1 if driver > DRIVER_LIMIT or volume > VOLUME_LIMIT else 0


if __name__ == '__main__':
    sys.exit(main())
