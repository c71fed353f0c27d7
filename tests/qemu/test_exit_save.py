"""Leaving the setup: F10 lists the changes and saves them before the reset; Esc leaves them unsaved."""
import re

import nvram
from setup_session import BOX, HEADER_BAND, LOG_LIST, LOG_ROWS, PAGE, SetupSession, changed, keep

EVENT_LOG_GUID = '4034591C-48EA-4CDC-864F-E7CB61CFD0F2'
ENGINE_GUID = 'C811FA38-42C8-4579-A9BB-60E94EDDFB34'
BOARD_VALUES_GUID = '5E0B6C3A-9F27-4D8E-B1A4-6C2D7E8F9A01'
TUNING_MODE = 452
# The page's rows, left of the monitor, which slides in with them.
PAGE_LEFT = (16, 136, 760, 612)
# The value of the Boot tab's first boot-order row.
BOOT_OPTION_1 = (626, 480)
# The change log's first two lines.
FIRST_LOG_LINE = (224, 262, 800, 286)
SECOND_LOG_LINE = (224, 292, 800, 316)


def strings(data):
    return [text for text in data.decode('utf-16-le').split('\0') if text]


class ExitAndSave(SetupSession):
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
        self.press_until('esc', lambda: changed(self.machine.screen(), screen, BOX), 'the question')
        self.at_rest(BOX)
        self.press_until('ret', lambda: 'leaving the graphical setup' in self.machine.log(), 'leaving')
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
        again = self.at_rest(BOX)
        keep(again, 'exit_save_failed_log.png')
        # The user's change is the only line: nothing that the failed save changed on its way is listed.
        self.assertTrue(any(max(pixel) > 160 for pixel in again.crop(FIRST_LOG_LINE).getdata()))
        self.assertFalse(any(max(pixel) > 160 for pixel in again.crop(SECOND_LOG_LINE).getdata()))
        self.assertNotIn('resetting the platform', self.machine.log())
        self.machine.stop()
        self.assertEqual(self.machine.variable('StartupBeeps', BOARD_VALUES_GUID), bytes([1]))
        self.assertIsNone(self.machine.variable('BiosEventLog', EVENT_LOG_GUID))

    def test_a_boot_order_changed_in_setup_is_obeyed_at_the_next_start(self):
        # The demonstration disk's two partitions each hold a boot target; the first boots first.
        self.enter_tab(5, 10015, disk=self.machine.state.demo_disk())
        # The rows must be where they rest before the click: one that comes during the slide lands elsewhere.
        screen = self.at_rest(PAGE_LEFT, spacing=0.3)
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
