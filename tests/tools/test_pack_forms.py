import struct
import tempfile
import textwrap
import unittest
from pathlib import Path

import hii
import pack_forms
from source_text import InputError, guid_bytes

SETUP_GUID = 'EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9'
HEAD = f'''formset 0E5C1D1B-4A52-4B5E-9C3F-6B43A8E1F2D7 "Board" help "Its settings"
varstore Setup {SETUP_GUID} id 1 size 32
'''


def pack(text, name='board.forms'):
    with tempfile.TemporaryDirectory() as folder:
        (Path(folder) / name).write_text(HEAD + textwrap.dedent(text))
        lists, varstores, _ = pack_forms.pack(folder)
    (guid, packages), = hii.split_package_lists(b''.join(lists))
    forms = next(data for kind, data in packages if kind == hii.FORMS)
    strings = next(data for kind, data in packages if kind == hii.STRINGS)
    return forms, strings, varstores


def opcodes(forms):
    return [opcode for _, opcode, _, _ in hii.ifr_ops(forms)]


def first(forms, opcode):
    return next(data for _, code, _, data in hii.ifr_ops(forms) if code == opcode)


class Packing(unittest.TestCase):
    def test_a_form_set_is_a_platform_setup_form_set_with_balanced_scopes(self):
        forms, strings, _ = pack('''
            form 1 "Main"
                ref 2 "More" help "Goes on"
            form 2 "More"
                subtitle "Here"
            ''')
        depth = 0
        for _, opcode, scope, _ in hii.ifr_ops(forms):
            depth += 1 if scope else -1 if opcode == 0x29 else 0
            self.assertGreaterEqual(depth, 0)
        self.assertEqual(depth, 0)
        formset = first(forms, 0x0E)
        self.assertEqual(formset[23:39], guid_bytes('93039971-8545-4B04-B45E-32EB8326040E'))
        self.assertEqual(struct.unpack_from('<H', first(forms, 0x0F), 13)[0], 2)
        self.assertIn('Goes on'.encode('utf-16-le'), strings)
        # The string package names its language in its first string.
        self.assertIn('English'.encode('utf-16-le'), strings)

    def test_questions_carry_their_storage_flags_and_defaults(self):
        forms, _, varstores = pack('''
            form 1 "Main"
                oneof Mode Setup[4]:2 "Mode" reset interactive
                    option 1 "One"
                    option 513 "Two" default
                checkbox Flag Setup[6] "Flag" default switch
                numeric Delay Setup[8]:4 "Delay" min 1 max 100000 default 70000 manufacturing 5
            ''')
        oneof = first(forms, 0x05)
        question_id, store_id, offset, flags = struct.unpack_from('<HHHB', oneof, 6)
        self.assertEqual((store_id, offset, flags, oneof[13]), (1, 4, 0x14, 1))
        options = [data for _, code, _, data in hii.ifr_ops(forms) if code == 0x09]
        # The default choice is the manufacturing one too, unless the file says otherwise.
        self.assertEqual([(each[4], each[5], each[6:]) for each in options],
                         [(0, 1, b'\x01\x00'), (0x30, 1, b'\x01\x02')])
        self.assertEqual(first(forms, 0x06)[13], 0x03)
        self.assertIn(guid_bytes('7FDE1BF0-D936-4E50-AEF6-56A16D461CB6'), forms)
        defaults = [data for _, code, _, data in hii.ifr_ops(forms) if code == 0x5B]
        self.assertEqual([struct.unpack('<HBI', each[2:]) for each in defaults], [(0, 2, 70000), (0x20, 2, 5)])
        setup, = varstores
        self.assertEqual(setup.defaults[4:12], bytes([1, 2, 1, 0]) + (70000).to_bytes(4, 'little'))

    def test_conditions_test_questions_in_postfix_before_what_they_enclose(self):
        forms, _, _ = pack('''
            form 1 "Main"
                suppressif Mode == 1 or not Flag in 2,3 and Later != 0
                    checkbox Flag Setup[0] "Flag"
                oneof Mode Setup[1] "Mode"
                    option 1 "One"
                checkbox Later Setup[2] "Later"
            ''')
        ids = {data[1:2]: struct.unpack_from('<H', data, 6)[0] for _, code, _, data in hii.ifr_ops(forms)
               if code in (0x05, 0x06)}
        codes = opcodes(forms)
        start = codes.index(0x0A)
        self.assertEqual(codes[start:start + 9], [0x0A, 0x12, 0x14, 0x17, 0x12, 0x17, 0x15, 0x16, 0x06])
        tests = [data for _, code, _, data in hii.ifr_ops(forms) if code in (0x12, 0x14)]
        self.assertEqual(len(set(struct.unpack_from('<H', each, 2)[0] for each in tests)), 3)
        self.assertEqual(struct.unpack_from('<HH2H', tests[1], 2)[1:], (2, 2, 3))
        self.assertEqual(len(ids), 2)

    def test_a_prompt_keeps_its_string_id_and_no_other_text_takes_it(self):
        forms, strings, _ = pack('''
            form 1 "Main"
                subtitle "First"
                checkbox Flag Setup[0] "Flag" prompt 4
                ref 2 "More" prompt 3
            form 2 "Further"
                text "Shown" "Value" prompt 5
            ''')
        prompts = {code: struct.unpack_from('<H', data, 2)[0] for _, code, _, data in hii.ifr_ops(forms)
                   if code in (0x02, 0x03, 0x06, 0x0F)}
        self.assertEqual((prompts[0x06], prompts[0x0F], prompts[0x03]), (4, 3, 5))
        # Every other text has an id of its own, around the fixed ones.
        self.assertNotIn(prompts[0x02], (3, 4, 5))
        texts = hii.read_strings(strings)
        self.assertEqual((texts[3], texts[4], texts[5]), ('More', 'Flag', 'Shown'))
        self.assertEqual(len(set(texts.values())), len(texts))

    def test_bad_input_is_refused_with_its_line_and_reason(self):
        cases = [
            ('form 1 "Main"\n    oneof A Setup[31]:2 "A"\n        option 0 "x"\n', 4, 'do not fit'),
            ('form 1 "Main"\n    oneof A Other[0] "A"\n        option 0 "x"\n', 4, 'not a varstore'),
            ('form 1 "Main"\n    oneof A Setup[0] "A"\n', 4, 'needs its options'),
            ('form 1 "Main"\n    oneof A Setup[0] "A"\n        option 256 "x"\n', 5, 'not within'),
            ('form 1 "Main"\n    ref 9 "Nowhere"\n', 4, 'form 9 is not'),
            ('form 1 "Main"\n    suppressif B == 1\n        subtitle "x"\n', 4, 'B is not a question'),
            ('form 1 "Main"\n    checkbox A Setup[0] "A"\n    checkbox A Setup[1] "B"\n', 5, 'defined twice'),
            ('form 1 "Main"\n    numeric A Setup[0] "A" min 5 max 4\n', 4, 'min is above max'),
            ('form 1 "Main"\n    numeric A Setup[0] "A" min 1 max 4 default 9\n', 4, 'not within'),
            ('form 1 "Main"\n    checkbox A Setup[0] "A" loud\n', 4, 'loud is not an option'),
            ('form 1 "Main"\n    subtitle "open\n', 4, 'quote is not closed'),
            ('form 1 "Main"\n  subtitle "a"\n    subtitle "b"\n', 4, 'holds no block'),
            ('subtitle "stray"\n', 3, 'belongs inside a form'),
            ('form 1 "Main"\n    numeric A Setup[0]:2 "A" min 0 max 9\n    checkbox B Setup[1] "B"\n', 5,
             r'Setup\[1\] overlaps the bytes of line 4'),
        ]
        for text, line, reason in cases:
            with self.subTest(reason), self.assertRaises(InputError) as raised:
                pack(text)
            self.assertRegex(str(raised.exception), rf'board\.forms:{line}: .*{reason}')

    def test_the_board_forms_pack(self):
        lists, varstores, _ = pack_forms.pack(Path(__file__).parents[2] / 'board' / 'forms')
        defaults = {each.name: each.defaults for each in varstores}
        self.assertLessEqual({'Setup', 'Ventu', 'VentuConfig', 'VARSTORE_OCMR_SETTINGS_NAME'}, defaults.keys())
        # What the front end reads of "Setup": the Normal tuning mode, page animation on, the SATA ports shown.
        self.assertEqual((len(defaults['Setup']), defaults['Setup'][452], defaults['Setup'][453]), (455, 1, 0))
        self.assertEqual(defaults['Setup'][250], 0)
        self.assertEqual(len(hii.split_package_lists(b''.join(lists))), len(lists))


if __name__ == '__main__':
    unittest.main()
