"""The POST screen as the board's user sees it: the small logo over the text POST screen, or the board's logo with
the prompt beneath it in quiet boot."""
from harness import MachineTest

ENGINE_VARIABLES = 'C811FA38-42C8-4579-A9BB-60E94EDDFB34'
ACCENT = (0x35, 0xC2, 0xB0)
PROMPT = (0x98, 0x98, 0x98)


def close(colour, wanted, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def count(picture, wanted, box):
    """Pixels near the colour within a box (left, top, right, bottom) of the picture."""
    region = picture.crop(box)
    return sum(1 for colour in region.getdata() if close(colour, wanted))


class PostScreen(MachineTest):
    def start_with(self, quiet_boot):
        engine = bytearray(81)
        engine[80] = quiet_boot
        self.machine.seed_variable('TyvUxeSetup', ENGINE_VARIABLES, bytes(engine), attributes=7)
        # The stock firmware writes its own boot-menu wait into "Timeout" at every start, so the wait is set there.
        self.machine.start('-boot', 'menu=on,splash-time=20000')
        self.machine.wait_for_log(r'Setup: POST manager installed')

    def test_the_text_post_screen_shows_the_small_logo_at_its_top(self):
        self.start_with(quiet_boot=0)
        screen = self.machine.wait_for_screen(
            lambda now: count(now, ACCENT, (0, 0, now.width, now.height // 3)) > 100, 'the small logo')
        width, height = screen.size
        # The logo stands at the top left of the text area, and nothing of it below the first rows.
        self.assertEqual(count(screen, ACCENT, (0, height // 3, width, height)), 0)
        self.assertEqual(count(screen, ACCENT, (width // 2, 0, width, height)), 0)
        screen.save(self.folder / 'text_post.png')

    def test_quiet_boot_shows_the_boards_logo_and_the_prompt_beneath_it(self):
        self.start_with(quiet_boot=1)
        screen = self.machine.wait_for_screen(
            lambda now: count(now, ACCENT, (0, 0, now.width, now.height)) > 500 and
            count(now, PROMPT, (0, now.height - 100, now.width, now.height - 40)) > 100,
            'the logo and the prompt')
        width, height = screen.size
        # The logo lies a little above the middle, the prompt 60 pixels above the bottom edge.
        self.assertGreater(count(screen, ACCENT, (width // 4, height // 6, width * 3 // 4, height * 3 // 5)), 500)
        self.assertEqual(count(screen, PROMPT, (0, height * 3 // 5, width, height - 100)), 0)

    def test_a_new_board_shows_the_logo_and_the_prompt_at_its_first_start(self):
        # A machine as ./run first makes it: nothing seeded, the demonstration disk, a wait of 20 s.
        self.assertIsNone(self.machine.variable('TyvUxeSetup', ENGINE_VARIABLES))
        self.machine.start('-boot', 'menu=on,splash-time=20000', disk=self.machine.state.demo_disk())
        self.machine.wait_for_log(r'Board: TyvUxeSetup made with its defaults')
        screen = self.machine.wait_for_screen(
            lambda now: count(now, ACCENT, (0, 0, now.width, now.height)) > 500 and
            count(now, PROMPT, (0, now.height - 100, now.width, now.height - 40)) > 100,
            'the logo and the prompt')
        width, height = screen.size
        self.assertGreater(count(screen, ACCENT, (width // 4, height // 6, width * 3 // 4, height * 3 // 5)), 500)
        screen.save(self.folder / 'first_start.png')
        self.machine.stop()
        self.assertEqual(self.machine.variable('TyvUxeSetup', ENGINE_VARIABLES), bytes(80) + b'\x01')
