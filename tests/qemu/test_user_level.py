"""The user's password lets the machine boot and nothing more: with both passwords set, the same hot keys that open
the setup and the boot menu after the administrator's password do nothing after the user's."""
from harness import MachineTest
from test_password_gate import seed_gate, type_into_prompt
from test_passwords import PROMPT_BLUE, PROMPT_BOX

ENTERED = ('Setup: entering setup', 'Setup: boot menu of', 'Setup: advanced mode shown', 'Setup: simple mode shown')


class UserLevel(MachineTest):
    def setUp(self):
        super().setUp()
        seed_gate(self.machine, admin='Admin1')

    def log_in(self, password, key):
        """Gives the password at POST, then presses the hot key until the machine boots or opens what the key asks."""
        self.machine.log_position = 0
        self.machine.wait_for_log(r'Progress code 03051006')
        self.machine.wait_for_screen(lambda now: now.getpixel(PROMPT_BOX) == PROMPT_BLUE, 'the password box')
        type_into_prompt(self.machine, password)
        self.machine.press('ret')
        self.machine.wait_for_screen(lambda now: now.getpixel(PROMPT_BOX) != PROMPT_BLUE, 'the box closed')
        log = self.machine.wait_for(
            lambda: self.machine.press(key) or (
                (text := self.machine.log()) and any(each in text for each in ENTERED + ('starting the boot image',))
                and text), f'a boot or what {key} opens')
        return [each for each in ENTERED if each in log], 'starting the boot image' in log

    def test_the_hot_keys_open_nothing_at_the_users_level(self):
        for key, opened in (('delete', 'Setup: advanced mode shown'), ('f8', 'Setup: boot menu of')):
            with self.subTest(key=key):
                self.machine.restart() if self.machine.process else self.machine.start()
                self.assertEqual(self.log_in('user2', key), ([], True))
                # The same key, the same moment, the administrator's password: it is heard.
                self.machine.restart()
                entered, booted = self.log_in('Admin1', key)
                self.assertEqual((entered[:1], booted), (['Setup: entering setup'], False))
                self.machine.wait_for_log(opened)
