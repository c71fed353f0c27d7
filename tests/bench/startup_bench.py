"""The road from the driver's entry to the start of the boot target, with a boot timeout of 0, against the time
the firmware took to reach the board, in one QEMU run. Times are the host's, taken as each line reaches the log."""
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import nvram
from harness import Machine

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')
MARKS = {'board': 'Board: started', 'entry': 'Setup: driver entered', 'boot': 'Setup: starting the boot image'}
SHARE_LIMIT = 0.25
PATIENCE = 240


def times_of_marks(machine, started):
    """The host's time at which each mark first shows in the log, polled every few milliseconds."""
    seen = {}
    deadline = started + PATIENCE
    while len(seen) < len(MARKS):
        if time.monotonic() > deadline or machine.process.poll() is not None:
            raise SystemExit(f'startup: the log never showed {set(MARKS) - set(seen)}')
        log = machine.log()
        now = time.monotonic()
        for name, text in MARKS.items():
            if name not in seen and text in log:
                seen[name] = now
        time.sleep(0.002)
    return seen


def main():
    with tempfile.TemporaryDirectory() as folder:
        machine = Machine(folder)
        stick = machine.state.stick
        subprocess.run(['mmd', '-i', stick, '::EFI', '::EFI/BOOT'], check=True)
        subprocess.run(['mcopy', '-i', stick, LOADER, '::EFI/BOOT/BOOTX64.EFI'], check=True)
        machine.seed_variable('Timeout', nvram.GLOBAL, struct.pack('<H', 0))
        started = time.monotonic()
        machine.start()
        try:
            seen = times_of_marks(machine, started)
        finally:
            machine.stop()
    firmware = seen['board'] - started
    driver = seen['boot'] - seen['entry']
    share = driver / firmware
    print(f'startup_driver_to_boot_seconds {driver:.3g} {firmware * SHARE_LIMIT:g}')
    print(f'startup_share_of_firmware_time {share:.3g} {SHARE_LIMIT:g}')
    return 1 if share > SHARE_LIMIT else 0


if __name__ == '__main__':
    sys.exit(main())
