"""How quickly the setup answers in QEMU, with the page slide off: from a key to the settled screen for a focus move
and for a page change (medians of 20), and from the Delete that the POST flow took to the drawn advanced mode,
against the time the firmware took to reach the board. Times are the host's; the screen is read every 10 to 15 ms,
so each figure is late by at most one read."""
import statistics
import sys
import tempfile
import time

from PIL import ImageChops

from harness import Machine

SETUP_VENDOR = 'EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9'
PAGE_ANIMATION_BYTE = 453  # 1: off
# The tab bar, the page and its help: no clock, no hardware monitor, nothing else that moves by itself.
PAGE_BOX = (0, 88, 775, 712)
HEADER, PANEL = (600, 40), (0x16, 0x1F, 0x2A)
SETTLED = 0.3  # seconds without a change
RUNS = 20
LIMITS = {'focus': 0.050, 'page': 0.170, 'entry_share': 0.25}


def page_of(machine):
    return machine.screen().crop(PAGE_BOX)


def same(a, b):
    return ImageChops.difference(a, b).getbbox() is None


def settle_time(machine, key, before):
    """Seconds from the key to the first read of the screen that it then keeps."""
    pressed = time.monotonic()
    machine.press(key)
    changed_at, last = None, before
    deadline = pressed + 10
    while time.monotonic() < deadline:
        now = page_of(machine)
        read = time.monotonic()
        if not same(now, last):
            changed_at, last = read, now
        elif changed_at and read - changed_at >= SETTLED:
            return changed_at - pressed, now
    raise SystemExit(f'response: the screen never settled after {key}')


def median_of_pairs(machine, there, back):
    """The median settle time of RUNS keys, alternately `there` and `back`."""
    times, picture = [], page_of(machine)
    for run in range(RUNS):
        seconds, picture = settle_time(machine, there if run % 2 == 0 else back, picture)
        times.append(seconds)
    return statistics.median(times)


def with_slides_off(machine):
    """A first start lets the board make its "Setup" variable; the slide is turned off in it for the next."""
    machine.start()
    machine.wait_for_log(r'Setup: POST manager installed')
    machine.stop()
    setup = bytearray(machine.variable('Setup', SETUP_VENDOR))
    setup[PAGE_ANIMATION_BYTE] = 1
    machine.seed_variable('Setup', SETUP_VENDOR, bytes(setup))


def main():
    with tempfile.TemporaryDirectory() as folder:
        machine = Machine(folder)
        try:
            with_slides_off(machine)
            started = time.monotonic()
            machine.start()
            machine.wait_for_log(r'Board: started')
            firmware = time.monotonic() - started
            machine.wait_for_log(r'Setup: POST manager installed')
            machine.wait_for(lambda: machine.press('delete') or 'entering setup' in machine.log(), 'setup')
            taken = time.monotonic()
            machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
            entry = time.monotonic() - taken
            machine.wait_for_log(r'Setup: showing page \d+, form 10004')
            time.sleep(2)
            # Tuning and Advanced are the tabs after Main, whose clock row ticks.
            machine.press('right')
            machine.wait_for_log(r'Setup: showing page \d+, form 10009')
            time.sleep(1)
            page = median_of_pairs(machine, 'right', 'left')
            settle_time(machine, 'right', page_of(machine))
            focus = median_of_pairs(machine, 'down', 'up')
        finally:
            machine.stop()
    share = entry / firmware
    print(f'response_focus_move_seconds {focus:.3g} {LIMITS["focus"]:g}')
    print(f'response_page_change_seconds {page:.3g} {LIMITS["page"]:g}')
    print(f'response_delete_to_advanced_mode_seconds {entry:.3g} {firmware * LIMITS["entry_share"]:.3g}')
    over = focus > LIMITS['focus'] or page > LIMITS['page'] or share > LIMITS['entry_share']
    return 1 if over else 0


if __name__ == '__main__':
    sys.exit(main())
