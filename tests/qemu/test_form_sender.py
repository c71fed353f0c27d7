"""Another driver's use of the browser: its form set is shown alone, among package lists without forms, and the call
returns to the driver at its own TPL, with no action asked for, once the user leaves."""
import time

from harness import PATIENCE, MachineTest

SENDER_VENDOR = '9D4E2C71-3B8A-4F06-A5D2-6C1E8B7F9A34'
HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)


class FormSender(MachineTest):
    def test_a_sent_form_set_is_shown_alone_and_the_call_returns_when_the_user_leaves(self):
        self.machine.seed_variable('FormSenderCheck', SENDER_VENDOR, b'\x01', attributes=3)
        self.machine.start()
        self.machine.wait_for_log(r'Board: sending the setup form set')
        model = self.machine.wait_for_log(r'Setup: model of (\d+) form sets')
        self.assertEqual(model[1], '1')
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        frame = self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        frame.save(self.folder / 'sent.png')
        # Esc asks whether to leave without saving, in a box over the dimmed frame; Enter answers Ok.
        for attempt in range(5):
            self.machine.press('esc')
            try:
                self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) != PANEL, 'the question', patience=10)
            except AssertionError:
                continue
            deadline = time.monotonic() + PATIENCE
            while self.machine.screen().getpixel(HEADER) != PANEL and 'leaving the graphical' not in self.machine.log():
                self.assertLess(time.monotonic(), deadline, 'the box answered')
                self.machine.press('ret')
                try:
                    self.machine.wait_for_log(r'Setup: leaving the graphical setup', patience=5)
                except AssertionError:
                    pass
            if 'leaving the graphical setup' in self.machine.log():
                break
        result = self.machine.wait_for_log(r'Board: SendForm returned (\w+) at TPL (\d+) with action request (\d+)')
        self.assertEqual(result.groups(), ('Success', '8', '0'))
        self.machine.wait_for_log(r'Board: running the POST flow')
