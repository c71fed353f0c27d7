"""On a form page the arrow keys walk the rows, and a one-of changed by keys keeps its row where it was."""
from setup_session import SetupSession, keep

# The help box under the rows: it shows the help of the row that has the focus.
HELP = (16, 616, 760, 712)
ROW_HEIGHT = 40
FIRST_ROW = 141
# The prompts' side of the rows and the values' side.
PROMPTS = (16, 0, 500, 0)
ROWS = (0, FIRST_ROW, 776, 612)
PROMPTS_COLUMN = (16, FIRST_ROW, 500, 612)


def prompt_of_row(screen, row):
    top = FIRST_ROW + row * ROW_HEIGHT
    return screen.crop((PROMPTS[0], top, PROMPTS[2], top + ROW_HEIGHT)).tobytes()


class FormKeys(SetupSession):
    def open_tuning(self):
        screen = self.enter_setup()
        # Setup opens on the tab before Tuning; the arrow selects the next tab and its page slides in, with the
        # first row focused. A key is for the page once three screens in a row show it alike. The first change may
        # be the old page losing its focused row before the new one slides, so the rest must show other prompts.
        self.machine.press('right')
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10009\b')
        shown = [self.machine.wait_for_change(screen, box=ROWS)]
        before = {each.crop(PROMPTS_COLUMN).tobytes() for each in (screen, shown[0])}

        def at_rest():
            shown.append(self.machine.screen())
            last = {each.crop(PROMPTS_COLUMN).tobytes() for each in shown[-3:]}
            return len(shown) >= 3 and len(last) == 1 and not last & before

        self.machine.wait_for(at_rest, 'the page at rest')
        return shown[-1]

    def test_down_twice_then_a_one_of_changed_by_keys_stays_in_its_row(self):
        screen = self.open_tuning()
        # Tuning Mode, then past the heading and the greyed switches to CPU Ratio Mode, then Reference Clock.
        helps = [screen.crop(HELP).tobytes()]
        # The help box is judged once it is at rest: on a busy machine a screen can catch it half drawn.
        for key in ('down', 'down'):
            self.machine.press(key)
            self.machine.wait_for_change(screen, box=HELP)
            screen = self.at_rest(HELP)
            helps.append(screen.crop(HELP).tobytes())
        keep(screen, 'form_keys_down_twice.png')
        self.assertEqual(len(set(helps)), 3)
        self.machine.press('up')
        self.machine.wait_for_change(screen, box=HELP)
        screen = self.at_rest(HELP)
        self.assertEqual(screen.crop(HELP).tobytes(), helps[1])

        # CPU Ratio Mode is the fifth row: Auto becomes Manual, and the ratio's own row opens beneath it.
        before = screen
        self.machine.press('ret')
        screen = self.machine.wait_for_change(screen, box=ROWS)
        self.machine.press('down')
        screen = self.machine.wait_for_change(screen, box=ROWS)
        self.machine.press('ret')
        screen = self.machine.wait_for_screen(
            lambda now: prompt_of_row(now, 5) != prompt_of_row(before, 5),
            'the ratio row beneath the changed one')
        # The option list fades out over the rows after the choice: the rows are judged once it has gone.
        screen = self.machine.wait_for_screen(
            lambda now: all(prompt_of_row(now, row) == prompt_of_row(before, row) for row in range(5)),
            'the rows above the ratio row as they were', patience=30)
        keep(screen, 'form_keys_one_of_changed.png')
        for row in range(5):
            self.assertEqual(prompt_of_row(screen, row), prompt_of_row(before, row), f'row {row} moved')
        self.assertEqual(screen.crop(HELP).tobytes(), helps[1], 'the focus left the changed row')
        # Down goes on to the row beneath it.
        self.machine.press('down')
        self.machine.wait_for_change(screen, box=HELP)
        screen = self.at_rest(HELP)
        self.assertNotIn(screen.crop(HELP).tobytes(), helps)
