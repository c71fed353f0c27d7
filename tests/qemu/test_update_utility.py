"""The firmware update utility on the stick: capsules that are empty, random, cut off, unsigned, altered after signing
or for another board are refused with the flash part left as it was; a newer release is flashed with a moving bar,
and after the reset the board runs it."""
import re

import machine
from harness import MachineTest
from setup_session import keep, press_delete_into_setup

UPDATE_VENDOR = '96569704-FCF8-4D11-9972-95C0E1FF65B7'
CAPSULES = machine.FIRMWARE / 'capsules'
# Where the page puts its lists' rows and its progress bar.
DRIVE_ROW = (400, 196)
FOLDER_ROW = (760, 196)
ROW_HEIGHT = 22
BAR = (24, 660, 1000, 680)
ACCENT = (0x35, 0xC2, 0xB0)
EXIT = (940, 728)
# Two points of the message box's title bar, which lie on plain panels of the page.
BOX_TITLE = ((280, 300), (500, 290))
BOX_COLOUR = (0x1F, 0x2B, 0x39)
# Where a question has its No button, and a message its plain panel.
NO_BUTTON = (430, 446)
# A point of the advanced frame's header, once the frame is drawn.
FRAME_HEADER = (600, 40)
FRAME_PANEL = (0x16, 0x1F, 0x2A)
QUESTIONS = ('the disk encryption notice', 'the file to be read')


def unsigned(capsule):
    """The capsule with one byte of its update driver changed, so that the signature no longer holds."""
    data = bytearray(capsule)
    mark = data.index(b'VELKSIG1')
    data[mark - 200] ^= 0x01
    return bytes(data)


def tampered(capsule):
    """The capsule with one byte of the setup driver in its volume changed after the volume was signed: the update
    driver still holds its own signature, and the volume no longer holds its."""
    data = bytearray(capsule)
    data[32 + 8192] ^= 0x01
    return bytes(data)


class UpdateUtility(MachineTest):
    def stick_files(self):
        good = (CAPSULES / 'NEXT.CAP').read_bytes()
        return [('EMPTY.CAP', b''), ('RANDOM.CAP', bytes(range(256)) * 40), ('CUT.CAP', good[:len(good) // 2]),
                ('UNSIGNED.CAP', unsigned(good)), ('FOREIGN.CAP', (CAPSULES / 'FOREIGN.CAP').read_bytes()),
                ('TAMPERED.CAP', tampered(good)), ('NEXT.CAP', good)]

    def enter_utility(self):
        self.machine.seed_variable('EnterNimbUpdate', UPDATE_VENDOR, b'\x01', 3)
        self.machine.start(flash=True)
        self.machine.wait_for_log(r'Setup: update utility shown')

    def until(self, act, effect, what, tries=10, each=15):
        """Acts, and gives the effect some seconds to show before acting again: a key or click that comes while a
        page slides in goes unheard, and one that comes twice would act twice."""
        for _ in range(tries):
            act()
            try:
                return self.machine.wait_for(effect, what, patience=each)
            except AssertionError:
                continue
        raise AssertionError(f'waited in vain for {what}')

    def logged(self, pattern):
        """The first match of the pattern behind the last one waited for, as a condition."""
        start = self.machine.log_position
        return lambda: re.compile(pattern).search(self.machine.log(), start)

    def take(self, match):
        self.machine.log_position = match.end()
        return match

    def open_stick(self):
        """The stick is the second drive: a click on its row lists its folder."""
        stick = (DRIVE_ROW[0], DRIVE_ROW[1] + ROW_HEIGHT)
        self.take(self.until(lambda: self.machine.click(*stick), self.logged(r'update utility lists fs1:\\: 7 entries'),
                             'the stick listed'))

    def choose(self, row, name):
        """A click on the file's row until the utility names it, then Yes to reading it."""
        spot = (FOLDER_ROW[0], FOLDER_ROW[1] + row * ROW_HEIGHT + 4)
        self.take(self.until(lambda: self.machine.click(*spot), self.logged(re.escape(f'{name} chosen')),
                             f'{name} chosen'))
        # Yes to the questions before the file is read: the disk encryption notice, where the disk is encrypted, and
        # whether to read the file. Each is logged as its box comes.
        step = self.take(self.machine.wait_for(self.logged(r'update utility: (.*)\n'), 'the next step'))
        while step.group(1) in QUESTIONS:
            self.machine.wait_for_screen(self.box_shown, 'the question')
            step = self.answer(r'update utility: (.*)\n')
        return step

    @staticmethod
    def box_shown(screen):
        return all(screen.getpixel(point) == BOX_COLOUR for point in BOX_TITLE)

    def message_shown(self, screen):
        return self.box_shown(screen) and screen.getpixel(NO_BUTTON) != BOX_COLOUR

    def dismiss(self, picture):
        """Enter on the message's OK until the message is gone; the message is kept as the picture."""
        keep(self.machine.wait_for_screen(self.message_shown, 'the message'), picture)
        self.until(lambda: self.machine.press('ret'), lambda: not self.box_shown(self.machine.screen()), 'the box to go')

    def answer(self, pattern):
        """Enter on the box's default button until the utility goes on as the pattern says."""
        return self.take(self.until(lambda: self.machine.press('ret'), self.logged(pattern), pattern))

    def test_refused_capsules_then_a_newer_release(self):
        for name, data in self.stick_files():
            self.machine.write_file(name, data)
        self.enter_utility()
        self.open_stick()
        keep(self.machine.screen(), 'update_storage_page.png')

        refusals = [('EMPTY.CAP', 'Reading failed!'), ('RANDOM.CAP', 'Selected file is not a UEFI BIOS!'),
                    ('CUT.CAP', 'Selected file is not a UEFI BIOS!'), ('UNSIGNED.CAP', 'Selected file is not a UEFI BIOS!'),
                    ('FOREIGN.CAP', 'Selected file is not a proper BIOS!'),
                    ('TAMPERED.CAP', 'Selected file is not a proper BIOS!')]
        for row, (name, message) in enumerate(refusals):
            with self.subTest(name):
                self.assertEqual(self.choose(row, name).group(1), message)
                if name == 'UNSIGNED.CAP':
                    self.assertIn('is not signed by this board', self.machine.log())
                if name == 'TAMPERED.CAP':
                    self.assertIn("update image refused: The image is not signed by this board's key.",
                                  self.machine.log())
                self.dismiss(f'update_refused_{name.lower().replace(".", "_")}.png')
        self.assertIsNone(self.machine.state.flashed_volume())

        self.assertEqual(self.choose(6, 'NEXT.CAP').group(1), 'the image is VK-X570 Pro 1001')
        keep(self.machine.wait_for_screen(self.box_shown, 'the question'), 'update_confirm.png')
        # Yes to the update: the bar grows while Esc and a click on Exit go unheard.
        self.answer(r'Setup: flashing \d+ units of work')
        widths = set()

        def flashed():
            screen = self.machine.screen()
            bar = screen.crop(BAR)
            widths.add(sum(1 for x in range(bar.width) if bar.getpixel((x, bar.height // 2)) == ACCENT))
            if len(widths) == 2:
                keep(screen, 'update_flashing.png')
            self.machine.press('esc')
            self.machine.click(*EXIT)
            return 'Board: flashed' in self.machine.log()

        self.machine.wait_for(flashed, 'the flash')
        self.machine.wait_for_log(r'Update successfully! System will be reset!|the firmware was updated')
        self.assertGreater(len(widths - {0}), 1, f'the bar took these widths: {sorted(widths)}')
        self.assertNotIn('asks to be left', self.machine.log())
        keep(self.machine.screen(), 'update_done.png')

        # Unanswered, the message gives way to a reset, and the board starts from what was flashed.
        self.machine.wait_for_log(r'Board: starting from the flashed volume')
        self.machine.wait_for_log(r'Board: firmware VK-X570 Pro version 1\.15\.1030\.2027')
        self.assertEqual(self.machine.state.flashed_volume(), (CAPSULES / 'NEXT.CAP').read_bytes()[32:])
        self.machine.wait_for_log(r'Setup: POST manager installed')
        press_delete_into_setup(self.machine)
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        keep(self.machine.wait_for_screen(lambda screen: screen.getpixel(FRAME_HEADER) == FRAME_PANEL, 'the frame'),
             'update_new_version.png')
