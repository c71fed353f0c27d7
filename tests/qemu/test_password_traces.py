"""Once a password prompt or the password dialog has ended, the typed passwords are nowhere in the machine: not in
its memory, freed or not, nor in its variables or its log, in either case, as single bytes or as UCS-2."""
import re

from harness import MachineTest
import test_passwords
from test_passwords import ADMINISTRATOR_ROW, ENGINE_VARIABLES, digest

MEMORY = 512 << 20
# Typed as given; the prompts upper-case their copy, so both cases are looked for.
AT_ENTRY = 'Wqzvk7'
IN_DIALOG = 'Pmxj4r'


def patterns(text):
    """The text in any case, as bytes and as UCS-2 characters."""
    letters = [f'[{re.escape(each.lower())}{re.escape(each.upper())}]' for each in text]
    return [re.compile(''.join(letters).encode()), re.compile('\\x00'.join(letters).encode() + b'\\x00')]


class PasswordTraces(MachineTest):
    keys = test_passwords.Passwords.keys
    dialog_shown = test_passwords.Passwords.dialog_shown
    open_security_form = test_passwords.Passwords.open_security_form
    click_until = test_passwords.Passwords.click_until
    until_screen = test_passwords.Passwords.until_screen
    change_password = test_passwords.Passwords.change_password
    save_and_reset = test_passwords.Passwords.save_and_reset
    wait_for_prompt = test_passwords.Passwords.wait_for_prompt

    def traces(self, data, texts):
        return [(text, match.start()) for text in texts for pattern in patterns(text) for match in
                pattern.finditer(data)]

    def memory(self):
        path = self.folder / 'memory.bin'
        self.machine.command('pmemsave', val=0, size=MEMORY, filename=str(path))
        data = path.read_bytes()
        path.unlink()
        self.assertEqual(len(data), MEMORY)
        return data

    def test_typed_passwords_leave_no_trace(self):
        stored = bytearray(81)
        stored[40:80] = digest(AT_ENTRY)
        self.machine.seed_variable('TyvUxeSetup', ENGINE_VARIABLES, bytes(stored))
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'Progress code 03051006' in self.machine.log(),
                              'the question before setup')
        self.wait_for_prompt()
        self.keys(self.machine.keys_of(AT_ENTRY) + ['ret'], None)
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        # The search itself is sound: a text that is in memory is found there.
        self.assertTrue(self.traces(self.memory(), ['Hardware Monitor']))
        self.assertEqual(self.traces(self.memory(), [AT_ENTRY]), [])

        self.open_security_form()
        self.assertEqual(self.change_password(ADMINISTRATOR_ROW, IN_DIALOG, current=AT_ENTRY)[1], 1)
        self.assertEqual(self.traces(self.memory(), [AT_ENTRY, IN_DIALOG]), [])
        self.save_and_reset()
        self.machine.wait_for(lambda: self.machine.variable('TyvUxeSetup', ENGINE_VARIABLES)[40:80] ==
                              digest(IN_DIALOG), 'the new password saved')
        self.machine.wait_for_log(r'Setup: resetting the platform')
        for name, data in (('variables', self.machine.state.variables.read_bytes()),
                           ('log', self.machine.state.log.read_bytes())):
            self.assertEqual(self.traces(data, [AT_ENTRY, IN_DIALOG]), [], name)
