"""The setup's passwords as their owner meets them: set in the password dialog, saved, asked for at the next start,
locking the machine after three wrong entries, cleared again, and asked for at setup entry."""
import hashlib
import re
import struct

import machine
from harness import MachineTest
from setup_session import keep

ENGINE_VARIABLES = 'C811FA38-42C8-4579-A9BB-60E94EDDFB34'
HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
TAB_BAR = (0, 88, 776, 132)
# The link to the Security form follows the Boot page's settings, whose number depends on CSM Support.
SECURITY_ROWS = ((68, 385), (68, 425), (68, 465), (68, 505))
# A point of the password dialog's title bar, and the box around its fields.
DIALOG_BAR = (700, 240)
DIALOG_FIELDS = (500, 290, 780, 420)
# The prompts of the Security form's password rows.
ADMINISTRATOR_ROW = (120, 274)
USER_ROW = (120, 314)
RAISED = (0x1F, 0x2B, 0x39)
BOOT_TAB = 5
# Inside the text-mode password box that POST and setup entry draw in the middle of the screen.
PROMPT_BOX = (440, 410)
PROMPT_BLUE = (0, 0, 152)


def digest(text):
    """A password field as the engine keeps it: digests of the build's key and the upper-cased text."""
    cache = (machine.ROOT / 'build/firmware/CMakeCache.txt').read_text()
    key = re.search(r'^PASSWORD_DIGEST_KEY:STRING=(.*)$', cache, re.M)[1].encode()
    seed = hashlib.sha256(key + text.upper().encode('utf-16-le')).digest()
    field = b''.join(hashlib.sha256(seed + struct.pack('<I', block)).digest() for block in range(2))[:40]
    # A first character of 0 would read as no password.
    return (b'\x01\x00' + field[2:]) if field[:2] == b'\x00\x00' else field


class Passwords(MachineTest):
    def keys(self, keys, box):
        """The loop takes one key a round and drops the rest, so each key waits until the box shows what it did."""
        screen = self.machine.screen()
        for key in keys:
            self.machine.press(key)
            screen = self.machine.wait_for_change(screen, box=box)

    def dialog_shown(self, screen):
        return screen.getpixel(DIALOG_BAR) == RAISED

    def open_security_form(self):
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        # Setup opens on the tab after the first; each arrow selects the next tab and slides its page in.
        for _ in range(BOOT_TAB - 1):
            self.machine.press('right')
            screen = self.machine.wait_for_change(screen, box=TAB_BAR)
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10015')
        self.click_until(SECURITY_ROWS, r'Setup: showing page \d+, form 10032')

    def click_until(self, points, pattern):
        for attempt in range(2 * len(points)):
            self.machine.click(*points[attempt % len(points)])
            try:
                return self.machine.wait_for_log(pattern, patience=10)
            except AssertionError:
                if attempt == 2 * len(points) - 1:
                    raise

    def until_screen(self, act, condition, what):
        """Acts again while the screen does not show what the act should bring."""
        for attempt in range(5):
            act()
            try:
                return self.machine.wait_for_screen(condition, what, patience=10)
            except AssertionError:
                if attempt == 4:
                    raise

    def change_password(self, row, new, current=None):
        """Enter on a password opens the dialog; Enter moves from field to field and, in the last, confirms."""
        # A password's row is a button: a click opens its dialog, as Enter on it does.
        for attempt in range(5):
            self.machine.click(*row)
            try:
                self.machine.wait_for_log(r'Setup: password dialog for question \d+', patience=10)
                break
            except AssertionError:
                if attempt == 4:
                    raise
        screen = self.machine.wait_for_screen(self.dialog_shown, 'the password dialog')
        for text in ([current] if current else []) + [new]:
            self.keys(self.machine.keys_of(text) + ['ret'], DIALOG_FIELDS)
        # Enter in the last field confirms the dialog.
        self.keys(self.machine.keys_of(new), DIALOG_FIELDS)
        self.machine.press('ret')
        result = self.machine.wait_for_log(r'Setup: password check (\d+)')
        self.machine.wait_for_screen(lambda now: not self.dialog_shown(now), 'the dialog to close')
        return screen, int(result[1])

    def save_and_reset(self):
        """F10 asks first, in a box over the dimmed frame whose Ok has the focus."""
        self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the frame without a box')
        self.until_screen(lambda: self.machine.press('f10'), lambda now: now.getpixel(HEADER) != PANEL,
                          'the question before the save')
        self.machine.press('ret')

    def wait_for_prompt(self):
        """The box is drawn after the prompt has emptied the keyboard, so keys from then on count."""
        self.machine.wait_for_log(r'Progress code 03051006')
        return self.machine.wait_for_screen(lambda now: now.getpixel(PROMPT_BOX) == PROMPT_BLUE, 'the password box')

    def engine_variable(self):
        return self.machine.variable('TyvUxeSetup', ENGINE_VARIABLES)

    def test_passwords_set_in_setup_are_stored_digested_and_asked_for_at_the_next_start(self):
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.open_security_form()
        dialog, result = self.change_password(ADMINISTRATOR_ROW, 'Admin1')
        keep(dialog, 'password_dialog.png')
        self.assertEqual(result, 1)
        self.assertEqual(self.change_password(USER_ROW, 'user2')[1], 1)
        self.save_and_reset()
        stored = self.machine.wait_for(
            lambda: (now := self.engine_variable()) and now[0:40] != bytes(40) and now[40:80] != bytes(40) and now,
            'both passwords in NVRAM')
        user, administrator = stored[0:40], stored[40:80]
        for field, text in ((user, 'USER2'), (administrator, 'ADMIN1')):
            self.assertNotEqual(field, bytes(40))
            self.assertNotIn(text.encode('utf-16-le'), field)
            self.assertNotIn(text.lower().encode('utf-16-le'), field)
        # The save resets the machine; with a user password set, POST asks before anything else.
        keep(self.wait_for_prompt(), 'post_password.png')
        for attempt in range(3):
            self.keys(self.machine.keys_of('nope') + ['ret'], None)
            if attempt < 2:
                self.keys(['ret'], None)
        # Three wrong entries lock the machine until it is reset.
        self.machine.wait_for_log(r'Error code 03051001')
        self.machine.restart()
        self.wait_for_prompt()
        # The administrator's password at POST opens setup without a second question.
        self.keys(self.machine.keys_of('admin1') + ['ret'], None)
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.open_security_form()
        # Clearing: the right current password and two empty fields, then OK to the question that follows.
        dialog, result = self.change_password(USER_ROW, '', current='user2')
        keep(dialog, 'password_dialog_current.png')
        self.assertEqual(result, 2)
        self.keys(['ret'], None)
        self.machine.wait_for_log(r'Setup: password of question \d+ cleared')

    def test_with_the_administrators_password_alone_setup_asks_before_it_opens(self):
        stored = bytearray(81)
        stored[40:80] = digest('Admin1')
        self.machine.seed_variable('TyvUxeSetup', ENGINE_VARIABLES, bytes(stored))
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        # POST asks nothing; Delete opens setup, which asks first.
        self.machine.wait_for(lambda: self.machine.press('delete') or 'Progress code 03051006' in self.machine.log(),
                              'the question before setup')
        self.wait_for_prompt()
        self.keys(self.machine.keys_of('Admin1') + ['ret'], None)
        self.machine.wait_for_log(r'Setup: advanced mode shown')
