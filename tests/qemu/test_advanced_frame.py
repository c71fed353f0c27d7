"""The advanced mode as a person meets it: Delete at POST, the tabs and a sub-form by keys and again by the pointer,
a long page scrolled, the hardware monitor and the clock running."""
from PIL import ImageChops
from setup_session import SetupSession, keep

# Where the design puts things on the 1024 x 768 screen.
TAB_Y = 110
FIRST_ROW_Y = 160
SECOND_ROW_Y = 200
PAGE = (0, 141, 775, 612)
HELP = (16, 617, 760, 712)
PROMPTS = (0, 141, 480, 600)
# Where the pointer waits between clicks, away from the prompts and from anything it could light up.
PARKED = (620, 690)
MONITOR = (776, 140, 1024, 600)
CLOCK = (24, 50, 264, 86)
# The value of the Main tab's System Time row, which refreshes itself once a second.
SYSTEM_TIME = (510, 380, 640, 408)
TABS = ('Pinboard', 'Main', 'Tuning', 'Advanced', 'Monitor', 'Boot', 'Tool', 'Exit')


def tab_x(name):
    return 8 + 96 * TABS.index(name) + 48


class AdvancedFrame(SetupSession):
    def shows(self, form):
        return self.machine.wait_for_log(rf'Setup: showing page \d+, form {form}\b')

    def click_to_open(self, x, y, form):
        """A click during a page's slide can go unheard; a person clicks again."""
        for attempt in range(5):
            self.point_and_click(x, y, PARKED)
            try:
                return self.machine.wait_for_log(rf'Setup: showing page \d+, form {form}\b', patience=10)
            except AssertionError:
                if attempt == 4:
                    raise

    def settled(self, before, help_changes=False):
        """The screen once a new page has slid in: its prompts differ from those before, and three screens in a row
        show them alike. The values are left out, since a clock among them ticks. A page whose widgets are made at
        its first showing stays still for a while before it slides; its help, drawn with its first frame, tells
        when it has begun."""
        if help_changes:
            self.machine.wait_for_change(before, box=HELP)
        shown = [self.machine.wait_for_change(before, box=PROMPTS)]

        def at_rest():
            shown.append(self.machine.screen())
            last = [each.crop(PROMPTS).tobytes() for each in shown[-3:]]
            return len(last) == 3 and len(set(last)) == 1 and last[0] != before.crop(PROMPTS).tobytes()

        self.machine.wait_for(at_rest, 'the page at rest')
        return shown[-1]

    def test_keys_walk_the_tabs_open_a_sub_form_scroll_it_and_come_back(self):
        screen = self.enter_setup_on_main()
        keep(screen, 'frame_start.png')
        # The first key can come while the Main page still slides in, and go unheard.
        self.press_until_logged('right', ', form 10009')
        self.machine.press('right')
        self.shows(10010)
        screen = self.settled(screen)
        keep(screen, 'frame_advanced.png')

        # The loop takes one key a round and drops the rest, so each key waits for what the one before it did.
        self.machine.press('down')
        screen = self.machine.wait_for_change(screen, box=HELP)
        self.machine.press('ret')
        self.shows(10021)
        screen = self.settled(screen)
        keep(screen, 'frame_storage.png')
        # The parent link comes first and has the focus; the rows below it are walked until the list scrolls.
        # A person holds the arrow down until the list scrolls; keys that come in one round of the loop are dropped.
        top = (0, 141, 775, 200)
        screen = self.machine.wait_for(
            lambda: self.machine.press('down') or ((now := self.machine.screen()) and
                                                   ImageChops.difference(now.crop(top), screen.crop(top)).getbbox()
                                                   and now), 'the list to scroll')
        keep(screen, 'frame_storage_scrolled.png')

        # Another tab and back: the sub-form is still the tab's page. Esc then goes up to the tab's own page.
        # A key that comes while the list still scrolls can go unheard: each is pressed again until its page shows.
        self.press_until_logged('left', ', form 10009')
        self.press_until_logged('right', ', form 10021')
        self.press_until_logged('esc', ', form 10010')

    def test_the_pointer_opens_tabs_and_sub_forms_and_follows_the_parent_link(self):
        screen = self.enter_setup_on_main()
        self.click_to_open(tab_x('Boot'), TAB_Y, 10015)
        screen = self.settled(screen, help_changes=True)
        self.click_to_open(tab_x('Advanced'), TAB_Y, 10010)
        screen = self.settled(screen, help_changes=True)
        self.click_to_open(200, SECOND_ROW_Y, 10021)
        screen = self.settled(screen)
        keep(screen, 'frame_pointer_storage.png')
        self.click_to_open(200, FIRST_ROW_Y, 10010)

    def test_the_hardware_monitor_and_the_clock_keep_moving(self):
        screen = self.enter_setup_on_main()
        # Eleven values are asked one a tick, and the panel is drawn anew on the twelfth.
        first = self.machine.wait_for_change(screen, box=MONITOR)
        keep(first, 'frame_monitor.png')
        self.machine.wait_for_change(first, box=MONITOR)
        # The clock shows the minutes: the next one comes within a minute.
        self.machine.wait_for(lambda: self.machine.screen().crop(CLOCK).tobytes() != screen.crop(CLOCK).tobytes(),
                              'the clock to move', patience=75)
        # The Main tab, where setup opens, shows the seconds of the real-time clock in its System Time row.
        shown = self.machine.screen()
        self.machine.wait_for(lambda: ImageChops.difference(self.machine.screen().crop(SYSTEM_TIME),
                                                            shown.crop(SYSTEM_TIME)).getbbox(), 'the next second',
                              patience=10)
