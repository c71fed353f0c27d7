"""The images are what a firmware expects, and its own dispatcher starts the driver."""
import re
import shutil
import subprocess

import machine
from harness import MachineTest


class Startup(MachineTest):
    def test_the_driver_is_a_boot_service_driver_in_a_sound_volume(self):
        headers = subprocess.check_output(['x86_64-w64-mingw32-objdump', '-p', machine.FIRMWARE / 'SetupDxe.efi'], text=True)
        self.assertRegex(headers, r'Subsystem\s+0000000b')
        self.assertNotIn('DLL Name', headers)

        volume = shutil.copy(machine.FIRMWARE / 'board.fv', self.folder)
        messages = subprocess.check_output(['UEFIExtract', volume, 'report'], text=True).splitlines()
        # Only the volume that holds the reset vector has a top file, which the tool looks for in any input.
        self.assertEqual([each for each in messages if 'Volume Top File' not in each], [])
        self.assertIn('SetupDxe', (self.folder / 'board.fv.report.txt').read_text())

    def test_the_dispatcher_starts_the_driver(self):
        self.machine.start().wait_for_log(r'Setup: started with [1-9]\d* static pages')

    def test_the_board_hands_the_machine_to_the_post_flow(self):
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        self.machine.wait_for_log(r'Board: key-code input installed')
        self.machine.wait_for_log(r'Board: running the POST flow')
        # Nothing on the machine boots, so the flow goes to setup.
        self.machine.wait_for_log(r'Setup: entering setup with POST status 4')

    def test_f8_at_post_asks_for_the_boot_menu(self):
        # The POST key timer reads keys from the moment the consoles are there, before the flow starts.
        self.machine.start()
        self.machine.wait_for_log(r'Setup: POST manager installed')
        entered = self.machine.wait_for(
            lambda: self.machine.press('f8') or re.search(r'entering setup with POST status (\d)', self.machine.log()),
            'setup to be entered')
        self.assertEqual(entered.group(1), '6')
