"""The values in force beside the tuning questions, as the machine has them: the memory voltage's rail beside its
choice on the tuning page, and on the memory-timing page no timing columns, since the virtual machine's memory
controller shows no timing registers."""
from PIL import ImageChops

from setup_session import SetupSession, keep

PANEL = (0x16, 0x1F, 0x2A)
BACKGROUND = (0x0E, 0x14, 0x1B)
HELP = (16, 617, 760, 712)
PAGE_ROWS = (16, 136, 760, 612)
# The memory voltage's row, the twelfth of the tuning page, and its readout between prompt and value.
VOLTAGE_READOUT = (415, 585, 503, 615)
# Where a timing's two channel columns would stand, in the rows of the memory-timing page.
CHANNEL_COLUMNS = (367, 205, 503, 455)
# From the tuning page's first row to its memory-timing link: the rows that take the focus, greyed ones passed over.
ROWS_TO_MEMORY_TIMING = 5


def bright(picture, box):
    """The pixels of a text in the box: far lighter than any panel."""
    part = picture.crop(box).convert('L')
    return sum(1 for value in part.getdata() if value > 150)


class Readouts(SetupSession):
    def test_the_tuning_page_shows_the_rail_beside_the_memory_voltage_and_the_timing_page_no_columns(self):
        self.enter_tuning()
        left, top, right, bottom = VOLTAGE_READOUT
        # The page slides in from the right: the readout's box stands once it has arrived, its volts inside it.
        screen = self.machine.wait_for_screen(
            lambda now: now.getpixel((left + 4, top + 4)) == PANEL and bright(now, VOLTAGE_READOUT) > 20,
            'the memory voltage readout')
        screen = self.at_rest(PAGE_ROWS)
        keep(screen, 'readouts_tuning.png')
        # Left of the readout the prompt's row lies bare.
        self.assertEqual(screen.getpixel((left - 8, top + 4)), BACKGROUND)

        # Down walks the rows, each showing its own help; Enter on the link opens the memory timings.
        for _ in range(ROWS_TO_MEMORY_TIMING):
            self.machine.press('down')
            screen = self.machine.wait_for(
                lambda: (now := self.machine.screen()) and ImageChops.difference(
                    now.crop(HELP), screen.crop(HELP)).getbbox() and now, 'the next row')
        self.machine.press('ret')
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10409\b')
        self.machine.wait_for_change(screen, box=PAGE_ROWS)
        screen = self.at_rest(PAGE_ROWS)
        keep(screen, 'readouts_memory_timing.png')
        columns = screen.crop(CHANNEL_COLUMNS)
        self.assertEqual(set(columns.getdata()), {BACKGROUND})
