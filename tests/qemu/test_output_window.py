"""The frame's Keypad button: it shows the board's on-screen input window over the page and hides it again."""
import test_favorites as favorites
from setup_session import PANEL, SetupSession, keep

KEYPAD_BUTTON = (390, 69)
# Where the board's window stands, over the hardware monitor, and a point of its title strip.
WINDOW = (818, 404, 986, 650)
TITLE_STRIP = (900, 424)


class OutputWindow(SetupSession):
    until_logged = favorites.Favorites.until_logged

    def click(self, point):
        self.point_and_click(*point, favorites.PARKED)

    def test_the_keypad_button_shows_the_window_and_hides_it_again(self):
        self.enter_setup_on_main()
        before = self.at_rest(WINDOW)
        self.until_logged(lambda: self.click(KEYPAD_BUTTON), r'Setup: output window toggled on: Success')
        self.machine.wait_for_change(before, box=WINDOW)
        shown = self.at_rest(WINDOW)
        keep(shown, 'keypad_toggled_on.png')
        self.assertIn('Board: keypad shown', self.machine.log())
        self.assertEqual(shown.getpixel(TITLE_STRIP), favorites.ACCENT)

        self.until_logged(lambda: self.click(KEYPAD_BUTTON), r'Setup: output window toggled off: Success')
        self.machine.wait_for_change(shown, box=WINDOW)
        hidden = self.at_rest(WINDOW)
        keep(hidden, 'keypad_toggled_off.png')
        # The window went behind the page: the monitor shows there again.
        self.assertEqual(hidden.getpixel(TITLE_STRIP), PANEL)
