"""The setup in German, Russian and Japanese on the real firmware, drawn as the host tests draw it.

This firmware offers only English and French in "PlatformLangCodes", and its boot manager puts back a "PlatformLang"
that names another language. A board that offers all nine is played here by the firmware's own shell: it sets
"PlatformLang" after the boot manager has looked, and then starts the board from the stick."""
import machine
import nvram
from PIL import Image, ImageChops
from harness import MachineTest
from setup_session import press_delete_into_setup

# The parts of the frame that hold no clock and no readout: the mode's title, the tab bar and the buttons below.
STILL = {'mode': (190, 5, 560, 35), 'tabs': (0, 88, 775, 135), 'buttons': (590, 725, 1024, 768)}
PICTURES = machine.ROOT / 'tests/host/pictures/frontend'


def shell_bytes(text):
    return ''.join(f'{byte:02x}' for byte in text.encode() + b'\0')


class Languages(MachineTest):
    def enter_setup_in(self, language):
        script = (f'setvar PlatformLang -guid {nvram.GLOBAL} -nv -bs -rt ={shell_bytes(language)}\r\n'
                  'fs0:\r\nboard.efi\r\n')
        self.machine.write_file('startup.nsh', script.encode())
        self.machine.write_file('board.efi', (machine.FIRMWARE / 'board.efi').read_bytes())
        self.machine.start(board=None)
        self.machine.wait_for_log(r'Setup: POST manager installed')
        press_delete_into_setup(self.machine)
        self.machine.wait_for_log(r'Setup: showing page \d+, form 10004')

    def shows_as_on_the_host(self, picture, form, right_presses=0):
        """Walks to the tab of the host's picture, a key each time the one before has shown its page, and waits for
        the still parts of the frame to be those of the picture."""
        for _ in range(right_presses):
            count = self.machine.log().count('Setup: showing page')
            # A key pressed during a page's slide is dropped; a person presses it again.
            for attempt in range(10):
                self.machine.press('right')
                try:
                    self.machine.wait_for(lambda: self.machine.log().count('Setup: showing page') > count,
                                          'the next tab', patience=5)
                    break
                except AssertionError:
                    if attempt == 9:
                        raise
        if right_presses:
            self.machine.wait_for_log(rf'Setup: showing page \d+, form {form}\b')
        reference = Image.open(PICTURES / f'{picture}.png').convert('RGB')

        def alike():
            screen = self.machine.screen().convert('RGB')
            return all(not ImageChops.difference(screen.crop(box), reference.crop(box)).getbbox()
                       for box in STILL.values())

        self.machine.wait_for(alike, f'the frame as in {picture}.png')

    def test_german_main_page(self):
        self.enter_setup_in('de-DE')
        self.shows_as_on_the_host('language_de-DE_main', 10004)

    def test_russian_tuning_page(self):
        self.enter_setup_in('ru-RU')
        self.shows_as_on_the_host('language_ru-RU_tuning', 10009, right_presses=1)

    def test_japanese_exit_page(self):
        self.enter_setup_in('ja-JP')
        self.shows_as_on_the_host('language_ja-JP_exit', 10018, right_presses=6)
