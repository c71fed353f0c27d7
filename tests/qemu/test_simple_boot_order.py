"""A boot entry dragged on the simple mode and saved with F10 is the new "BootOrder": the visible entries change
places, hidden ones keep theirs, and a list longer than the panel works the same."""
import struct

from PIL import ImageChops

import nvram
from harness import MachineTest
from setup_session import keep, press_delete_into_setup

HEADER = (600, 40)
PANEL = (0x16, 0x1F, 0x2A)
INFO_CARD = (336, 200)
# The boot list of the simple mode, its first entry's middle and the distance between entries.
BOOT_LIST = (712, 378, 992, 614)
FIRST_ENTRY = (850, 395)
ENTRY_STEP = 34
LOG_LIST = (216, 260, 808, 300)
ACTIVE, HIDDEN = 0x1, 0x8


def load_option(description, attributes):
    """An option that names a file on no particular device: enough to be listed, never booted here."""
    file = '\\EFI\\VELK\\{}.EFI\0'.format(description.replace(' ', '')).encode('utf-16-le')
    path = struct.pack('<BBH', 4, 4, 4 + len(file)) + file + b'\x7f\xff\x04\x00'
    return struct.pack('<IH', attributes, len(path)) + (description + '\0').encode('utf-16-le') + path


def lit(screen, place):
    """Whether the entry in that list place shows text: pixels far brighter than the row's colours."""
    left, right = BOOT_LIST[0], BOOT_LIST[2]
    top = FIRST_ENTRY[1] - ENTRY_STEP // 2 + place * ENTRY_STEP
    row = screen.crop((left, top, right, top + ENTRY_STEP))
    return sum(1 for pixel in row.getdata() if min(pixel) > 0x80) > 50


class SimpleBootOrder(MachineTest):
    def stage(self, count, hidden):
        for number in range(1, count + 1):
            attributes = ACTIVE | (HIDDEN if number in hidden else 0)
            self.machine.seed_variable(f'Boot{number:04X}', nvram.GLOBAL, load_option(f'Entry {number}', attributes))
        self.machine.seed_variable('BootOrder', nvram.GLOBAL, struct.pack(f'<{count}H', *range(1, count + 1)))

    def open_simple_mode(self, shown, **options):
        self.machine.start(**options)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        press_delete_into_setup(self.machine)
        self.machine.wait_for_screen(lambda now: now.getpixel(HEADER) == PANEL, 'the advanced frame')
        # A key pressed while the frame still slides in can go unheard: F7 again, only once it went unheard.
        for attempt in range(5):
            self.machine.press('f7')
            try:
                self.machine.wait_for(lambda: 'simple mode shown' in self.machine.log(), 'the simple mode', patience=10)
                break
            except AssertionError:
                if attempt == 4:
                    raise
        self.machine.wait_for_log(rf'Setup: simple mode lists {shown} of \d+ boot entries')
        return self.machine.wait_for_screen(lambda now: now.getpixel(INFO_CARD) == PANEL, 'the simple mode cards')

    def drag(self, screen, source, target):
        """Takes the entry in list place `source` and lets it go over place `target`, following each step."""
        x, y = FIRST_ENTRY[0], FIRST_ENTRY[1] + source * ENTRY_STEP
        to = FIRST_ENTRY[1] + target * ENTRY_STEP - ENTRY_STEP // 3
        self.machine.move(x, y)
        self.machine.button(True)
        # The setup draws the pointer itself, so that each step shows.
        for now in [*range(y - 8, to, -8), to]:
            self.machine.move(x, now)
            screen = self.machine.wait_for_change(screen, box=BOOT_LIST)
        self.machine.button(False)
        # The entry settles into its place; the list is done once three screens in a row show it alike.
        shown = []

        def at_rest():
            shown.append(self.machine.screen().crop(BOOT_LIST).tobytes())
            return len(shown) >= 3 and len(set(shown[-3:])) == 1

        self.machine.wait_for(at_rest, 'the list at rest')
        return self.machine.screen()

    def save(self, screen, count):
        """The first `count` entries of "BootOrder" once saved: the board may add options of its own behind them."""
        def asked():
            self.machine.press('f10')
            return ImageChops.difference(self.machine.screen().crop(LOG_LIST), screen.crop(LOG_LIST)).getbbox()

        self.machine.wait_for(asked, 'the save question')
        flows = self.machine.log().count('Board: running the POST flow')
        self.machine.wait_for(lambda: 'resetting the platform' in self.machine.log() or self.machine.press('ret'),
                              'the reset')
        # The stock firmware puts its own menu into the order at every start; the board takes it out again before
        # it hands the machine to the setup's POST flow.
        self.machine.wait_for(lambda: self.machine.log().count('Board: running the POST flow') > flows,
                              'the POST flow after the restart')
        self.machine.stop()
        data = self.machine.variable('BootOrder')
        order = list(struct.unpack(f'<{len(data) // 2}H', data))
        # Nor is the stock firmware's own menu among them.
        self.assertNotIn(0, order)
        return order[:count]

    def test_a_dragged_entry_moves_among_the_visible_ones_and_hidden_ones_keep_their_places(self):
        self.stage(3, hidden={2})
        screen = self.open_simple_mode(shown=2)
        screen = self.drag(screen, 1, 0)
        self.assertEqual(self.save(screen, 3), [3, 2, 1])

    def test_a_first_start_lists_the_options_the_board_made_by_their_names(self):
        """The board names what it finds on a disk after the disk's device path, longer than a row: the names are cut
        to their row, not left out of sight."""
        self.machine.state.demo_disk()
        screen = self.open_simple_mode(shown=2, disk=self.machine.state.disk)
        screen = self.machine.wait_for_screen(lambda now: lit(now, 0) and lit(now, 1), 'the entries\' names')
        keep(screen, 'simple_boot_list_first_start.png')
        self.assertIn('UEFI OS on', self.machine.log())

    def test_a_list_of_more_than_ten_entries_is_saved_whole_in_its_new_order(self):
        self.stage(12, hidden={3, 8})
        screen = self.open_simple_mode(shown=10)
        # The fifth visible entry, option 6, goes to the top.
        screen = self.drag(screen, 4, 0)
        self.assertEqual(self.save(screen, 12), [6, 1, 3, 2, 4, 5, 7, 8, 9, 10, 11, 12])
