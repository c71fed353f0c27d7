"""The frame's Keypad button: it shows the board's on-screen input window over the page and hides it again."""
import test_favorites as favorites
from harness import MachineTest

KEYPAD_BUTTON = (390, 69)
# Where the board's window stands, over the hardware monitor, and a point of its title strip.
WINDOW = (818, 404, 986, 650)
TITLE_STRIP = (900, 424)


class OutputWindow(MachineTest):
    enter_setup = favorites.Favorites.enter_setup
    until_logged = favorites.Favorites.until_logged
    at_rest = favorites.Favorites.at_rest

    def click(self, point):
        before = self.machine.screen()
        self.machine.move(*point)
        self.machine.wait_for_change(before, box=(point[0], point[1], point[0] + 8, point[1] + 16))
        self.machine.button(True)
        self.machine.button(False)
        self.machine.move(*favorites.PARKED)

    def test_the_keypad_button_shows_the_window_and_hides_it_again(self):
        self.enter_setup()
        before = self.at_rest(WINDOW)
        self.until_logged(lambda: self.click(KEYPAD_BUTTON), r'Setup: output window toggled on: Success')
        shown = self.machine.wait_for_change(before, box=WINDOW)
        favorites.keep(self.at_rest(WINDOW), 'keypad_toggled_on.png')
        self.assertIn('Board: keypad shown', self.machine.log())
        self.assertEqual(shown.getpixel(TITLE_STRIP), favorites.ACCENT)

        self.until_logged(lambda: self.click(KEYPAD_BUTTON), r'Setup: output window toggled off: Success')
        self.machine.wait_for_change(shown, box=WINDOW)
        hidden = self.at_rest(WINDOW)
        favorites.keep(hidden, 'keypad_toggled_off.png')
        # The window went behind the page: the monitor shows there again.
        self.assertEqual(hidden.getpixel(TITLE_STRIP), favorites.PANEL)
