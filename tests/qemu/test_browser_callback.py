"""Another driver's variable, read and written through the browser while the driver's own form set is shown: a block
lands at its own offset, a malformed text is refused and stores nothing, a nested SendForm is refused with a
message, and what the browser held is saved to the driver's variable."""

from harness import MachineTest
from test_form_sender import HEADER, PANEL, SENDER_VENDOR

EXCHANGE_ROW = (160, 274)
# The Ok button of the message box that refuses the nested call.
MESSAGE_OK = (495, 455)
OK_TEAL = (53, 194, 176)
# The sender's variable as its form's defaults make it: a byte of 0x12, a zero, then 0x1234.
DEFAULTS = 'VALUE=12340012'
AFTER_STORE = 'VALUE=1234ab12'
STORES = (
    ('OFFSET=1&WIDTH=1&VALUE=ab', 'Success', AFTER_STORE),
    ('OFFSET=2&WIDTH=2&VALUE=zz12', 'Invalid Parameter', AFTER_STORE),
    ('OFFSET=3&WIDTH=2&VALUE=ffff', 'Invalid Parameter', AFTER_STORE),
    ('WIDTH=1&VALUE=01', 'Invalid Parameter', AFTER_STORE),
    ('OFFSET=0&WIDTH=1', 'Invalid Parameter', AFTER_STORE),
    ('no text', 'Invalid Parameter', AFTER_STORE),
)


class BrowserCallback(MachineTest):
    def until(self, key, condition, what):
        """Presses a key again only when what it does has not come: a second Enter would act on the page."""
        for attempt in range(5):
            self.machine.press(key)
            try:
                return self.machine.wait_for(condition, what, patience=10)
            except AssertionError:
                if attempt == 4:
                    raise

    def held(self):
        """The browser's copy as the sender read it back: first the size it asked for, then the text."""
        needed = self.machine.wait_for_log(r"Board: the browser's copy needs (\d+) bytes: ([\w ]+)\n")
        self.assertEqual(needed[2], 'Buffer Too Small')
        held = self.machine.wait_for_log(r'Board: the browser holds (\S+): ([\w ]+)\n')
        self.assertEqual(held[2], 'Success')
        # The size counts the text's characters and its terminating null, two bytes each.
        self.assertEqual(int(needed[1]), 2 * (len(held[1]) + 1))
        return held[1].lower()

    def test_the_driver_reads_and_writes_its_variable_through_the_browser_while_its_forms_are_shown(self):
        self.machine.seed_variable('FormSenderCheck', SENDER_VENDOR, b'\x02', attributes=3)
        self.machine.start()
        outside = self.machine.wait_for_log(r'Board: BrowserCallback before any form is shown: ([\w ]+)\n')
        self.assertEqual(outside[1], 'Unsupported')
        self.machine.wait_for_log(r"Board: sending the sender's form set")
        self.machine.wait_for_log(r'Setup: model of 1 form sets')
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        for attempt in range(5):
            self.machine.click(*EXCHANGE_ROW)
            try:
                self.machine.wait_for_log(r"Board: the browser's copy needs", patience=10)
                break
            except AssertionError:
                if attempt == 4:
                    raise
        self.machine.log_position = 0
        self.assertEqual(self.held(), f'offset=0&width=4&{DEFAULTS}'.lower())
        for text, status, after in STORES:
            stored = self.machine.wait_for_log(r'Board: storing (.+): ([\w ]+)\n')
            self.assertEqual((stored[1], stored[2]), (text, status))
            self.assertEqual(self.held(), f'offset=0&width=4&{after}'.lower(), text)
        # The sender asks to show forms while its own are shown: a message refuses it.
        box = self.machine.wait_for_screen(lambda now: now.getpixel(MESSAGE_OK) == OK_TEAL, 'the refusal')
        box.save(self.folder / 'nested.png')
        self.assertNotIn('nested SendForm', self.machine.log())
        self.until('ret', lambda: 'nested SendForm' in self.machine.log(), 'the message closed')
        self.assertEqual(self.machine.wait_for_log(r'Board: nested SendForm: ([\w ]+)\n')[1], 'Unsupported')
        # F10 and Ok save what the browser holds, through the sender's own configuration access.
        self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the frame without a box')
        self.until('f10', lambda: self.machine.screen().getpixel(HEADER) != PANEL, 'the question before the save')
        self.until('ret', lambda: 'leaving the graphical' in self.machine.log(), 'the save')
        stored = self.machine.wait_for(lambda: self.machine.variable('SenderData', SENDER_VENDOR), 'the variable')
        self.assertEqual(stored, bytes([0x12, 0xAB, 0x34, 0x12]))
