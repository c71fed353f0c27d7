"""The setup services that the advanced setup offers the board's drivers: a write that the firmware refuses is
reported to the caller, and leaves the stored and the cached value as they were."""
import re

import machine
from harness import MachineTest
from setup_session import press_delete_into_setup

ENGINE_VARIABLES = 'C811FA38-42C8-4579-A9BB-60E94EDDFB34'
CHECK_VENDOR = '2D5C8E41-7A39-4F0B-96E2-C1B4A8D37F65'
NON_VOLATILE_BOOT_SERVICE = 3


class SetupServices(MachineTest):
    def test_a_write_that_the_firmware_refuses_is_reported_and_changes_nothing(self):
        settings = bytes(80) + b'\x01'
        # The firmware refuses to write a stored variable with other attributes than it has.
        self.machine.seed_variable('TyvUxeSetup', ENGINE_VARIABLES, settings, attributes=NON_VOLATILE_BOOT_SERVICE)
        self.machine.seed_variable('SetupServicesCheck', CHECK_VENDOR, b'\x01')
        self.machine.start(board=machine.FIRMWARE / 'test_board.efi')
        press_delete_into_setup(self.machine)
        self.machine.wait_for_log(r'SetupServicesCheck: the cached settings are (as stored|changed)\n')
        log = self.machine.log()
        answer = re.search(r'SetupServicesCheck: writing the engine settings: (.*)\n', log).group(1)
        self.assertNotEqual(answer, 'Success')
        self.assertIn(f'Setup: variable 5 not written: {answer}\n', log)
        self.assertIn('SetupServicesCheck: the cached settings are as stored\n', log)
        self.machine.stop()
        self.assertEqual(self.machine.variable('TyvUxeSetup', ENGINE_VARIABLES), settings)
