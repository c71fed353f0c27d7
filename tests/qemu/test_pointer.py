"""The board reads the USB tablet itself and serves the pointer with it."""
from harness import MachineTest


class Pointer(MachineTest):
    def test_the_board_reads_the_usb_tablet(self):
        self.machine.start().wait_for_log(r'Board: pointer service reads a USB tablet')
