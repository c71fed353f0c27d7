"""F12 in the graphical setup: the screen as a BMP on the USB stick, and a message for every stick that cannot take it."""
import io
import re
import subprocess

from PIL import Image, ImageChops

import machine
from harness import MachineTest
from setup_session import keep, press_delete_into_setup

HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
# The middle of the drive popup and of the message box, where they first show; the hardware monitor beside them
# fills in and ticks.
POPUP = (272, 234, 752, 534)
BOX = (200, 250, 770, 520)
# The Main page's System Time, which ticks on under the popups.
SYSTEM_TIME = (500, 380, 640, 410)
# What changes on the page by itself: the frame's clock, the System Time and the hardware monitor.
TICKING = [(0, 40, 340, 88), SYSTEM_TIME, (776, 88, 1024, 712)]


def page_again(now, before, box):
    """The box shows the page as it was, the seconds of its clock aside."""
    pictures = []
    for picture in (now, before):
        picture = picture.copy()
        picture.paste((0, 0, 0), SYSTEM_TIME)
        pictures.append(picture.crop(box))
    return not ImageChops.difference(*pictures).getbbox()


class ScreenCapture(MachineTest):
    def enter_setup(self, *arguments, **options):
        self.machine.start(*arguments, **options)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        press_delete_into_setup(self.machine)
        return self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')

    def press_f12(self, screen):
        """F12 until the setup answers; a key that comes while a page slides in can go unheard."""
        self.machine.wait_for(lambda: self.machine.press('f12') or re.search(r'Setup: screen capture', self.machine.log()),
                              'the capture to begin')
        # The page's clock ticks under the popup's place: the popup is there when more than the clock differs.
        return self.machine.wait_for_screen(lambda now: not page_again(now, screen, POPUP), 'the capture popup')

    def popup_at_rest(self, screen):
        """The popup once two screens in a row show it alike."""
        shown = [screen]

        def settled():
            shown.append(self.machine.screen())
            return page_again(shown[-1], shown[-2], POPUP) and shown[-1]

        return self.machine.wait_for(settled, 'the popup at rest')

    def choose_drive(self, screen):
        self.machine.press('ret')
        return self.machine.wait_for_change(screen, box=BOX)

    def stick_is_clean(self, image=None):
        check = subprocess.run(['/usr/sbin/fsck.vfat', '-n', str(image or self.machine.state.stick)],
                               capture_output=True, text=True)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)

    def pictures(self, image=None):
        return [name for name in self.machine.list_files(image) if name.upper().endswith('.BMP')]

    def test_f12_writes_the_screen_to_the_stick(self):
        before = self.enter_setup()
        popup = self.press_f12(before)
        self.machine.wait_for_log(r'Setup: screen capture of 1024x768, 1 USB drives')
        keep(popup, 'capture_popup.png')
        # Esc takes the popup away and writes nothing; F12 again brings it back.
        self.machine.press('esc')
        self.machine.wait_for_screen(
            lambda now: page_again(now, before, POPUP), 'the page again')
        # The popup opens on its drives: Tab leads on to Cancel, whose Enter takes the popup away too.
        popup = self.popup_at_rest(self.press_f12(before))
        self.machine.press('tab')
        keep(self.machine.wait_for_screen(lambda now: not page_again(now, popup, POPUP), 'the focus on Cancel'),
             'capture_popup_cancel.png')
        self.machine.press('ret')
        self.machine.wait_for_screen(
            lambda now: page_again(now, before, POPUP), 'the page after Cancel')
        popup = self.press_f12(before)
        box = self.choose_drive(popup)
        self.machine.wait_for_log(r'Setup: screen capture to fs\d+:\\\d{12}\.BMP: Success')
        keep(box, 'capture_saved.png')
        self.machine.press('ret')
        self.machine.wait_for_change(box, box=BOX)
        self.machine.stop()

        names = self.pictures()
        self.assertEqual(len(names), 1, names)
        self.assertRegex(names[0], r'^\d{12}\.BMP$')
        data = self.machine.read_file(names[0])
        self.assertEqual(len(data), 1024 * 768 * 4 + 54)
        with Image.open(io.BytesIO(data)) as decoded:
            self.assertEqual(decoded.format, 'BMP')
            self.assertEqual(decoded.size, (1024, 768))
            picture = decoded.convert('RGB')
        keep(picture, 'capture_file.png')
        # The picture is the page as it was before the popup: only the pointer may stand elsewhere. The clocks and the
        # hardware monitor tick on meanwhile, and the monitor fills in when its first readings come.
        pictures = []
        for each in (picture, before):
            each = each.copy()
            for moving in TICKING:
                each.paste((0, 0, 0), moving)
            pictures.append(each)
        difference = ImageChops.difference(*pictures).convert('L').point(lambda v: 255 if v > 8 else 0)
        changed = sum(difference.histogram()[255:])
        self.assertLess(changed, 1024 * 768 // 200, 'the file is not the screen')
        self.stick_is_clean()

    def test_without_a_stick_f12_says_so(self):
        before = self.enter_setup(stick=False)
        box = self.press_f12(before)
        self.machine.wait_for_log(r'Setup: screen capture finds no USB drive')
        keep(box, 'capture_no_stick.png')
        self.machine.press('ret')
        self.machine.wait_for_screen(lambda now: page_again(now, before, BOX),
                                     'the page again')

        # F12 while a question waits: after the capture's box the question is there again, still waiting.
        self.machine.press('esc')
        question = self.machine.wait_for_screen(lambda now: not page_again(now, before, BOX), 'the question')
        keep(question, 'capture_question.png')
        self.machine.press('f12')
        failed = self.machine.wait_for_change(question, box=BOX)
        keep(failed, 'capture_over_question.png')
        self.machine.press('ret')
        again = self.machine.wait_for_screen(
            lambda now: not ImageChops.difference(now.crop(BOX), question.crop(BOX)).getbbox(), 'the question again')
        keep(again, 'capture_question_again.png')
        self.assertNotIn('leaving the graphical setup', self.machine.log())
        # And its answer still acts.
        self.machine.press('ret')
        self.machine.wait_for_log(r'Setup: leaving the graphical setup')

    def test_a_write_protected_stick_gives_a_message_and_no_file(self):
        stick = machine.escaped(self.machine.state.stick)
        before = self.enter_setup('-drive', f'if=none,id=stick,format=raw,readonly=on,file={stick}',
                                  '-device', 'usb-storage,drive=stick,removable=on', stick=False)
        popup = self.press_f12(before)
        box = self.choose_drive(popup)
        self.machine.wait_for_log(r'Setup: screen capture cannot create')
        keep(box, 'capture_write_protected.png')
        self.machine.stop()
        self.assertEqual(self.pictures(), [])
        self.stick_is_clean()

    def test_a_full_stick_gives_a_message_and_no_half_file(self):
        # A stick of 2 MiB cannot hold the 3 MiB picture.
        machine.make_fat_image(self.machine.state.stick, 2 << 20, 'SMALL')
        before = self.enter_setup()
        popup = self.press_f12(before)
        box = self.choose_drive(popup)
        self.machine.wait_for_log(r'Setup: screen capture to fs\d+:\\\d{12}\.BMP: (?!Success)')
        keep(box, 'capture_full.png')
        self.machine.stop()
        self.assertEqual(self.pictures(), [])
        self.stick_is_clean()

    def test_a_clock_that_names_no_file_gives_a_message(self):
        # Before 2000 the two-digit year of the name has no value.
        before = self.enter_setup('-rtc', 'base=1999-12-31T23:00:00')
        popup = self.press_f12(before)
        box = self.choose_drive(popup)
        self.machine.wait_for_log(r'Setup: screen capture (has no time|cannot create)')
        keep(box, 'capture_bad_name.png')
        self.machine.stop()
        self.assertEqual(self.pictures(), [])
        self.stick_is_clean()
