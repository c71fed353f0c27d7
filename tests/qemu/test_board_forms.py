""
    "The board publishes its setup forms on the stock firmware, and makes the variables behind them."
    "" from harness import MachineTest

        SETUP_GUID = 'EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9'

                     class BoardForms(MachineTest)
    : def test_the_board_makes_its_variables_and_keeps_what_was_stored(self)
    : self.machine.seed_variable('Ventu', SETUP_GUID, bytes([0xAA] * 10)) self.machine.start()
          .wait_for_log(r 'Board: 1 setup form sets published: Success')
              self.machine.wait_for_log(r 'Setup: started with [1-9]\d* static pages and [1-9]\d* variables')
                  self.machine.stop()

                      setup = self.machine.variable('Setup', SETUP_GUID)
                                  self.assertEqual((len(setup), setup[452], setup[453]), (455, 1, 0)) fans =
            self.machine.variable('Ventu', SETUP_GUID) self.assertEqual(fans[:10], bytes([0xAA] * 10))
                self.assertEqual((len(fans), fans[18]), (40, 1))
