"""Leaving the setup: F10 lists the changes and saves them before the reset; Esc leaves them unsaved."""
import re

from PIL import ImageChops

import machine
import nvram
from harness import MachineTest

EVENT_LOG_GUID = '4034591C-48EA-4CDC-864F-E7CB61CFD0F2'
ENGINE_GUID = 'C811FA38-42C8-4579-A9BB-60E94EDDFB34'
BOARD_VALUES_GUID = '5E0B6C3A-9F27-4D8E-B1A4-6C2D7E8F9A01'
TUNING_MODE = 452
PANEL = (0x16, 0x1F, 0x2A)
HEADER = (600, 40)
# The title and tab bar beside the clock, which a dialog dims while it is shown.
HEADER_BAND = (200, 0, 1024, 60)
# The middle of the message box and of the change-log popup, which cover the page.
BOX = (262, 264, 762, 484)
LOG_LIST = (216, 260, 808, 300)
# Its rows left of the monitor, whose values tick.
LOG_ROWS = (216, 260, 760, 300)
# The value of the Boot tab's first boot-order row.
BOOT_OPTION_1 = (626, 480)
# The page beside the hardware monitor and under the clock, both of which change by themselves.
PAGE = (0, 136, 776, 612)


def keep(picture, name):
    """Leaves a screen beside the test results, to be looked at."""
    folder = machine.ROOT / 'build/qemu'
    folder.mkdir(exist_ok=True)
    picture.save(folder / name)


def changed(now, before, box):
    return ImageChops.difference(now.crop(box), before.crop(box)).getbbox()


def strings(data):
    return [text for text in data.decode('utf-16-le').split('\0') if text]


class ExitAndSave(MachineTest):
    def enter_setup(self, **options):
        self.machine.start(**options)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        return self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')

    def enter_tab(self, rights, form, **options):
        """The tab that many steps right of the first, with its first row focused. Setup opens on the second tab,
        and each arrow selects the next tab as it reaches it."""
        screen = self.enter_setup(**options)
        for _ in range(rights - 1):
            self.machine.press('right')
            screen = self.machine.wait_for_change(screen, box=(0, 88, 776, 132))
        self.machine.wait_for_log(rf'Setup: showing page \d+, form {form}\b')
        # The page slides in; a key is for it once three screens in a row show it alike.
        shown = [self.machine.wait_for_change(screen, box=(16, 136, 480, 600))]

        def at_rest():
            shown.append(self.machine.screen())
            return len({each.crop((16, 136, 480, 600)).tobytes() for each in shown[-3:]}) == 1 and len(shown) >= 3

        self.machine.wait_for(at_rest, 'the page at rest')
        return shown[-1]

    def at_rest(self, box):
        """The screen once three in a row show the box alike: a dialog or a page has ended its slide."""
        shown = []

        def settled():
            shown.append(self.machine.screen())
            return len(shown) >= 3 and len({each.crop(box).tobytes() for each in shown[-3:]}) == 1

        self.machine.wait_for(settled, 'the screen at rest')
        return shown[-1]

    def enter_tuning(self):
        return self.enter_tab(2, 10009)

    def type_number(self, screen, digit):
        """The focused number of one digit takes another, confirmed with Enter, which leaves the screen as it is.
        Each key waits for what the one before it did: the loop drops a key that comes in the same round."""
        for key in ('backspace', digit):
            self.machine.press(key)
            screen = self.machine.wait_for_change(screen, box=PAGE)
        self.machine.press('ret')
        return screen

    def save_and_reset(self, screen):
        # A key that comes in the round of the one before it is dropped, so each is pressed until it shows.
        self.press_until('f10', lambda: changed(self.machine.screen(), screen, LOG_ROWS), 'the change log')
        self.at_rest(BOX)
        self.press_until('ret', lambda: 'resetting the platform' in self.machine.log(), 'the reset')
        self.machine.wait_for_log(r'Setup: resetting the platform')

    def next_option(self, screen):
        """The one-of in the page's first row, one option down: Normal becomes Performance for the Tuning Mode."""
        self.machine.press('ret')
        screen = self.machine.wait_for_change(screen, box=PAGE)
        self.machine.press('down')
        screen = self.machine.wait_for_change(screen, box=PAGE)
        self.machine.press('ret')
        return self.machine.wait_for_change(screen, box=PAGE)

    def test_f10_lists_the_change_and_saves_it_before_the_reset(self):
        screen = self.next_option(self.enter_tuning())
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
        screen = self.next_option(self.enter_tuning())
        self.machine.press('esc')
        screen = self.machine.wait_for_change(screen, box=BOX)
        self.machine.press('ret')
        self.machine.wait_for_log(r'Setup: leaving the graphical setup')
        self.machine.stop()
        self.assertEqual(self.machine.variable('Setup', nvram.SETUP)[TUNING_MODE], 1)
        self.assertIsNone(self.machine.variable('BiosEventLog', EVENT_LOG_GUID))

    def test_an_efi_variable_and_a_named_value_are_saved(self):
        # Full Screen Logo, the Boot tab's first row, is kept in a variable that the browser writes itself.
        screen = self.next_option(self.enter_tab(5, 10015))
        self.save_and_reset(screen)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.stop()
        self.assertEqual(self.machine.variable('TyvUxeSetup', ENGINE_GUID)[80], 2)

        # Start-up Beeps, the Tool tab's first row, is a value that the board keeps by its name.
        self.assertEqual(self.machine.variable('StartupBeeps', BOARD_VALUES_GUID), bytes([1]))
        screen = self.type_number(self.enter_tab(6, 10017), '3')
        self.save_and_reset(screen)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.stop()
        self.assertEqual(self.machine.variable('StartupBeeps', BOARD_VALUES_GUID), bytes([3]))

    def press_until(self, key, done, what, every=5):
        """Presses the key again only when its effect has not shown for a while: a key that comes while the one
        before it is still at work would reach whatever that one opened."""
        def pressed_and_done():
            self.machine.press(key)
            try:
                return self.machine.wait_for(done, what, patience=every)
            except AssertionError:
                return None

        return self.machine.wait_for(pressed_and_done, what)

    def test_a_save_that_the_firmware_refuses_keeps_setup_open_with_the_change(self):
        # The board's value is already stored without runtime access; the firmware refuses to rewrite a variable
        # with other attributes, so the board's write of the new value fails.
        self.machine.seed_variable('StartupBeeps', BOARD_VALUES_GUID, bytes([1]), attributes=3)
        screen = self.type_number(self.enter_tab(6, 10017), '3')
        self.press_until('f10', lambda: changed(self.machine.screen(), screen, LOG_ROWS), 'the change log')
        listed = self.at_rest(BOX)
        self.press_until('ret', lambda: 'changes were not saved' in self.machine.log(), 'the failed save')
        self.machine.wait_for_log(r'Setup: the changes were not saved \((?!Success)')
        self.machine.wait_for_change(listed, box=BOX)
        failed = self.at_rest(BOX)
        keep(failed, 'exit_save_failed.png')

        # OK closes the box onto the page, which shows the new value as it did; F10 lists the change again.
        self.press_until('ret', lambda: not changed(self.machine.screen(), screen, PAGE), 'the page as it was')
        back = self.at_rest(BOX)
        self.assertFalse(changed(back, screen, HEADER_BAND))
        self.press_until('f10', lambda: changed(self.machine.screen(), back, LOG_ROWS), 'the change log again')
        keep(self.at_rest(BOX), 'exit_save_failed_log.png')
        self.assertNotIn('resetting the platform', self.machine.log())
        self.machine.stop()
        self.assertEqual(self.machine.variable('StartupBeeps', BOARD_VALUES_GUID), bytes([1]))
        self.assertIsNone(self.machine.variable('BiosEventLog', EVENT_LOG_GUID))

    def test_a_boot_order_changed_in_setup_is_obeyed_at_the_next_start(self):
        # The demonstration disk's two partitions each hold a boot target; the first boots first.
        screen = self.enter_tab(5, 10015, disk=self.machine.state.demo_disk())
        log = self.machine.log()
        first, second = (re.search(rf'Board: Boot([0-9A-F]{{4}}) boots UEFI OS on .*Part{n},', log).group(1)
                         for n in (1, 2))
        # Boot Option #1 opens its list by a click; the arrow and Enter put the second partition first.
        self.machine.click(*BOOT_OPTION_1)
        opened = self.machine.wait_for_change(screen, box=PAGE)
        keep(self.at_rest(PAGE), 'boot_order_list.png')
        self.press_until('down', lambda: changed(self.machine.screen(), opened, PAGE), 'the second option lit')
        lit = self.at_rest(PAGE)
        self.press_until('ret', lambda: changed(self.machine.screen(), lit, PAGE), 'the list closed')
        keep(self.at_rest(PAGE), 'boot_order_changed.png')
        self.save_and_reset(self.machine.screen())
        booted = self.machine.wait_for_log(r'Boot target: started by Boot([0-9A-F]{4}) from partition (\d)\n')
        self.assertEqual((booted.group(1), booted.group(2)), (second, '2'))
        self.machine.stop()
        self.assertEqual(self.machine.variable('BootOrder'),
                         int(second, 16).to_bytes(2, 'little') + int(first, 16).to_bytes(2, 'little'))
