"""A machine without a display adapter still asks for the start-up password, in text on its serial terminal, and lets
nothing past it: Escape and the hot keys pass nothing, three wrong entries lock it, and the right one boots."""
import struct

import nvram
from harness import MachineTest
from test_password_gate import seed_gate

PASSED = ('starting the boot image', 'advanced mode shown', 'booting Boot', 'entering setup')


class PasswordWithoutGraphics(MachineTest):
    def setUp(self):
        super().setUp()
        seed_gate(self.machine)
        self.machine.seed_variable('BootNext', nvram.GLOBAL, struct.pack('<H', 1))

    def terminal(self):
        serial = self.machine.state.serial
        return serial.read_bytes().decode('latin-1') if serial.exists() else ''

    def heard(self, key):
        """Presses a key until the terminal shows that the prompt took it: each key redraws the field."""
        for attempt in range(6):
            before = len(self.terminal())
            self.machine.press(key)
            try:
                return self.machine.wait_for(lambda: len(self.terminal()) > before, f'{key} on the terminal', 10)
            except AssertionError:
                if attempt == 5:
                    raise

    def enter(self, text):
        for key in self.machine.keys_of(text) + ['ret']:
            self.heard(key)

    def start_at_the_prompt(self):
        self.machine.start(graphics=False)
        self.assertNotIn('-device VGA', ' '.join(str(each) for each in self.machine.process.args))
        self.machine.wait_for_log(r'Progress code 03051006')
        self.machine.wait_for(lambda: 'Enter Password' in self.terminal(), 'the password box on the terminal')

    def assert_nothing_passed(self):
        for passed in PASSED:
            self.assertNotIn(passed, self.machine.log())

    def test_the_prompt_holds_on_a_serial_terminal(self):
        self.start_at_the_prompt()
        for key in ['esc'] * 5 + ['f8', 'f11', 'delete', 'f12']:
            self.machine.press(key)
        # Two wrong entries, each told on the terminal and closed with Enter; the Escapes cost nothing.
        for count in (1, 2):
            self.enter('wrong')
            self.machine.wait_for(lambda: self.terminal().count('Invalid Password') == count, 'the message')
            self.assert_nothing_passed()
            self.heard('ret')
        self.enter('user2')
        self.machine.wait_for_log(r'Setup: starting the boot image')
        self.assertNotIn('Error code 03051001', self.machine.log())
        (self.folder / 'prompt.txt').write_text(self.terminal(), encoding='latin-1')

        # Three wrong entries lock the machine: the failure is reported and nothing boots.
        self.machine.restart(graphics=False)
        self.machine.wait_for(lambda: 'Enter Password' in self.terminal(), 'the password box again')
        for count in (1, 2, 3):
            self.enter('wrong')
            self.machine.wait_for(lambda: self.terminal().count('Invalid Password') >= count, 'the message')
            if count < 3:
                self.heard('ret')
        self.machine.wait_for_log(r'Error code 03051001')
        self.assert_nothing_passed()
