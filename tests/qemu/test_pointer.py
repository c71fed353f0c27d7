"""What the board adds for the graphical setup: the pointer from the USB tablet, and the display modes in order."""
from harness import MachineTest


class Pointer(MachineTest):
    def test_the_board_reads_the_usb_tablet(self):
        self.machine.start().wait_for_log(r'Board: pointer service reads a USB tablet')

    def test_the_board_lists_the_4_by_3_mode_first(self):
        self.machine.start().wait_for_log(r'Board: display modes begin with 1024 x 768')
