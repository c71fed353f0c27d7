"""Leaving the setup: F10 lists the changes and saves them before the reset; Esc leaves them unsaved."""
import machine
import nvram
from harness import MachineTest

EVENT_LOG_GUID = '4034591C-48EA-4CDC-864F-E7CB61CFD0F2'
TUNING_MODE = 452
PANEL = (0x16, 0x1F, 0x2A)
HEADER = (600, 40)
# The middle of the message box and of the change-log popup, which cover the page.
BOX = (262, 264, 762, 484)
LOG_LIST = (216, 260, 808, 300)


def keep(picture, name):
    """Leaves a screen beside the test results, to be looked at."""
    folder = machine.ROOT / 'build/qemu'
    folder.mkdir(exist_ok=True)
    picture.save(folder / name)


def strings(data):
    return [text for text in data.decode('utf-16-le').split('\0') if text]


class ExitAndSave(MachineTest):
    def enter_tuning(self):
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        for key in ('right', 'right'):
            self.machine.press(key)
            screen = self.machine.wait_for_change(screen, box=(0, 88, 776, 132))
        for attempt in range(5):
            self.machine.press('ret')
            try:
                self.machine.wait_for_log(r'Setup: showing page \d+, form 10009', patience=10)
                break
            except AssertionError:
                if attempt == 4:
                    raise
        return self.machine.wait_for_change(screen, box=(16, 136, 300, 166))

    def next_tuning_mode(self, screen):
        """Tuning Mode, the page's first row, one option down: Normal becomes Performance."""
        self.machine.press('ret')
        screen = self.machine.wait_for_change(screen)
        self.machine.press('down')
        screen = self.machine.wait_for_change(screen)
        self.machine.press('ret')
        return self.machine.wait_for_change(screen)

    def test_f10_lists_the_change_and_saves_it_before_the_reset(self):
        screen = self.next_tuning_mode(self.enter_tuning())
        self.machine.press('f10')
        screen = self.machine.wait_for_change(screen, box=LOG_LIST)
        keep(screen, 'exit_save_log.png')
        self.machine.press('ret')
        self.machine.wait_for_log(r'Setup: resetting the platform')
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.stop()
        setup = self.machine.variable('Setup', nvram.SETUP)
        self.assertEqual(setup[TUNING_MODE], 2)
        log = strings(self.machine.variable('BiosEventLog', EVENT_LOG_GUID))
        self.assertRegex(log[0], r'^\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\]$')
        self.assertEqual(log[1:], ['Tuning Mode [Normal]->[Performance]'])

    def test_esc_and_ok_leave_without_writing_the_change(self):
        screen = self.next_tuning_mode(self.enter_tuning())
        self.machine.press('esc')
        screen = self.machine.wait_for_change(screen, box=BOX)
        self.machine.press('ret')
        self.machine.wait_for_log(r'Setup: leaving the graphical setup')
        self.machine.stop()
        self.assertEqual(self.machine.variable('Setup', nvram.SETUP)[TUNING_MODE], 1)
        self.assertIsNone(self.machine.variable('BiosEventLog', EVENT_LOG_GUID))
