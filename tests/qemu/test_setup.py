"""Delete at POST opens the graphical setup on the engine's forms, worked by keys and by the pointer."""
import machine
from harness import MachineTest

SETUP_GUID = 'EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9'
TUNING_MODE = 452
# Where the design puts the tabs and the first row of a page, on the 1024 x 768 screen.
TAB_Y = 110
FIRST_ROW = (628, 190)
TAB_BAR = (0, 88, 776, 132)
HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
PAGE = (0, 160, 776, 600)


def keep(picture, name):
    """Leaves a screen beside the test results, to be looked at."""
    folder = machine.ROOT / 'build/qemu'
    folder.mkdir(exist_ok=True)
    picture.save(folder / name)


class GraphicalSetup(MachineTest):
    def enter_setup(self):
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for(lambda: self.machine.press('delete') or 'advanced mode shown' in self.machine.log(),
                              'the advanced mode')
        self.machine.wait_for_log(r'Setup: advanced mode shown')
        # The frame is painted when its title bar has its colour.
        return self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')

    def test_keys_change_a_one_of_and_f10_saves_it_before_the_reset(self):
        screen = self.enter_setup()
        self.assertEqual(screen.size, (1024, 768))
        keep(screen, 'setup_start.png')
        before = self.machine.variable('Setup', SETUP_GUID)[TUNING_MODE]

        # The Tuning tab, then its first row: Tuning Mode. The loop takes one key a round and drops the rest, so
        # each key waits for what the one before it did.
        for key in ('right', 'right'):
            self.machine.press(key)
            screen = self.machine.wait_for_change(screen, box=TAB_BAR)
        self.machine.press('ret')
        shown = self.machine.wait_for_screen(lambda now: now.getpixel(FIRST_ROW) != screen.getpixel(FIRST_ROW))
        keep(shown, 'setup_tuning.png')
        for key in ('ret', 'down', 'ret'):
            self.machine.press(key)
            shown = self.machine.wait_for_change(shown, box=PAGE)
        keep(shown, 'setup_changed.png')
        self.machine.press('f10')
        self.machine.wait_for_log(r'Setup: entering setup with POST status 4')
        self.machine.stop()
        self.assertEqual(self.machine.variable('Setup', SETUP_GUID)[TUNING_MODE], (before + 1) % 3)

    def test_the_pointer_opens_a_tab(self):
        screen = self.enter_setup()
        # The fourth tab, Advanced.
        self.machine.click(338, TAB_Y)
        # The page's path and first rows, above the running clock.
        changed = self.machine.wait_for_change(screen, box=(0, 136, 500, 330))
        keep(changed, 'setup_pointer.png')
