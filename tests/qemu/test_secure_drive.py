"""A drive with a user password, as its owner meets it at power-on: asked for under the drive's port and name before
anything boots, opened by the right password, left locked after too many wrong ones, frozen before the system
starts."""
import hashlib
import subprocess
from pathlib import Path

from harness import MachineTest

LOADER = Path('/usr/lib/systemd/boot/efi/systemd-bootx64.efi')

DRIVE_VENDOR = '2F6C0B1E-7A4D-4E58-9C3B-81D5E6A2F407'
# Inside the text-mode password box in the middle of the screen.
PROMPT_BOX = (440, 410)
PROMPT_BLUE = (0, 0, 152)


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

    def enter(self, text):
        """The prompt empties the keyboard before it reads; each key is pressed once the field shows the last."""
        screen = self.machine.screen()
        for key in self.machine.keys_of(text):
            self.machine.press(key)
            screen = self.machine.wait_for_change(screen)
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
                self.machine.wait_for(lambda: self.machine.press('ret') or self.machine.screen().getpixel(
                    PROMPT_BOX) == PROMPT_BLUE, 'the next try')
        # The drive stays locked, which the box says until Enter is pressed; the screen is not left black.
        locked = self.machine.wait_for_screen(lambda now: now.getpixel(PROMPT_BOX) == PROMPT_BLUE, 'the locked message')
        locked.save(self.folder / 'locked.png')
        self.machine.wait_for(lambda: 'Error code 03051004' in self.machine.log() or self.machine.press('ret'),
                              'the locked drive reported')
        self.machine.wait_for_log(r'Setup: starting the boot image')
        self.assertNotIn('unlocked', self.machine.log())
