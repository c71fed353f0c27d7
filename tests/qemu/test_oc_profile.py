"""The Tuning page's "Velk O.C. Profile" saves the settings to the USB stick and loads them back."""
import machine
from harness import MachineTest

HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
TAB_BAR = (0, 88, 776, 132)
PAGE_PATH = (16, 136, 300, 166)
# The row of "CPU Ratio Mode" on the Tuning page, prompt and value.
RATIO_ROW = (16, 330, 760, 362)


def keep(picture, name):
    folder = machine.ROOT / 'build/qemu'
    folder.mkdir(exist_ok=True)
    picture.save(folder / name)


class OcProfile(MachineTest):
    def open_tuning(self):
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        for key in ('right', 'right'):
            self.machine.press(key)
            screen = self.machine.wait_for_change(screen, box=TAB_BAR)
        for attempt in range(5):
            self.machine.press('ret')
            try:
                self.machine.wait_for_log(r'Setup: showing page \d+, form 10009', patience=10)
                break
            except AssertionError:
                if attempt == 4:
                    raise
        return self.machine.wait_for_change(screen, box=PAGE_PATH)

    def step(self, key, screen):
        self.machine.press(key)
        return self.machine.wait_for_change(screen)

    def open_profiles(self, screen, times):
        # From Tuning Mode past the four settings that can be changed to the page's last row.
        for _ in range(5):
            screen = self.step('down', screen)
        self.machine.press('ret')
        self.machine.wait_for_log(r'Setup: O.C. profile page shown', patience=60)
        return self.machine.wait_for_screen(
            lambda now: self.machine.log().count('O.C. profile page shown') == times and now.getpixel((40, 120)) != (0, 0, 0),
            'the profile page')

    def test_a_saved_profile_brings_the_settings_back(self):
        screen = self.open_tuning()
        before = screen.crop(RATIO_ROW)
        screen = self.open_profiles(screen, 1)
        keep(screen, 'oc_profile.png')

        # F2 and a name: the driver's profile goes to the stick.
        screen = self.step('f2', screen)
        for key in self.machine.keys_of('A') + ['ret']:
            self.machine.press(key)
        self.machine.wait_for_log(r'Setup: O\.C\. profile page wrote fs\d+:\\A\.CMO')
        self.machine.wait_for_log(r'Board: O\.C\. profile of \d+ bytes made')
        screen = self.machine.wait_for_change(screen)
        screen = self.step('ret', screen)

        # Ctrl+F2 and a name: the report of every setting.
        self.machine.press('ctrl-f2')
        screen = self.machine.wait_for_change(screen)
        for key in self.machine.keys_of('mine') + ['ret']:
            self.machine.press(key)
        self.machine.wait_for_log(r'Setup: O\.C\. profile page wrote fs\d+:\\mine_setting\.txt')
        screen = self.machine.wait_for_change(screen)
        screen = self.step('ret', screen)

        # Esc and Yes: back on the Tuning page, where CPU Ratio Mode is changed.
        screen = self.step('esc', screen)
        self.machine.press('ret')
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10009')
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the Tuning page')
        for key in ('up',) * 5:
            screen = self.step(key, screen)
        for _ in range(4):
            screen = self.step('down', screen)
        screen = self.step('ret', screen)
        screen = self.step('down', screen)
        screen = self.step('ret', screen)
        changed = screen.crop(RATIO_ROW)
        self.assertNotEqual(list(changed.getdata()), list(before.getdata()))

        # The profile loaded brings the old value back.
        for _ in range(4):
            screen = self.step('up', screen)
        screen = self.open_profiles(screen, 2)
        screen = self.step('tab', screen)
        self.machine.press('ret')
        screen = self.machine.wait_for_change(screen)
        self.machine.press('ret')
        self.machine.wait_for_log(r'Setup: O\.C\. profile page loaded fs\d+:\\A\.CMO: 0')
        self.machine.wait_for_log(r'Board: O\.C\. profile applied')
        self.machine.stop()

        report = self.machine.read_file('mine_setting.txt')
        self.assertEqual(report[:2], b'\xff\xfe')
        text = report[2:].decode('utf-16-le')
        self.assertRegex(text, r'^\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\]\r\n')
        self.assertIn('\r\nCPU Ratio Mode [Auto]\r\n', text)
        self.assertTrue(text.endswith('\r\n'))
        self.assertEqual(self.machine.read_file('A.CMO')[:4], b'VKOC')
