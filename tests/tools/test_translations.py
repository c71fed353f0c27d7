import tempfile
import textwrap
import unittest
from pathlib import Path

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

import hii
import pack_forms
import pack_strings
from source_text import InputError

FORMS = '''formset 0E5C1D1B-4A52-4B5E-9C3F-6B43A8E1F2D7 "Board" help "Its settings"
varstore Setup EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9 id 1 size 4
form 1 "Main"
    numeric Delay Setup[0] "Delay (%d s)" min 0 max 9
'''


def small_font(path, characters):
    """A font with a square for each of the characters and nothing else."""
    names = ['.notdef'] + [f'u{ord(c):04X}' for c in characters]
    pen = TTGlyphPen(None)
    for x, y in ((0, 0), (0, 500), (500, 500), (500, 0)):
        (pen.lineTo if x or y else pen.moveTo)((x, y))
    pen.closePath()
    square = pen.glyph()
    builder = FontBuilder(1000, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({ord(c): name for c, name in zip(characters, names[1:])})
    builder.setupGlyf({name: square for name in names})
    builder.setupHorizontalMetrics({name: (600, 0) for name in names})
    builder.setupHorizontalHeader(ascent=800, descent=-200)
    builder.setupNameTable({'familyName': 'Small', 'styleName': 'Regular'})
    builder.setupOS2()
    builder.setupPost()
    builder.save(str(path))
    return pack_strings.font_characters(path)


LATIN = ''.join(chr(c) for c in range(0x20, 0x7F)) + 'äöüßé'


class Translations(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())
        self.characters = small_font(self.folder / 'small.ttf', LATIN + 'Ж')

    def strings(self, translations):
        """Packs an English file and the given translations; the other languages have empty files."""
        (self.folder / 'en-US.strings').write_text('1 LanguageName "English"\n'
                                                   '2 DriveCount "%d drives on port %02x"\n'
                                                   '3 Saved "Saved %s at 100%%"\n', encoding='utf-8')
        for code in hii.LANGUAGES[1:]:
            (self.folder / f'{code}.strings').write_text(translations.get(code, ''), encoding='utf-8')
        return pack_strings.read_languages(self.folder, self.characters)

    def refusal(self, translations):
        with self.assertRaises(InputError) as caught:
            self.strings(translations)
        return str(caught.exception)

    def test_a_translation_keeps_the_english_conversions_and_falls_back_to_english(self):
        ids, languages = self.strings({'de-DE': 'LanguageName "Deutsch"\nDriveCount "%d Laufwerke an Port %02x"\n',
                                       'ru-RU': 'Saved "Ж %s 100%%"\n'})
        self.assertEqual(ids, {'LanguageName': 1, 'DriveCount': 2, 'Saved': 3})
        self.assertEqual(languages['de-DE'][2], '%d Laufwerke an Port %02x')
        self.assertEqual(languages['de-DE'][3], 'Saved %s at 100%%')
        self.assertEqual(languages['ru-RU'][3], 'Ж %s 100%%')
        self.assertEqual(languages['fr-FR'], languages['en-US'])

    def test_a_translation_whose_conversions_differ_is_refused_with_file_id_and_text(self):
        cases = {
            'a conversion missing': 'DriveCount "Laufwerke an Port %02x"',
            'another width': 'DriveCount "%d Laufwerke an Port %2x"',
            'another order': 'DriveCount "Port %02x: %d Laufwerke"',
            'a conversion too many': 'Saved "%s %s gespeichert"',
            'a percent sign left single': 'Saved "%s zu 100% gespeichert"',
        }
        for case, line in cases.items():
            with self.subTest(case):
                message = self.refusal({'de-DE': f'LanguageName "Deutsch"\n{line}\n'})
                self.assertIn('de-DE.strings:2:', message)
                self.assertIn(line.split()[0], message)
                self.assertIn(line.split(' ', 1)[1], message)
                self.assertIn('format conversions', message)

    def test_a_character_that_the_font_lacks_is_refused_with_file_id_and_text(self):
        message = self.refusal({'ja-JP': 'LanguageName "日本語"\n'})
        self.assertIn('ja-JP.strings:1:', message)
        self.assertIn('1 LanguageName "日本語"', message)
        for character in '日本語':
            self.assertIn(f'U+{ord(character):04X}', message)
        # Line breaks and tabs are not drawn, so they need no glyph; the English texts are checked as well.
        self.strings({'de-DE': 'Saved "%s\\n\\tzu 100%% gespeichert"\n'})
        (self.folder / 'en-US.strings').write_text('1 LanguageName "English\u2122"\n', encoding='utf-8')
        with self.assertRaises(InputError) as caught:
            pack_strings.read_languages(self.folder, self.characters)
        self.assertIn('en-US.strings:1:', str(caught.exception))

    def test_form_texts_are_translated_beside_the_forms_file_and_checked_alike(self):
        forms = self.folder / 'forms'
        forms.mkdir()
        (forms / 'board.forms').write_text(FORMS, encoding='utf-8')
        (forms / 'board.de-DE.strings').write_text('"English" "Deutsch"\n"Main" "Hauptmenü"\n'
                                                   '"Delay (%d s)" "Verzögerung (%d s)"\n', encoding='utf-8')
        lists, _, _ = pack_forms.pack(forms, self.characters)
        (_, packages), = hii.split_package_lists(b''.join(lists))
        strings = [hii.read_strings(data) for kind, data in packages if kind == hii.STRINGS]
        self.assertEqual(len(strings), 2)
        english, german = strings
        self.assertEqual(german[1], 'Deutsch')
        self.assertEqual(sorted(german.values()),
                         sorted({'English': 'Deutsch', 'Main': 'Hauptmenü', 'Delay (%d s)': 'Verzögerung (%d s)'}
                                .get(text, text) for text in english.values()))
        refused = {
            '"Delay (%d s)" "Verzögerung"': 'format conversions',
            '"Main" "メイン"': 'U+30E1',
            '"Mian" "Hauptmenü"': 'no text of board.forms',
            '"Main" "Haupt"\n"Main" "Hauptmenü"': 'translated twice',
        }
        for line, reason in refused.items():
            with self.subTest(line):
                (forms / 'board.de-DE.strings').write_text(textwrap.dedent(line) + '\n', encoding='utf-8')
                with self.assertRaises(InputError) as caught:
                    pack_forms.pack(forms, self.characters)
                self.assertIn('board.de-DE.strings:', str(caught.exception))
                self.assertIn(reason, str(caught.exception))


if __name__ == '__main__':
    unittest.main()
