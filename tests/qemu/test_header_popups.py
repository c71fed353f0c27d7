"""The header's popups. The clock opens the date and time popup, whose fields hold the clock's time, take typed numbers,
and set the machine's real-time clock with Save, by keys and by mouse. The language button opens the list of the
firmware's languages, each once, and a choice by click or Enter writes "PlatformLang" and redraws the frame in it."""
import time

from setup_session import PAGE, SetupSession, changed, keep

CLOCK = (134, 64)
POPUP = (232, 234, 792, 534)
POPUP_STILL = (232, 234, 792, 400)
# The month field, the first of the date row, the year field, its last, and the seconds field, the last of the time
# row.
MONTH = (258, 362, 316, 390)
YEAR = (434, 362, 526, 390)
SECONDS = (434, 434, 492, 462)
SAVE = (732, 497)
SAVE_BOX = (690, 482, 774, 514)
# The on-screen keypad as the board places it right of the popup.
KEYPAD = {'back': (961, 466), 'enter': (961, 506), '0': (961, 546), '1': (841, 546), '2': (881, 546),
          '3': (921, 546)}


LANGUAGE = (490, 69)
LANGUAGE_LIST = (456, 92, 646, 168)
# Below the list's two rows, where a third language would be.
THIRD_ROW = (460, 144, 640, 168)
FRENCH_ROW = (520, 127)
# Letters of the list's two rows, right of the Monitor tab's title under the list and left of where the button's hint
# would stand.
ROW_STARTS = (470, 94, 488, 138)
MODE_TITLE = (190, 5, 560, 35)


def has_text(picture, box):
    """Whether light glyphs are drawn in the box of a dark field."""
    return any(max(pixel) > 160 for pixel in picture.crop(box).getdata())


class HeaderPopups(SetupSession):
    def open_popup(self):
        self.enter_setup()
        # The month field stands where the page shows nothing; the page's own clock row ticks beside it.
        self.click_until(CLOCK, lambda: has_text(self.machine.screen(), MONTH), 'the date and time popup')
        # The popup has ended its slide once its title and date row rest; its seconds keep ticking.
        return self.at_rest(POPUP_STILL)

    def clock(self):
        """The real-time clock as the machine keeps it, whatever the firmware last wrote into it."""
        return self.machine.command('qom-get', path='/machine', property='rtc-time')

    def type_into(self, box, keys):
        typed = self.machine.screen()
        for key in keys:
            self.press_until(key, lambda: changed(self.machine.screen(), typed, box), f'the key {key}')
            typed = self.at_rest(box)
        return typed

    def test_the_popup_follows_the_clock_until_a_typed_month_which_save_by_keys_sets(self):
        opened = self.open_popup()
        keep(opened, 'date_time_popup.png')
        self.assertTrue(has_text(opened, MONTH))
        # While the user only looks, the seconds tick.
        self.machine.wait_for(lambda: changed(self.machine.screen(), opened, SECONDS), 'the next second')

        # The month field has the focus: each key is typed once the one before it shows.
        typed = self.type_into(MONTH, ('backspace', 'backspace', '0', '6'))
        self.machine.press('ret')
        typed = self.at_rest(POPUP)
        keep(typed, 'date_time_typed.png')
        self.assertTrue(has_text(typed, MONTH))
        # After an edit the fields keep what the user made of them.
        time.sleep(2)
        self.assertFalse(changed(self.machine.screen(), typed, SECONDS))

        # Tab goes down the month column and on to Save, which Enter presses.
        for _ in range(2):
            before = self.machine.screen()
            self.press_until('tab', lambda: changed(self.machine.screen(), before, POPUP), 'the next field')
            self.at_rest(POPUP)
        keep(self.machine.screen(), 'date_time_save_focused.png')
        self.assertTrue(changed(self.machine.screen(), typed, SAVE_BOX))
        self.press_until('ret', lambda: 'the clock is set' in self.machine.log(), 'the clock set')
        self.machine.wait_for_log(r'Setup: the clock is set to 6/')
        self.assertEqual(self.clock()['tm_mon'], 5)

    def test_a_year_clicked_on_the_keypad_is_set_by_a_click_on_save(self):
        opened = self.open_popup()
        # A click into a field brings the board's on-screen keypad beside the popup.
        self.click_until((480, 376), lambda: 'keypad shown' in self.machine.log(), 'the keypad')
        self.at_rest((818, 420, 986, 570))
        typed = self.machine.screen()
        for key in ('back',) * 4 + ('2', '0', '3', '1'):
            self.held_click_until(KEYPAD[key], lambda: changed(self.machine.screen(), typed, YEAR),
                                  f'the keypad key {key}')
            typed = self.at_rest(YEAR)
        keep(typed, 'date_time_keypad.png')
        self.held_click_until(KEYPAD['enter'], lambda: changed(self.machine.screen(), typed, (818, 420, 986, 570)),
                              'the keypad closed')
        self.click_until(SAVE, lambda: 'the clock is set' in self.machine.log(), 'the clock set')
        self.machine.wait_for_log(r'Setup: the clock is set to \d+/\d+/2031 ')
        self.assertEqual(self.clock()['tm_year'], 131)

    def platform_lang(self):
        return self.machine.variable('PlatformLang')

    def test_the_language_list_names_each_language_once_and_a_choice_by_click_or_enter_is_taken(self):
        self.enter_setup()
        self.at_rest(PAGE)
        self.click_until(LANGUAGE, lambda: has_text(self.machine.screen(), ROW_STARTS), 'the language list')
        opened = self.at_rest(LANGUAGE_LIST)
        keep(opened, 'language_list.png')
        # The firmware names English and French by two codes each; the list shows the two languages.
        self.assertTrue(has_text(opened, LANGUAGE_LIST))
        self.assertFalse(has_text(opened, THIRD_ROW))

        self.machine.wait_for_log(r'Setup: showing page \d+, form 10004')
        self.click_until(FRENCH_ROW, lambda: self.platform_lang() == b'fr-FR\0', 'French in "PlatformLang"')
        french = self.machine.wait_for_screen(lambda now: changed(now, opened, MODE_TITLE), 'the frame in French')
        self.machine.move(700, 660)
        french = self.at_rest(LANGUAGE_LIST)
        keep(french, 'language_french.png')
        # The list is gone and the tab that was shown stays.
        self.assertFalse(has_text(french, ROW_STARTS))
        self.assertNotRegex(self.machine.log()[self.machine.log_position:], r'showing page \d+, form 10003')

        # Opened again, the list stands on French; one row up and Enter take English back.
        self.click_until(LANGUAGE, lambda: has_text(self.machine.screen(), ROW_STARTS), 'the language list again')
        listed = self.at_rest(LANGUAGE_LIST)
        keep(listed, 'language_again.png')
        self.press_until('up', lambda: changed(self.machine.screen(), listed, LANGUAGE_LIST), 'the row above')
        self.press_until('ret', lambda: self.platform_lang() == b'en-US\0', 'English in "PlatformLang"')
        english = self.machine.wait_for_screen(lambda now: changed(now, french, MODE_TITLE), 'the frame in English')
        self.assertFalse(changed(english, opened, MODE_TITLE))
