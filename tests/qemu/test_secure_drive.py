"""A drive with a user password, as its owner meets it at power-on: asked for under the drive's port and name before
anything boots, opened by the right password, left locked after too many wrong ones, frozen before the system
starts."""
import hashlib
import subprocess
from pathlib import Path

from harness import MachineTest
from setup_session import press_delete_into_setup
from test_password_gate import type_into_prompt

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')

DRIVE_VENDOR = '2F6C0B1E-7A4D-4E58-9C3B-81D5E6A2F407'
HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
TAB_BAR = (0, 88, 776, 132)
BOOT_TAB = 5
# The link to the Security form follows the Boot page's settings, whose number depends on CSM Support.
SECURITY_ROWS = ((68, 385), (68, 425), (68, 465), (68, 505))
# The drive's row under the setup's passwords, and the user password's row on the drive's page.
DRIVE_ROW = (150, 354)
DRIVE_USER_ROW = (116, 314)
RAISED = (0x1F, 0x2B, 0x39)
DIALOG_BAR = (700, 240)
DIALOG_FIELDS = (500, 290, 780, 420)
# Inside the text-mode password box in the middle of the screen.
PROMPT_BOX = (440, 410)
PROMPT_BLUE = (0, 0, 152)
# A cell of the empty password field, light grey while the prompt waits for a password.
FIELD = (380, 383)
FIELD_GREY = (152, 152, 152)


def drive_state(user, master=None):
    """What the drive keeps: its flags, then the digests of the 33 bytes that set each password."""
    def digest(text):
        return hashlib.sha256(text.upper().encode('ascii').ljust(33, b'\0')).digest()
    flags = 1 | (2 if master else 0)
    return bytes([flags]) + digest(user) + (digest(master) if master else bytes(32))


class SecureDrive(MachineTest):
    def setUp(self):
        super().setUp()
        # Something to boot, so that the start goes on past the drive to a loader.
        stick = self.machine.state.stick
        subprocess.run(['mmd', '-i', stick, '::EFI', '::EFI/BOOT'], check=True)
        subprocess.run(['mcopy', '-i', stick, LOADER, '::EFI/BOOT/BOOTX64.EFI'], check=True)
        self.machine.seed_variable('SecureDrive', DRIVE_VENDOR, drive_state('abc'))

    def prompt(self):
        self.machine.wait_for_log(r'Board: secure drive on port 2, locked')
        return self.machine.wait_for_screen(lambda now: now.getpixel(PROMPT_BOX) == PROMPT_BLUE, 'the drive prompt')

    def next_try(self):
        """Enter closes the message of a wrong try. An Enter that reached the empty field would be a try of its own, so
        it is pressed again only while the field is not back."""
        field_back = lambda now: now.getpixel(FIELD) == FIELD_GREY
        self.machine.wait_for_screen(lambda now: not field_back(now), 'the message of a wrong try')
        for _ in range(6):
            self.machine.press('ret')
            try:
                return self.machine.wait_for_screen(field_back, 'the field again', patience=10)
            except AssertionError:
                pass
        self.fail('the field never came back')

    def enter(self, text):
        """The prompt empties the keyboard before it reads; each key is pressed once the field shows the last."""
        type_into_prompt(self.machine, text)
        self.machine.press('ret')

    def test_the_user_password_unlocks_the_drive_before_the_boot_which_freezes_it(self):
        self.machine.start()
        self.prompt()
        self.enter('abc')
        self.machine.wait_for_log(r'Board: secure drive unlocked with the user password')
        self.machine.wait_for_log(r'Board: secure drive frozen')
        self.machine.wait_for_log(r'Setup: starting the boot image')
        self.assertNotIn('Error code 03051004', self.machine.log())

    def test_wrong_passwords_leave_the_drive_locked_and_say_so_and_the_start_goes_on(self):
        self.machine.start()
        self.prompt()
        for attempt in range(3):
            self.enter('xyz')
            self.machine.wait_for_log(r'Board: secure drive refused a user password')
            # "Invalid Password" waits for Enter after each try but the last.
            if attempt < 2:
                self.next_try()
        # The drive stays locked, which the box says until Enter is pressed; the screen is not left black.
        locked = self.machine.wait_for_screen(lambda now: now.getpixel(PROMPT_BOX) == PROMPT_BLUE, 'the locked message')
        locked.save(self.folder / 'locked.png')
        self.machine.wait_for(lambda: 'Error code 03051004' in self.machine.log() or self.machine.press('ret'),
                              'the locked drive reported')
        self.machine.wait_for_log(r'Setup: starting the boot image')
        self.assertNotIn('unlocked', self.machine.log())

    def click_until(self, points, pattern):
        for attempt in range(2 * len(points)):
            self.machine.click(*points[attempt % len(points)])
            try:
                return self.machine.wait_for_log(pattern, patience=10)
            except AssertionError:
                if attempt == 2 * len(points) - 1:
                    raise

    def test_a_user_password_set_in_setup_locks_the_drive_at_the_next_power_on(self):
        self.machine.seed_variable('SecureDrive', DRIVE_VENDOR, bytes(65))
        self.machine.start()
        self.machine.wait_for_log(r'Board: secure drive on port 2, open')
        press_delete_into_setup(self.machine)
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        for _ in range(BOOT_TAB - 1):
            self.machine.press('right')
            screen = self.machine.wait_for_change(screen, box=TAB_BAR)
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10015')
        self.click_until(SECURITY_ROWS, r'Setup: showing page \d+, form 10032')
        self.click_until([DRIVE_ROW], r'Setup: showing page \d+, form 10027')
        self.click_until([DRIVE_USER_ROW], r'Setup: password dialog for question \d+')
        self.machine.wait_for_screen(lambda now: now.getpixel(DIALOG_BAR) == RAISED, 'the password dialog')
        # A drive without a password asks for the new one twice; Enter in the last field confirms.
        for text in ('disk1\n', 'disk1'):
            screen = self.machine.screen()
            for key in self.machine.keys_of(text):
                self.machine.press(key)
                screen = self.machine.wait_for_change(screen, box=DIALOG_FIELDS)
        self.machine.press('ret')
        self.machine.wait_for_log(r'Board: secure drive user password set: Success')
        stored = self.machine.wait_for(
            lambda: (now := self.machine.variable('SecureDrive', DRIVE_VENDOR)) and now[0] and now, 'the drive state')
        self.assertEqual(stored, drive_state('disk1')[:33] + bytes(32))
        self.machine.restart()
        self.prompt()
        self.enter('DISK1')
        self.machine.wait_for_log(r'Board: secure drive unlocked with the user password')
