"""Delete at POST opens the graphical setup on the engine's forms, worked by keys and by the pointer."""
from setup_session import SetupSession, keep

# Where the design puts the tab bar and the title bar, on the 1024 x 768 screen.
TAB_Y = 110
TAB_BAR = (0, 88, 776, 132)
# The path of the page shown, above its rows; it says which page is on screen.
PAGE_PATH = (16, 136, 300, 166)


class GraphicalSetup(SetupSession):
    def test_keys_walk_the_tabs_and_open_a_tab_s_page(self):
        screen = self.enter_setup()
        self.assertEqual(screen.size, (1024, 768))
        keep(screen, 'setup_start.png')
        # The loop takes one key a round and drops the rest, so each key waits for what the one before it did.
        for key in ('right', 'right'):
            self.machine.press(key)
            screen = self.machine.wait_for_change(screen, box=TAB_BAR)
        keep(screen, 'setup_tabs.png')
        # Enter on a tab that is still sliding into view can go unheard; a person presses it again.
        for attempt in range(5):
            self.machine.press('ret')
            try:
                self.machine.wait_for_log(r'Setup: showing page \d+, form 10009', patience=10)
                break
            except AssertionError:
                if attempt == 4:
                    raise
        # The tab's page takes the place of the one before: its path and rows are painted.
        screen = self.machine.wait_for_change(screen, box=PAGE_PATH)
        keep(screen, 'setup_tuning.png')

    def test_the_pointer_lights_up_the_tab_beneath_it(self):
        screen = self.enter_setup()
        self.machine.move(338, TAB_Y)
        keep(self.machine.wait_for_change(screen, box=TAB_BAR), 'setup_pointer.png')
