"""The O.C. profile page over the USB stick, as a person works it: F2 keeps the tuning settings as a profile, Ctrl+F2
writes the report of every setting, and loading the profile brings its settings back. A stick that is missing,
write-protected or full, and a name that is no plain file name, each get their message and leave no file."""
import re
import struct
import subprocess

import machine
import test_favorites as favorites
from setup_session import BOX, PAGE, SetupSession, changed, keep

TUNING_SETTINGS_GUID = 'C05FBA7D-7A92-49E0-BCEE-233B14DCA803'
REFERENCE_CLOCK_BYTE = 2
# The Tuning page's Reference Clock, the Tuning and Tool tabs, and the profile page's first file.
REFERENCE_CLOCK = (600, 364)
TUNING_TAB = (230, 102)
TOOL_TAB = (606, 102)
FIRST_FILE = (720, 164)
SCREEN = (0, 88, 1024, 768)
# A point of the rule under the profile page's title, in the accent colour.
TITLE_RULE = (600, 65)
ACCENT = (0x35, 0xC2, 0xB0)
# A point of a box's title bar, in its colour, and the box's message line under it.
BOX_TITLE = (700, 285)
RAISED = (0x1F, 0x2B, 0x39)
MESSAGE = (286, 320, 738, 400)
# The profile file: its header, then the 64 bytes of the tuning settings.
SETTINGS_AT = 16


class OcProfile(SetupSession):
    def count(self, text):
        return self.machine.log().count(text)

    def until_more(self, act, text, what, every=8):
        """Acts again until the log shows the text once more than before: an act can come while a page slides."""
        seen = self.count(text)

        def acted():
            act()
            try:
                return self.machine.wait_for(lambda: self.count(text) > seen, what, patience=every)
            except AssertionError:
                return None

        self.machine.wait_for(acted, what)

    def click_until(self, point, done, what):
        def clicked():
            self.click(point)
            try:
                return self.machine.wait_for(done, what, patience=5)
            except AssertionError:
                return None

        self.machine.wait_for(clicked, what)

    def click(self, point):
        """The pointer goes there, and once it is seen there the button goes down and up; then it is parked."""
        before = self.machine.screen()
        self.machine.move(*point)
        self.machine.wait_for_change(before, box=(point[0], point[1], point[0] + 8, point[1] + 16))
        self.machine.button(True)
        self.machine.button(False)
        self.machine.move(*favorites.PARKED)

    def key(self, key, box=BOX):
        """A key pressed until the box shows its effect, and the box then at rest."""
        before = self.machine.screen()
        self.press_until(key, lambda: changed(self.machine.screen(), before, box), f'the key {key}')
        return self.at_rest(box)

    def tab(self, point, form):
        self.until_more(lambda: self.click(point), f'form {form}\n', f'the page of form {form}')
        return self.at_rest(PAGE)

    def set_reference_clock(self, digits):
        self.until_more(lambda: self.click(REFERENCE_CLOCK), 'Board: keypad shown in mode 1', 'the keypad')
        for key in ['backspace'] * 4 + list(digits):
            self.key(key, PAGE)
        self.machine.press('ret')
        return self.at_rest(PAGE)

    def open_profiles(self):
        self.tab(TOOL_TAB, 10017)
        self.machine.press('end')
        self.until_more(lambda: self.machine.press('ret'), 'Setup: O.C. profile page shown', 'the profile page')
        # The stick is read before the page is drawn: it is there once the rule under its title is.
        self.machine.wait_for_screen(lambda now: now.getpixel(TITLE_RULE) == ACCENT, 'the profile page drawn')
        return self.at_rest(SCREEN)

    def save_as(self, keys, name, done):
        """F2 or Ctrl+F2, the name typed into the box that asks for it, and Enter."""
        typed = self.key(keys)
        for each in self.machine.keys_of(name):
            typed = self.key(each)
        self.until_more(lambda: self.machine.press('ret'), done, 'the save')
        # The box that tells how it went takes the edit box's place.
        self.machine.wait_for_change(typed, box=BOX)
        return self.at_rest(BOX)

    def leave_profiles(self):
        self.key('esc')
        self.until_more(lambda: self.machine.press('ret'), 'Board: O.C. profile page closed', 'the page closed')

    def stick_is_clean(self):
        check = subprocess.run(['/usr/sbin/fsck.vfat', '-n', str(self.machine.state.stick)], capture_output=True,
                               text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def test_a_profile_brings_back_its_settings_and_the_report_is_utf16(self):
        self.enter_tuning()
        self.set_reference_clock('1050')
        keep(self.open_profiles(), 'oc_profile_page.png')
        keep(self.save_as('f2', 'A', 'Setup: O.C. profile page wrote'), 'oc_profile_saved.png')
        self.key('ret')
        self.save_as('ctrl-f2', 'mine', 'Setup: O.C. profile page wrote')
        self.key('ret')
        self.leave_profiles()

        # Another value, then the profile: the value it was saved with is back.
        self.tab(TUNING_TAB, 10009)
        self.set_reference_clock('990')
        self.open_profiles()
        # A click on the profile asks whether to load it; Yes has the focus. The page can still change while the
        # stick is read, so the question is there once a box's title bar is.
        self.click_until(FIRST_FILE, lambda: self.machine.screen().getpixel(BOX_TITLE) == RAISED, 'the question')
        question = self.at_rest(BOX)
        keep(question, 'oc_profile_question.png')
        self.until_more(lambda: self.machine.press('ret'), 'Setup: O.C. profile page loaded', 'the load')
        self.machine.wait_for_change(question, box=MESSAGE)
        self.assertRegex(self.machine.log(), r'Setup: O.C. profile page loaded fs\d+:\\A\.CMO: 0\n')
        self.assertIn('Board: O.C. profile applied', self.machine.log())
        keep(self.at_rest(BOX), 'oc_profile_loaded.png')
        self.key('ret')
        self.leave_profiles()
        self.save_and_reset(self.at_rest(PAGE))
        self.machine.stop()

        settings = self.machine.variable('VARSTORE_OCMR_SETTINGS_NAME', TUNING_SETTINGS_GUID)
        self.assertEqual(struct.unpack_from('<H', settings, REFERENCE_CLOCK_BYTE)[0], 1050)
        profile = self.machine.read_file('A.CMO')
        self.assertEqual(profile[:4], b'VKOC')
        self.assertEqual(profile[SETTINGS_AT:SETTINGS_AT + 64], settings)
        report = self.machine.read_file('mine_setting.txt')
        self.assertEqual(report[:2], b'\xff\xfe')
        lines = report[2:].decode('utf-16-le', errors='strict').split('\r\n')
        self.assertRegex(lines[0], r'\d')
        self.assertIn('Reference Clock (x0.1 MHz) [1050]', lines)
        self.assertTrue(all(re.fullmatch(r'.+ \[.*\]', line) for line in lines[1:] if line), lines)
        self.stick_is_clean()

    def test_without_a_stick_the_profile_page_says_so(self):
        self.enter_tab(6, 10017, stick=False)
        self.machine.press('end')
        box = self.key('ret')
        keep(box, 'oc_profile_no_stick.png')
        self.until_more(lambda: self.machine.press('ret'), 'Board: O.C. profile page closed', 'the box closed')
        self.assertRegex(self.machine.log(), r'Board: O.C. profile page closed: (?!Success)')

    def test_a_name_that_is_no_plain_file_name_is_refused(self):
        self.enter_tab(6, 10017)
        self.open_profiles()
        keep(self.save_as('f2', 'a/b', 'Setup: O.C. profile page saved nothing'), 'oc_profile_bad_name.png')
        self.key('ret')
        self.leave_profiles()
        self.machine.stop()
        self.assertEqual(self.machine.list_files(), [])
        self.stick_is_clean()

    def test_a_write_protected_stick_gives_a_message_and_no_profile(self):
        stick = machine.escaped(self.machine.state.stick)
        self.machine.start('-drive', f'if=none,id=stick,format=raw,readonly=on,file={stick}',
                           '-device', 'usb-storage,drive=stick,removable=on', stick=False)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.at_rest(PAGE)
        self.open_profiles()
        keep(self.save_as('f2', 'A', 'Setup: O.C. profile page cannot create'), 'oc_profile_write_protected.png')
        # The page ends with that box.
        self.until_more(lambda: self.machine.press('ret'), 'Board: O.C. profile page closed', 'the page closed')
        self.machine.stop()
        self.assertEqual(self.machine.list_files(), [])
        self.stick_is_clean()

    def test_a_full_stick_gives_a_message_and_no_cut_profile(self):
        machine.make_fat_image(self.machine.state.stick, 2 << 20, 'SMALL')
        listing = subprocess.run(['mdir', '-i', str(self.machine.state.stick)], capture_output=True, text=True)
        free = int(re.search(r'([\d ]+) bytes free', listing.stdout).group(1).replace(' ', ''))
        self.machine.write_file('FILL.BIN', bytes(free))
        self.enter_tab(6, 10017)
        self.open_profiles()
        keep(self.save_as('f2', 'A', 'Setup: O.C. profile page saved nothing'), 'oc_profile_full.png')
        self.key('ret')
        self.leave_profiles()
        self.machine.stop()
        self.assertEqual(self.machine.list_files(), ['FILL.BIN'])
        self.stick_is_clean()
