"""The drive prompt's box, drawn again where it stood before, is drawn whole: once the user gives up with Escape and
the drive stays locked, the box that says so has no holes where the earlier box's cells were the same."""
import subprocess

import test_secure_drive
from harness import MachineTest
from test_secure_drive import LOADER, PROMPT_BLUE, PROMPT_BOX, drive_state

# The box of the message that the drive stays locked, inside its outer edge.
BOX = (242, 338, 758, 428)
BLACK = (0, 0, 0)


class DrivePromptBox(MachineTest):
    prompt = test_secure_drive.SecureDrive.prompt
    enter = test_secure_drive.SecureDrive.enter
    next_try = test_secure_drive.SecureDrive.next_try

    def setUp(self):
        super().setUp()
        stick = self.machine.state.stick
        subprocess.run(['mmd', '-i', stick, '::EFI', '::EFI/BOOT'], check=True)
        subprocess.run(['mcopy', '-i', stick, LOADER, '::EFI/BOOT/BOOTX64.EFI'], check=True)
        self.machine.seed_variable('SecureDrive', test_secure_drive.DRIVE_VENDOR, drive_state('abc'))

    def test_the_locked_message_after_escape_is_drawn_in_a_whole_box(self):
        self.machine.start()
        self.prompt()
        self.enter('xyz')
        self.machine.wait_for_log(r'Board: secure drive refused a user password')
        self.next_try()
        # Escape asks for the master password, which this drive does not take: it stays locked.
        before = self.machine.screen()
        self.machine.press('esc')
        self.machine.wait_for_change(before, box=BOX)
        # The drawing takes a moment; a box with holes stays so.
        whole = self.machine.wait_for_screen(
            lambda now: now.getpixel(PROMPT_BOX) == PROMPT_BLUE and BLACK not in now.crop(BOX).getdata(),
            'the locked box without holes', patience=20)
        whole.save(self.folder / 'locked.png')
        self.machine.wait_for(lambda: 'Error code 03051004' in self.machine.log() or self.machine.press('ret'),
                              'the locked drive reported')
        self.assertNotIn('unlocked', self.machine.log())
