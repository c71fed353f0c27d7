"""The board publishes its setup forms on the stock firmware, and makes the variables behind them."""
import re

import nvram
from harness import MachineTest

SETUP_GUID = 'EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9'
ENGINE_GUID = 'C811FA38-42C8-4579-A9BB-60E94EDDFB34'
MONOTONIC_COUNT_GUID = 'EB704011-1402-11D3-8E77-00A0C969723B'
BOARD_FORM_SET = '7B59104A-C00D-4158-87FF-F04D6396A915'


class BoardForms(MachineTest):
    def test_the_board_makes_its_variables_and_keeps_what_was_stored(self):
        self.machine.seed_variable('Ventu', SETUP_GUID, bytes([0xAA] * 10))
        self.machine.start().wait_for_log(r'Board: 1 setup form sets published: Success')
        self.machine.wait_for_log(r'Setup: started with [1-9]\d* static pages and [1-9]\d* variables')
        self.machine.stop()

        setup = self.machine.variable('Setup', SETUP_GUID)
        self.assertEqual((len(setup), setup[452], setup[453]), (455, 1, 0))
        fans = self.machine.variable('Ventu', SETUP_GUID)
        self.assertEqual(fans[:10], bytes([0xAA] * 10))
        self.assertEqual((len(fans), fans[18]), (40, 1))

    def test_the_model_holds_every_form_set_and_building_it_changes_no_variable(self):
        # A boot with an engine password variable of the earlier, shorter layout builds the model to extend it.
        self.machine.start().wait_for_log(r'Setup: entering setup with POST status')
        self.machine.stop()
        before = nvram.read_variables(self.machine.state.variables)
        self.machine.seed_variable('TyvUxeSetup', ENGINE_GUID, bytes(80))
        self.machine.start()
        built = self.machine.wait_for_log(r'Setup: model of (\d+) form sets, (\d+) pages')
        self.machine.wait_for_log(r'Setup: entering setup with POST status')
        self.machine.stop()

        form_sets = re.findall(r'Setup: form set ([0-9A-F-]{36}): (\d+) pages, (\d+) controls', self.machine.log())
        self.assertEqual(len(form_sets), int(built.group(1)))
        board = [(int(pages), int(controls)) for guid, pages, controls in form_sets if guid == BOARD_FORM_SET]
        self.assertEqual(len(board), 1)
        self.assertTrue(board[0][0] >= 8 and board[0][1] > 0)
        stock = [each for each in form_sets if each[0] != BOARD_FORM_SET and int(each[1]) and int(each[2])]
        self.assertGreaterEqual(len(stock), 5)

        after = nvram.read_variables(self.machine.state.variables)
        self.assertEqual(len(after[('TyvUxeSetup', ENGINE_GUID)]), 81)
        # The firmware counts its boots; everything else is as the first boot left it.
        ours = {('TyvUxeSetup', ENGINE_GUID), ('MTC', MONOTONIC_COUNT_GUID)}
        changed = {key for key in before.keys() | after.keys() if key not in ours and before.get(key) != after.get(key)}
        self.assertEqual(changed, set())
