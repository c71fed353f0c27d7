"""F7 switches the advanced mode to the simple mode and back; F6 opens the fan page."""
from setup_session import SetupSession, keep

PANEL = (0x16, 0x1F, 0x2A)
# A card of the simple mode, and the fan page's chart.
INFO_CARD = (336, 200)
FAN_LIST = (100, 400)


class SimpleMode(SetupSession):
    def test_f7_shows_the_simple_mode_and_f7_returns(self):
        self.enter_setup()
        self.press_until_logged('f7', 'Setup: simple mode shown', 'the simple mode')
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(INFO_CARD) == PANEL, 'the simple mode cards')
        keep(screen, 'simple_mode.png')
        self.press_until_logged('f7', 'Setup: simple mode left', 'the advanced mode again')

    def test_f6_opens_the_fan_page(self):
        self.enter_setup()
        self.press_until_logged('f6', 'Setup: fan page shown', 'the fan page')
        screen = self.machine.wait_for_screen(lambda now: now.getpixel(FAN_LIST) == PANEL, 'the fan list')
        keep(screen, 'fan_page.png')
