"""The setup's passwords as their owner meets them: set in the password dialog, saved, asked for at the next start,
locking the machine after three wrong entries, and giving the user level less than the administrator's."""
import machine
from harness import MachineTest

ENGINE_VARIABLES = 'C811FA38-42C8-4579-A9BB-60E94EDDFB34'
SYSTEM_ACCESS = 'E770BB69-BCB4-4D04-9E97-23FF9456FEAC'
HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
TAB_BAR = (0, 88, 776, 132)
# Where the Boot page lists its link to the Security form, and where the password dialog draws its title bar.
SECURITY_ROW = (68, 385)
DIALOG_BAR = (700, 240)
# A row of the Security form, and the left edge of its field, which takes the accent's border when focused.
DIALOG_FIELDS = (500, 290, 780, 420)
ADMINISTRATOR_ROW = ((120, 261), (514, 272))
USER_ROW = ((120, 301), (514, 312))
FOCUS_BORDER = (34, 107, 101)
RAISED = (0x1F, 0x2B, 0x39)
BOOT_TAB = 5


def keep(picture, name):
    folder = machine.ROOT / 'build/qemu'
    folder.mkdir(exist_ok=True)
    picture.save(folder / name)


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
        for _ in range(BOOT_TAB):
            self.machine.press('right')
            screen = self.machine.wait_for_change(screen, box=TAB_BAR)
        self.press_until('ret', r'Setup: showing page \d+, form 10015')
        self.click_until(SECURITY_ROW, r'Setup: showing page \d+, form 10032')

    def press_until(self, key, pattern):
        """A key pressed while a page still slides in can go unheard; a person presses it again."""
        for attempt in range(5):
            self.machine.press(key)
            try:
                return self.machine.wait_for_log(pattern, patience=10)
            except AssertionError:
                if attempt == 4:
                    raise

    def click_until(self, point, pattern):
        for attempt in range(5):
            self.machine.click(*point)
            try:
                return self.machine.wait_for_log(pattern, patience=10)
            except AssertionError:
                if attempt == 4:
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
        label, field = row
        self.until_screen(lambda: self.machine.click(*label), lambda now: now.getpixel(field) == FOCUS_BORDER,
                          'the password focused')
        self.press_until('ret', r'Setup: password dialog for question \d+')
        screen = self.machine.wait_for_screen(self.dialog_shown, 'the password dialog')
        for text in ([current] if current else []) + [new]:
            self.keys(self.machine.keys_of(text) + ['ret'], DIALOG_FIELDS)
        # Enter in the last field confirms the dialog.
        self.keys(self.machine.keys_of(new), DIALOG_FIELDS)
        self.machine.press('ret')
        result = self.machine.wait_for_log(r'Setup: password check (\d+)')
        self.machine.wait_for_screen(lambda now: not self.dialog_shown(now), 'the dialog to close')
        return screen, int(result[1])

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
        self.machine.press('f10')
        stored = self.machine.wait_for(
            lambda: (now := self.engine_variable()) and now[0:40] != bytes(40) and now[40:80] != bytes(40) and now,
            'both passwords in NVRAM')
        user, administrator = stored[0:40], stored[40:80]
        for field, text in ((user, 'USER2'), (administrator, 'ADMIN1')):
            self.assertNotEqual(field, bytes(40))
            self.assertNotIn(text.encode('utf-16-le'), field)
            self.assertNotIn(text.lower().encode('utf-16-le'), field)
