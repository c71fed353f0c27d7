import struct
import tempfile
import textwrap
import unittest
from pathlib import Path

import hii
import pack_forms
import pack_setup_data
from source_text import InputError, guid_bytes

SETUP_GUID = 'EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9'
DESCRIPTION = f'''root 3F1D2E4C-5B6A-4978-8695-A4B3C2D1E0F9
frame 3 4 22
variable 0 Setup {SETUP_GUID} size 16 attributes 7
variable 2 Timeout 8BE4DF61-93CA-11D2-AA0D-00E098032B8C size 2 attributes 7
special 0E5C1D1B-4A52-4B5E-9C3F-6B43A8E1F2D7 kind 2 flags 1
'''
FORMS = f'''formset 0E5C1D1B-4A52-4B5E-9C3F-6B43A8E1F2D7 "Board" help "Its settings" class 1 subclass 2
varstore Setup {SETUP_GUID} id 1 size 16
efivarstore Timeout 8BE4DF61-93CA-11D2-AA0D-00E098032B8C id 2 size 2
varstore Fans {SETUP_GUID} id 3 size 4
form 1 "Root"
    ref 3 "Tab"
    ref 2 "Other tab"
form 2 "Other tab"
    subtitle "Fans"
    suppressif Mode == 0
        grayoutif Mode == 2
            numeric Speed Fans[0]:2 "Speed" min 1 max 900 default 300 manufacturing 600
        checkbox Quiet Fans[2] "Quiet"
    numeric Wait Timeout[0]:2 "Wait" min 0 max 9 default 3
form 3 "Tab"
    oneof Mode Setup[0] "Mode" reset interactive
        option 0 "Off"
        option 2 "On" default
    ref 4 "Deeper"
form 4 "Deeper"
    ref 3 "Back up"
    text "Here"
'''


def build(forms=FORMS, description=DESCRIPTION):
    with tempfile.TemporaryDirectory() as folder:
        (Path(folder) / 'board.forms').write_text(forms)
        (Path(folder) / 'setup_data.txt').write_text(description)
        lists, _, _ = pack_forms.pack(folder)
        packages = b''.join(lists)
        return packages, pack_setup_data.build(packages, pack_setup_data.read_description(Path(folder) / 'setup_data.txt'))


class SetupData:
    """Reads the blob back as the engine does."""

    def __init__(self, blob):
        self.blob = blob
        (self.frame, self.page_list, self.control_table, self.variable_list, self.lengths, self.specials,
         self.formset_list) = struct.unpack_from('<7I', blob, 40)

    def listed(self, offset, base):
        count, = struct.unpack_from('<I', self.blob, offset)
        return [base + each for each in struct.unpack_from(f'<{count}I', self.blob, offset + 4)]

    def pages(self):
        pages = []
        for offset in self.listed(self.page_list, 0):
            fields = struct.unpack_from('<QHHHHHHIII', self.blob, offset)
            count = fields[-1]
            controls = struct.unpack_from(f'<{count}I', self.blob, offset + 32)
            pages.append(dict(formset=fields[1], form=fields[2], title=fields[4], id=fields[5], parent=fields[6],
                              flags=fields[7], controls=[self.control(self.control_table + each) for each in controls]))
        return pages

    def control(self, offset):
        names = ('handle variable question device stores _ land type page destination _ flags help key number _ '
                 'question_op condition_op value_size size prompt _').split()
        record = dict(zip(names, struct.unpack_from('<QIHHBBHHHHHIHHHHqqHHHH', self.blob, offset)))
        size, end = record['size'], offset + 64
        record['manufacturing'], record['standard'] = self.blob[end:end + size], self.blob[end + size:end + 2 * size]
        record['offset'] = offset - self.control_table
        return record

    def variables(self):
        return [struct.unpack_from('<16s80sIIIHHQH', self.blob, offset)
                for offset in self.listed(self.variable_list, self.variable_list)]


def op_at(packages, offset):
    (_, lists), = hii.split_package_lists(packages)
    forms = next(data for kind, data in lists if kind == hii.FORMS)
    return forms, forms[offset:offset + (forms[offset + 1] & 0x7F)]


class Generating(unittest.TestCase):
    def test_pages_are_the_forms_under_a_root_page_with_a_link_to_each_form_set(self):
        _, blob = build()
        data = SetupData(blob)
        pages = data.pages()
        self.assertEqual([(page['id'], page['form'], page['parent'], page['flags']) for page in pages],
                         [(0, 0, 0, 1), (1, 1, 0, 1), (2, 2, 1, 0), (3, 3, 1, 0), (4, 4, 3, 0)])
        link, = pages[0]['controls']
        self.assertEqual((link['type'], link['destination'], link['question_op']), (1, 1, 27))
        self.assertEqual([control['destination'] for control in pages[1]['controls']], [3, 2])
        self.assertEqual(struct.unpack_from('<16s', blob, 20)[0], guid_bytes('3F1D2E4C-5B6A-4978-8695-A4B3C2D1E0F9'))
        # Record 0 of the form-set list is the root form set, which has no package length.
        records = data.listed(data.formset_list, data.formset_list)
        self.assertEqual(records[1] - records[0], 20)
        self.assertEqual(struct.unpack_from('<16sHH', blob, records[1])[1:], (1, 2))
        self.assertEqual(data.specials - data.lengths, 8)

    def test_controls_point_into_their_package_and_carry_their_defaults(self):
        packages, blob = build()
        data = SetupData(blob)
        subtitle, speed, quiet, wait = data.pages()[2]['controls']
        forms, op = op_at(packages, speed['question_op'])
        self.assertEqual((op[0], speed['type'], speed['variable']), (0x07, 11, 16))
        # Its condition is the outermost one around it, before it in the package.
        condition = speed['question_op'] + speed['condition_op']
        self.assertEqual(forms[condition], 0x0A)
        self.assertEqual(quiet['condition_op'] + quiet['question_op'], condition)
        self.assertEqual(wait['condition_op'], 0)
        self.assertEqual((speed['size'], speed['manufacturing'], speed['standard']), (2, b'\x58\x02', b'\x2c\x01'))
        self.assertEqual(speed['stores'], 2)
        # 64 + 2 x 2 + 2 x (2 + 2) bytes; a check box off in both defaults has one store entry: 64 + 2 + 3, padded.
        self.assertEqual(quiet['offset'] - speed['offset'], 80)
        self.assertEqual(wait['offset'] - quiet['offset'], 72)
        self.assertEqual((quiet['size'], quiet['standard']), (1, b'\0'))
        self.assertEqual(len({control['number'] for control in (subtitle, speed, quiet, wait)}), 4)

        mode = data.pages()[3]['controls'][0]
        self.assertEqual((mode['type'], mode['flags'], mode['standard'], mode['manufacturing']), (6, 0x29, b'\2', b'\2'))

    def test_varstores_take_the_variables_of_their_name_and_the_next_free_ids(self):
        _, blob = build()
        variables = SetupData(blob).variables()
        names = [name.decode('utf-16-le').rstrip('\0') for _, name, *_ in variables]
        # Fans goes through the board's configuration access, so it takes none of the ids up to 15.
        self.assertEqual(names, ['Setup', '', 'Timeout'] + [''] * 13 + ['Fans'])
        self.assertEqual([(store, flags, size) for *_, store, flags, _, _, _, size in variables][:4],
                         [(1, 0, 16), (0, 6, 0), (2, 0x1000, 2), (0, 6, 0)])
        self.assertEqual(variables[16][3:], (3, 0, 0, 0, 0, 4))

    def test_a_routed_variable_never_takes_an_id_that_the_engine_reads_from_nvram(self):
        description = DESCRIPTION.replace('variable 2 Timeout', 'variable 46 Timeout')
        _, blob = build(description=description)
        names = [name.decode('utf-16-le').rstrip('\0') for _, name, *_ in SetupData(blob).variables()]
        self.assertEqual(names.index('Fans'), 55)
        self.assertEqual(names.index('Timeout'), 46)

    def test_what_does_not_fit_is_refused(self):
        cases = [
            (FORMS.replace('size 16', 'size 18'), DESCRIPTION, 'Setup has 18 bytes'),
            (FORMS, DESCRIPTION.replace('root', 'rooted'), 'expected root'),
            (FORMS, DESCRIPTION.replace('frame 3 4 22\n', ''), 'frame strings are missing'),
            (FORMS, DESCRIPTION + 'variable 2 Again 8BE4DF61-93CA-11D2-AA0D-00E098032B8C size 1 attributes 7\n',
             'given twice'),
        ]
        for forms, description, reason in cases:
            with self.subTest(reason), self.assertRaisesRegex((InputError, pack_setup_data.FormsError), reason):
                build(forms, description)
        packages, _ = build()
        with tempfile.TemporaryDirectory() as folder:
            (Path(folder) / 'setup_data.txt').write_text(DESCRIPTION)
            description = pack_setup_data.read_description(Path(folder) / 'setup_data.txt')
        for cut in (packages[:-7], packages[:30]):
            with self.assertRaisesRegex(pack_setup_data.FormsError, 'broken'):
                pack_setup_data.build(cut, description)


if __name__ == '__main__':
    unittest.main()
