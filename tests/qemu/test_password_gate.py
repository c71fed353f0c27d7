"""No way past the start-up password: neither Escape nor the hot keys, nor an operating system's request for the next
boot or for the setup, reach a boot or the setup before the password has been given."""
import struct
import subprocess
import time
from pathlib import Path

from PIL import ImageChops

import nvram
from harness import PATIENCE, MachineTest
from test_passwords import ENGINE_VARIABLES, PROMPT_BLUE, PROMPT_BOX, digest

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')
BOOT_TO_SETUP = 1
# A cell at the end of the entry field, light grey while the field waits for a password.
FIELD = (560, 386)
FIELD_ROW = (440, 376, 620, 396)
FIELD_GREY = (152, 152, 152)


def seed_gate(machine, admin=None):
    """Puts the loader on the stick as its default boot file and stores the user's password, user2, and the
    administrator's when one is given."""
    stick = machine.state.stick
    subprocess.run(['mmd', '-i', stick, '::EFI', '::EFI/BOOT'], check=True)
    subprocess.run(['mcopy', '-i', stick, LOADER, '::EFI/BOOT/BOOTX64.EFI'], check=True)
    stored = bytearray(81)
    stored[0:40] = digest('user2')
    if admin is not None:
        stored[40:80] = digest(admin)
    machine.seed_variable('TyvUxeSetup', ENGINE_VARIABLES, bytes(stored))


def type_into_prompt(machine, text):
    """The prompt empties the keyboard as it begins to read, so the first key is pressed again until the field shows
    it; each other key once the field shows the one before."""
    screen = machine.screen()
    keys = machine.keys_of(text)
    for attempt in range(6):
        machine.press(keys[0])
        try:
            screen = machine.wait_for_change(screen, patience=10)
            break
        except AssertionError:
            if attempt == 5:
                raise
    for key in keys[1:]:
        machine.press(key)
        screen = machine.wait_for_change(screen)
    return screen


class PasswordGate(MachineTest):
    def setUp(self):
        super().setUp()
        seed_gate(self.machine)

    def prompt_shown(self, now):
        return now.getpixel(PROMPT_BOX) == PROMPT_BLUE

    def field_ready(self):
        """Enter closes the message of a wrong try; it is pressed again only when it went unheard."""
        deadline = time.monotonic() + PATIENCE
        while self.machine.screen().getpixel(FIELD) != FIELD_GREY:
            self.assertLess(time.monotonic(), deadline, 'the password field never came back')
            before = self.machine.screen()
            self.machine.press('ret')
            try:
                self.machine.wait_for_screen(
                    lambda now: ImageChops.difference(now.crop(FIELD_ROW), before.crop(FIELD_ROW)).getbbox(),
                    'the message closed', patience=10)
            except AssertionError:
                pass

    def enter(self, text):
        self.field_ready()
        type_into_prompt(self.machine, text)
        self.machine.press('ret')

    def assert_nothing_passed(self):
        log = self.machine.log()
        for passed in ('starting the boot image', 'advanced mode shown', 'booting Boot'):
            self.assertNotIn(passed, log)

    def test_escape_and_the_hot_keys_neither_pass_the_prompt_nor_cost_a_try(self):
        self.machine.seed_variable('BootNext', nvram.GLOBAL, struct.pack('<H', 1))
        self.machine.start()
        self.machine.wait_for_log(r'Progress code 03051006')
        self.machine.wait_for_screen(self.prompt_shown, 'the password box')
        for key in ['esc'] * 5 + ['f8', 'f11', 'delete', 'f12']:
            self.machine.press(key)
        self.machine.wait_for_screen(self.prompt_shown, 'the box still there')
        self.assert_nothing_passed()
        # Two wrong entries, each told with a message that Enter closes, then the right one: the Escapes cost nothing.
        for _ in range(2):
            self.enter('wrong')
            self.machine.wait_for_screen(lambda now: now.getpixel(FIELD) != FIELD_GREY, 'the message of a wrong try')
        self.assert_nothing_passed()
        self.enter('user2')
        self.machine.wait_for_log(r'Setup: starting the boot image')
        self.assertNotIn('Error code 03051001', self.machine.log())

    def test_a_request_for_the_setup_waits_for_the_password_too(self):
        self.machine.seed_variable('OsIndications', nvram.GLOBAL, struct.pack('<Q', BOOT_TO_SETUP))
        self.machine.start()
        self.machine.wait_for_log(r'Progress code 03051006')
        self.machine.wait_for_screen(self.prompt_shown, 'the password box')
        self.assert_nothing_passed()
