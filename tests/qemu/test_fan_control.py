"""The fan page on the reference board: each preset and a dragged manual curve program the fan controller, the fan
turns as fast as the programmed curve says, and a saved curve is the one shown after a restart."""
import re

import nvram
from setup_session import PAGE, SetupSession, keep, press_delete_into_setup

HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
ACCENT = (0x35, 0xC2, 0xB0)
# The fan list's panel, where the advanced mode's first page shows the screen's background.
FAN_LIST = (100, 400)
SETUP_GUID = nvram.SETUP
BUTTONS = {'Standard': (343, 515), 'Silent': (463, 515), 'Turbo': (583, 515), 'Full Speed': (703, 515),
           'Manual': (823, 515)}
APPLY = (433, 701)
# A corner of the Apply button, clear of its text: the panel's colour while the button is greyed.
APPLY_FACE = (410, 690)
CHART = (388, 184, 883, 431)
# The manual curve's middle point on a 1024 x 768 screen.
MIDDLE_POINT = (667, 289)
LOG_LIST = (216, 260, 808, 300)
# Fan table of the processor fan: temperatures, then duties.
FAN_TABLE = bytes([20, 50, 70, 75, 75, 51, 151, 255, 255])
TOP_RPM = 2400
TRACE = re.compile(r'Board: fan 1 (curve loaded|at full duty): ((?:[0-9a-f]{2}[ ,]+){7}[0-9a-f]{2}); (\d+) rpm '
                   r'at (\d+) C')


def points(screen):
    """Where the chart shows the accent colour of the curve's points."""
    chart = screen.crop(CHART)
    return {(x, y) for y in range(chart.height) for x in range(chart.width) if chart.getpixel((x, y)) == ACCENT}


def duty_at(registers, degrees):
    """What the controller drives at a temperature: a start duty, then two slopes in eighths per degree."""
    control, first, last, start, slope, _, middle, segment = registers
    if control != 0x80 and degrees < control:
        return 0
    if start == 0xFF or degrees >= last:
        return 255
    if degrees <= first:
        return start
    eighths = (slope & 0x7F) * (degrees - first)
    if segment & 0x80 and degrees > middle:
        change = (segment & 0x7F) - (128 if segment & 0x40 else 0)
        eighths += change * (degrees - middle)
    return max(0, min(255, start + eighths // 8))


class FanControl(SetupSession):
    def open_fan_page(self):
        self.machine.wait_for_log(r'Setup: POST manager installed')
        press_delete_into_setup(self.machine)
        self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        # The first page slides in first, and a key during its slide goes unheard.
        self.at_rest(PAGE)
        self.press_until_logged('f6', 'Setup: fan page shown')
        # The line is logged once the page is built; on a busy machine it is drawn a while later, and until then the
        # chart's place lies still on the advanced mode's page.
        self.machine.wait_for_screen(lambda now: now.getpixel(FAN_LIST) == PANEL, 'the fan page')
        return self.at_rest(CHART)

    def traces(self):
        return TRACE.findall(self.machine.log())

    def program(self, click):
        """The controller's registers and the fan's speed that the click leads to."""
        count = len(self.traces())
        self.machine.click(*click)
        self.machine.wait_for(lambda: len(self.traces()) > count, 'the fan controller programmed')
        _, registers, rpm, degrees = self.traces()[-1]
        return [int(each, 16) for each in re.findall(r'[0-9a-f]{2}', registers)], int(rpm), int(degrees)

    def assert_follows(self, registers, rpm, degrees):
        # The bearing's unrest lets the speed wander by 15 rpm around what the duty gives.
        self.assertAlmostEqual(rpm, TOP_RPM * duty_at(registers, degrees) // 255, delta=16)

    def save_and_restart(self):
        """Esc leaves the fan page for the advanced mode, whose F10 saves."""
        self.press_until_logged('esc', 'Setup: fan page left')
        # The fan page shares the header's colour: the advanced mode is back once the fan list has gone, and its page
        # has come to rest, so that only the save question changes the list's place.
        self.machine.wait_for_screen(lambda now: now.getpixel(FAN_LIST) != PANEL, 'the advanced frame')
        screen = self.at_rest(LOG_LIST)

        def asked():
            self.machine.press('f10')
            return self.machine.screen().crop(LOG_LIST).tobytes() != screen.crop(LOG_LIST).tobytes()

        self.machine.wait_for(asked, 'the save question')
        self.machine.wait_for(lambda: 'resetting the platform' in self.machine.log() or self.machine.press('ret'),
                              'the reset')
        self.machine.wait_for_log(r'Setup: resetting the platform')

    def test_each_preset_programs_the_controller_and_the_fan_follows(self):
        config = bytearray(self.machine_defaults())
        config[:len(FAN_TABLE)] = FAN_TABLE
        self.machine.seed_variable('VentuConfig', SETUP_GUID, bytes(config))
        self.machine.start()
        self.open_fan_page()
        seen = {}
        for name in ('Silent', 'Turbo', 'Full Speed', 'Standard'):
            registers, rpm, degrees = self.program(BUTTONS[name])
            self.assert_follows(registers, rpm, degrees)
            seen[name] = registers
        self.assertEqual(seen['Full Speed'][3], 0xFF)
        self.assertEqual(seen['Standard'], [0x80, 20, 70, 51, 26, 0, 50, 0x8F])
        self.assertEqual(len({tuple(each) for each in seen.values()}), 4)
        # Nothing reaches NVRAM before the save.
        stored = self.machine.variable('Ventu', SETUP_GUID)
        self.save_and_restart()
        self.machine.stop()
        saved = self.machine.variable('Ventu', SETUP_GUID)
        self.assertEqual(list(saved[:2]), [3, 0])
        self.assertNotEqual(stored[:2], saved[:2])

    def machine_defaults(self):
        """The board's own "VentuConfig", as it makes it on a first start."""
        self.machine.start().wait_for_log(r'Board: VentuConfig made with its defaults')
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.stop()
        return self.machine.variable('VentuConfig', SETUP_GUID)

    def test_a_dragged_manual_curve_is_programmed_and_shown_again_after_a_save_and_restart(self):
        self.machine.start()
        self.open_fan_page()
        self.program(BUTTONS['Manual'])
        screen = self.at_rest(CHART)
        x, y = MIDDLE_POINT
        self.machine.move(x, y)
        screen = self.machine.wait_for_change(screen, box=CHART)
        self.machine.button(True)
        # The press may be read with the first move: that one is a pixel, so the drag ends 30 or 31 pixels up,
        # both between two whole percents of the chart, which Apply must settle on one.
        for now in range(y - 1, y - 32, -6):
            self.machine.move(x, now)
            screen = self.machine.wait_for_change(screen, box=CHART)
        self.machine.button(False)
        self.at_rest(CHART)
        # The drag makes Apply usable, and Apply greys itself once it has settled the points; each is waited for as
        # drawn, since a busy machine draws a while after it has handled the pointer.
        self.machine.wait_for_screen(lambda now: now.getpixel(APPLY_FACE) != PANEL, 'Apply usable')
        registers, rpm, degrees = self.program(APPLY)
        self.assert_follows(registers, rpm, degrees)
        self.machine.wait_for_screen(lambda now: now.getpixel(APPLY_FACE) == PANEL, 'Apply greyed again')
        # The pointer leaves the chart, so that it covers none of it.
        self.machine.move(100, 700)
        applied = self.at_rest(CHART)
        programmed = 'Setup: fans programmed from the stored settings'
        boots = self.machine.log().count(programmed)
        self.save_and_restart()
        # The next start programs the saved curve before any page is shown, and the fan follows it.
        self.machine.wait_for(lambda: self.machine.log().count(programmed) > boots, 'the fans programmed at start')
        _, restored, rpm, degrees = self.traces()[-1]
        restored = [int(each, 16) for each in re.findall(r'[0-9a-f]{2}', restored)]
        self.assertEqual(restored, registers)
        self.assert_follows(restored, int(rpm), int(degrees))
        self.assertNotIn('fan page shown', self.machine.log().rsplit('resetting the platform', 1)[1])
        restarted = self.open_fan_page()
        self.machine.move(100, 700)
        restarted = self.at_rest(CHART)
        keep(applied, 'fan_curve_applied.png')
        keep(restarted, 'fan_curve_restarted.png')
        # The curve's points, in the accent colour, stand where they were applied.
        self.assertEqual(points(restarted), points(applied))
        self.assertGreater(len(points(applied)), 100)
