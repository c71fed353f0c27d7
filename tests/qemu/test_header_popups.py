"""The clock of the advanced frame's header opens the date and time popup, whose fields hold the clock's time and
take typed numbers."""
import time

from setup_session import PAGE, SetupSession, changed, keep

CLOCK = (134, 64)
POPUP = (232, 234, 792, 534)
# The month field, the first of the date row, and the seconds field, the last of the time row.
MONTH = (258, 362, 316, 390)
SECONDS = (434, 434, 492, 462)


def has_text(picture, box):
    """Whether light glyphs are drawn in the box of a dark field."""
    return any(max(pixel) > 160 for pixel in picture.crop(box).getdata())


class HeaderPopups(SetupSession):
    def test_the_clock_opens_the_date_and_time_popup_on_the_clock_and_a_typed_month_shows(self):
        screen = self.enter_setup()
        self.machine.click(*CLOCK)
        self.machine.wait_for_change(screen, box=PAGE)
        opened = self.at_rest(POPUP)
        keep(opened, 'date_time_popup.png')
        self.assertTrue(has_text(opened, MONTH))

        # The month field has the focus: each key is typed once the one before it shows.
        typed = self.machine.screen()
        for key in ('backspace', 'backspace', '0', '6', 'ret'):
            self.press_until(key, lambda: changed(self.machine.screen(), typed, POPUP), f'the key {key}')
            typed = self.at_rest(POPUP)
        keep(typed, 'date_time_typed.png')
        self.assertTrue(has_text(typed, MONTH))
        self.assertTrue(changed(typed, opened, MONTH))
        # After an edit the fields keep what the user made of them.
        time.sleep(2)
        self.assertFalse(changed(self.machine.screen(), typed, SECONDS))
