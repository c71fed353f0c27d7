"""Boots that the board enters only when asked: a flash-update boot flashes the capsule that it brings and resets into
the new firmware, or says that it failed and leaves the utility usable; a recovery boot opens the utility without the
method page, and leaving it resets into an ordinary boot."""
import re
import struct
import subprocess

import machine
from harness import MachineTest

STAGED_BOOT = '3E8C5A71-94D2-4B6F-A0C8-1D7E2B94F356'
BOARD_ITEMS = '0024FD50-3BC1-436C-BDDD-2C92515C1285'
CAPSULES = machine.FIRMWARE / 'capsules'
BAR = (24, 660, 1000, 680)
ACCENT = (0x35, 0xC2, 0xB0)
# Two points of a message box's title bar, which lie on plain panels of the page.
BOX_TITLE = ((280, 300), (500, 290))
BOX_COLOUR = (0x1F, 0x2B, 0x39)
DRIVE_ROW = (400, 196)
ROW_HEIGHT = 22
FRAME_HEADER = (600, 40)
FRAME_PANEL = (0x16, 0x1F, 0x2A)
TITLE_BAR = (740, 58)


def keep(picture, name):
    folder = machine.ROOT / 'build/qemu'
    folder.mkdir(exist_ok=True)
    picture.save(folder / name)


class StagedBoot(MachineTest):
    def stage(self, mode, capsule=None, offer_internet=False):
        self.machine.seed_variable('StagedBootMode', STAGED_BOOT, struct.pack('<I', mode), 3)
        if offer_internet:
            items = bytearray(35)
            items[7] = items[24] = 1
            self.machine.seed_variable('SIBoardItemControl', BOARD_ITEMS, bytes(items))
        if capsule is not None:
            subprocess.run(['mmd', '-i', self.machine.state.stick, '::EFI', '::EFI/UpdateCapsule'], check=True)
            self.machine.write_file('EFI/UpdateCapsule/STAGED.CAP', capsule)
        self.machine.start(flash=True)
        self.machine.wait_for_log(rf'Board: boot mode {mode} staged')
        self.machine.wait_for_log(r'Setup: update utility shown')

    def until(self, act, effect, what, tries=10, each=15):
        for _ in range(tries):
            act()
            try:
                return self.machine.wait_for(effect, what, patience=each)
            except AssertionError:
                continue
        raise AssertionError(f'waited in vain for {what}')

    def logged(self, pattern):
        return lambda: re.search(pattern, self.machine.log())

    @staticmethod
    def box_shown(screen):
        return all(screen.getpixel(point) == BOX_COLOUR for point in BOX_TITLE)

    def test_a_flash_update_boot_flashes_its_capsule_and_starts_the_new_firmware(self):
        self.stage(18, (CAPSULES / 'NEXT.CAP').read_bytes())
        self.assertRegex(self.machine.log(), r'Board: staged capsule STAGED\.CAP, \d+ bytes')
        self.machine.wait_for_log(r'Setup: flashing \d+ units of work')
        widths = set()

        def flashed():
            screen = self.machine.screen()
            bar = screen.crop(BAR)
            widths.add(sum(1 for x in range(bar.width) if bar.getpixel((x, bar.height // 2)) == ACCENT))
            if len(widths - {0}) == 2:
                keep(screen, 'staged_flashing.png')
            return 'Board: flashed' in self.machine.log()

        self.machine.wait_for(flashed, 'the flash')
        self.assertGreater(len(widths - {0}), 1, f'the bar took these widths: {sorted(widths)}')
        self.machine.wait_for_log(r'Setup: the firmware was updated; resetting')
        keep(self.machine.wait_for_screen(self.box_shown, 'the message'), 'staged_flashed.png')
        # Nobody answers: the reset comes, and the boot after it is an ordinary one from the new volume.
        self.machine.wait_for_log(r'Board: starting from the flashed volume')
        self.machine.wait_for_log(r'Board: firmware VK-X570 Pro version 1\.15\.1030\.2027')
        self.assertEqual(self.machine.state.flashed_volume(), (CAPSULES / 'NEXT.CAP').read_bytes()[32:])
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        keep(self.machine.wait_for_screen(lambda screen: screen.getpixel(FRAME_HEADER) == FRAME_PANEL, 'the frame'),
             'staged_new_version.png')
        self.assertEqual(len(re.findall(r'Board: boot mode 18 staged', self.machine.log())), 1)
        self.assertIsNone(self.machine.variable('StagedBootMode', STAGED_BOOT))

    def test_a_flash_update_boot_with_a_foreign_capsule_fails_and_leaves_the_utility_usable(self):
        self.stage(18, (CAPSULES / 'FOREIGN.CAP').read_bytes())
        self.machine.wait_for_log(r'Setup: update utility: Update failed!')
        keep(self.machine.wait_for_screen(self.box_shown, 'the message'), 'staged_failed.png')
        self.until(lambda: self.machine.press('ret'), lambda: not self.box_shown(self.machine.screen()), 'the box to go')
        # The storage page works on: its drive list lists the stick.
        stick = (DRIVE_ROW[0], DRIVE_ROW[1] + ROW_HEIGHT)
        self.until(lambda: self.machine.click(*stick), self.logged(r'update utility lists fs1:\\: \d+ entries'),
                   'the stick listed')
        self.assertIsNone(self.machine.state.flashed_volume())
        self.assertNotIn('Board: flashed', self.machine.log())

    def test_a_recovery_boot_offers_no_method_and_resets_when_left(self):
        self.stage(32, offer_internet=True)
        keep(self.machine.wait_for_screen(lambda screen: screen.getpixel(TITLE_BAR) == FRAME_PANEL, 'the storage page'),
             'staged_recovery.png')
        self.assertNotIn('update method page shown', self.machine.log())
        self.until(lambda: self.machine.press('esc'), self.logged(r'update utility asks to be left'), 'the question')
        self.machine.wait_for_screen(self.box_shown, 'the question')
        self.until(lambda: self.machine.press('ret'), self.logged(r'leaving the update utility with a reset'), 'Yes')
        # The boot after the reset is an ordinary one: the utility does not open again.
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.assertEqual(len(re.findall(r'Setup: update utility shown', self.machine.log())), 1)
