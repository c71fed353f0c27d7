"""Makes the driver's static setup data from the forms packages that the board publishes, so that the engine takes
their pages over without parsing them while the packages stay as they were built.

The records are those of src/engine/setup_records.h, byte for byte. The blob holds, in this order: the header, the
frame strings, the page list and pages, the control table, the variable list, the forms-package lengths, the
special-control list and the form-set list. Page 0 is the root page, with one link for each form set's first form;
form-set record 0 is the root form set, which has no length entry. A control's question op is its offset in its forms
package, and its condition op a signed offset from the question op.

The pages and controls are what the engine's form-set parser makes of the same packages: pages in the order of the
forms, each form's parent the page that refers to it, controls in the order of their ops.
"""
import argparse
import struct
from dataclasses import dataclass, field

import hii
from source_text import InputError, pad, read_lines, run, write_if_changed

SIGNATURE = b'Velk setup data\0'
FORMAT_VERSION = 1
HEADER_SIZE = 68
ROOT_PACKAGE_PREFIX = 27  # package header and a form-set op without class GUIDs: the root links' REF ops follow
ROOT_LINK_SIZE = 15
NO_PAGE = 0xFFFF

# Ops.
FORM, SUBTITLE, TEXT, ONE_OF, CHECKBOX, NUMERIC, PASSWORD, OPTION = 0x01, 0x02, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09
SUPPRESS_IF, LOCKED, ACTION, RESET_BUTTON, FORM_SET, REF = 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F
NO_SUBMIT_IF, INCONSISTENT_IF, GRAY_OUT_IF, DATE, TIME, STRING, REFRESH = 0x10, 0x11, 0x19, 0x1A, 0x1B, 0x1C, 0x1D
DISABLE_IF, ORDERED_LIST, VARSTORE, VARSTORE_NAME_VALUE, VARSTORE_EFI, END = 0x1E, 0x23, 0x24, 0x25, 0x26, 0x29
DEFAULT, FORM_MAP, GUID_OP = 0x5B, 0x5D, 0x5F
CONDITIONS = {SUPPRESS_IF, GRAY_OUT_IF, DISABLE_IF, NO_SUBMIT_IF, INCONSISTENT_IF}
QUESTIONS = {ONE_OF, CHECKBOX, NUMERIC, PASSWORD, ACTION, REF, DATE, TIME, STRING, ORDERED_LIST}

# Control types.
TYPES = {REF: 1, TEXT: 3, DATE: 4, TIME: 5, ONE_OF: 6, SUBTITLE: 8, CHECKBOX: 10, NUMERIC: 11, PASSWORD: 13,
         ORDERED_LIST: 15, STRING: 19, ACTION: 27, RESET_BUTTON: 28}
SWITCH_TYPE = 31
SWITCH_GUID = bytes.fromhex('f01bde7f36d9504eaef656a16d461cb6')

# Flags.
PAGE_TOP_LEVEL = 0x01
CONTROL_LOADABLE, CONTROL_RESET, CONTROL_READ_ONLY, CONTROL_INTERACTIVE = 0x01, 0x08, 0x10, 0x20
REFRESH_SHIFT = 8
VARIABLE_READ_ONLY, VARIABLE_CACHE_ONLY, VARIABLE_DIRECT, VARIABLE_NAME_VALUE = 0x02, 0x04, 0x1000, 0x2000
DIRECT_IDS = set(range(1, 16)) | set(range(22, 26)) | set(range(47, 55))
QUESTION_READ_ONLY, QUESTION_CALLBACK, QUESTION_RESET = 0x01, 0x04, 0x10
OPTION_DEFAULT, OPTION_MANUFACTURING = 0x10, 0x20
CHECKBOX_DEFAULT, CHECKBOX_MANUFACTURING = 0x01, 0x02
STANDARD_DEFAULTS, MANUFACTURING_DEFAULTS = 0x0000, 0x0020
STORAGE_MASK, STORAGE_RTC = 0x30, 0x10
EXTENSION_CLASS, EXTENSION_SUBCLASS = 3, 4

TYPE_SIZES = {0: 1, 1: 2, 2: 4, 3: 8, 4: 1, 5: 3, 6: 4, 7: 2}  # IFR value type -> bytes


class FormsError(Exception):
    pass


@dataclass
class Variable:
    guid: bytes
    name: str
    attributes: int
    size: int
    flags: int = 0
    store_id: int = 0
    name_id: int = 0  # of a named value: the string that holds its name

    def record(self):
        name = self.name.encode('utf-16-le').ljust(80, b'\0')
        return struct.pack('<16s80sIIIHHQH6x', self.guid, name, self.attributes, self.store_id, self.flags,
                           self.name_id, 0, 0, self.size)


@dataclass
class Control:
    type: int
    page: int
    number: int
    question_op: int = 0  # offset in the forms package; 0: none
    condition_op: int = 0  # offset in the forms package; 0: none
    variable: int = 0
    question_id: int = 0
    destination: int = NO_PAGE
    flags: int = CONTROL_LOADABLE
    help: int = 0
    prompt: int = 0
    size: int = 0
    manufacturing: bytes = b''
    standard: bytes = b''
    stores: list = field(default_factory=list)  # (default store id, value)

    def record(self):
        condition = self.condition_op - (self.question_op or 0) if self.condition_op else 0
        head = struct.pack('<QIHHBBHHHHHIHHHHqqHHHH', 0, self.variable, self.question_id, 0, len(self.stores), 0, 0,
                           self.type, self.page, self.destination, 0, self.flags, self.help, 0, self.number, 0,
                           self.question_op, condition, self.size, self.size, self.prompt, 0)
        values = (self.manufacturing + self.standard) if self.size else b''
        stores = b''.join(struct.pack('<H', store) + value for store, value in self.stores) if self.size else b''
        return pad(head + values + stores, 8)


@dataclass
class Page:
    formset_index: int
    form_id: int
    title: int
    page_id: int
    parent: int
    flags: int = 0
    controls: list = field(default_factory=list)


@dataclass
class FormSet:
    guid: bytes
    package: bytes
    title: int = 0
    help: int = 0
    form_class: int = 0
    subclass: int = 0
    varstores: dict = field(default_factory=dict)  # varstore id -> variable id
    name_values: dict = field(default_factory=dict)  # varstore id of a name/value store -> its GUID
    strings: dict = field(default_factory=dict)  # the English texts, by string id
    named_value: object = None  # the builder's maker of named-value variables


def field16(data, offset):
    return struct.unpack_from('<H', data, offset)[0] if offset + 2 <= len(data) else 0


def read_formset(guid, packages):
    forms = [data for kind, data in packages if kind == hii.FORMS]
    if not forms:
        raise FormsError('a package list has no forms package')
    package = forms[0]
    ops = list(hii.ifr_ops(package))
    if not ops or ops[0][1] != FORM_SET or len(ops[0][3]) < 23:
        raise FormsError('a forms package does not start with its form set')
    data = ops[0][3]
    formset = FormSet(data[2:18], package, field16(data, 18), field16(data, 20))
    for kind, data_bytes in packages:
        if kind == hii.STRINGS:
            formset.strings = hii.read_strings(data_bytes)
            break
    for _, opcode, _, op in ops:
        if opcode == GUID_OP and len(op) >= 21 and op[18] in (EXTENSION_CLASS, EXTENSION_SUBCLASS):
            if op[18] == EXTENSION_CLASS:
                formset.form_class = field16(op, 19)
            else:
                formset.subclass = field16(op, 19)
    return formset, ops


def plan_pages(ops, first_page):
    """Form id -> [page id, parent page id], as the parser plans them: every form is a page in the order of the
    forms; a form's parent is the page that last refers to it, else the form set's first page."""
    plan, first_form, current, next_page = {}, None, 0, first_page
    for _, opcode, _, op in ops:
        if opcode in (FORM, FORM_MAP):
            form_id = field16(op, 2)
            if form_id in plan and plan[form_id][0]:
                raise FormsError(f'form {form_id} is defined twice')
            if form_id not in plan:
                plan[form_id] = [0, 0 if first_form is None else plan[first_form][0]]
            plan[form_id][0] = next_page
            if first_form is None:
                first_form = form_id
            current, next_page = next_page, next_page + 1
        elif opcode == REF and len(op) >= 15:
            target = field16(op, 13)
            if target not in plan:
                plan[target] = [0, current]
            elif target != first_form and plan[target][0] != current:
                plan[target][1] = current
    missing = [form_id for form_id, (page, _) in plan.items() if not page]
    if missing:
        raise FormsError(f'a reference goes to form {missing[0]}, which the form set lacks')
    by_page = {page: form_id for form_id, (page, _) in plan.items()}
    first_page_of_set = plan[first_form][0] if first_form is not None else 0
    for form_id in plan:
        seen, page = set(), plan[form_id][0]
        while page in by_page and page != first_page_of_set:
            if page in seen:
                plan[form_id][1] = first_page_of_set
                break
            seen.add(page)
            page = plan[by_page[page]][1]
    return plan


def typed_value(value_type, data):
    size = TYPE_SIZES.get(value_type)
    if size is None or len(data) < size:
        raise FormsError(f'a default of type {value_type} is not supported here')
    return data[:size]


def scope_end(ops, index):
    """The position of the END that closes the scope that ops[index] opens, or of the op itself without one."""
    if not ops[index][2]:
        return index
    depth, position = 1, index + 1
    while position < len(ops):
        if ops[position][1] == END:
            depth -= 1
            if not depth:
                return position
        elif ops[position][2]:
            depth += 1
        position += 1
    raise FormsError(f'the scope of the op at byte {ops[index][0]} is not closed')


def question_width(opcode, op):
    """The bytes of a question's value: what a named value holds."""
    if opcode in (ONE_OF, NUMERIC):
        return 1 << (op[13] & 0x03)
    if opcode in (STRING, PASSWORD):
        return 2 * op[14] if opcode == STRING else 2 * field16(op, 15)
    return 1


def collect_question(control, ops, index):
    """The fields that the question op and its scope give: storage, flags and defaults."""
    _, opcode, _, op = ops[index]
    control.question_id = field16(op, 6)
    question_flags = op[12] if len(op) > 12 else 0
    width = 0
    standard = manufacturing = None
    if opcode in (ONE_OF, NUMERIC):
        width = 1 << (op[13] & 0x03)
    elif opcode == CHECKBOX:
        width = 1
        if op[13] & (CHECKBOX_DEFAULT | CHECKBOX_MANUFACTURING):
            standard = bytes([1 if op[13] & CHECKBOX_DEFAULT else 0])
            manufacturing = bytes([1 if op[13] & CHECKBOX_MANUFACTURING else 0])
    elif opcode in (DATE, TIME) and op[13] & STORAGE_MASK == STORAGE_RTC:
        control.flags |= 5 << REFRESH_SHIFT
    depth = 1
    for _, inner, inner_scope, inner_op in ops[index + 1:scope_end(ops, index)]:
        if inner == END:
            depth -= 1
            continue
        if depth == 1 and inner == OPTION:
            value = typed_value(inner_op[5], inner_op[6:])
            if inner_op[4] & OPTION_DEFAULT:
                standard = value
            if inner_op[4] & OPTION_MANUFACTURING:
                manufacturing = value
        elif depth == 1 and inner == DEFAULT:
            store, value = field16(inner_op, 2), typed_value(inner_op[4], inner_op[5:])
            control.stores.append((store, value))
            if store == STANDARD_DEFAULTS:
                standard = value
            elif store == MANUFACTURING_DEFAULTS:
                manufacturing = value
        elif inner == REFRESH and len(inner_op) >= 3:
            refresh = inner_op[2] * 5 if inner_op[2] < 52 else 255
            control.flags = control.flags & ~(0xFF << REFRESH_SHIFT) | refresh << REFRESH_SHIFT
        elif inner == GUID_OP and opcode == CHECKBOX and inner_op[2:18] == SWITCH_GUID:
            control.type = SWITCH_TYPE
        if inner_scope:
            depth += 1
    if standard is not None or manufacturing is not None:
        control.size = width or len(standard or manufacturing)

        def sized(value):
            return (value or b'').ljust(control.size, b'\0')[:control.size]

        control.standard, control.manufacturing = sized(standard), sized(manufacturing)
        control.stores = [(store, sized(value)) for store, value in control.stores]
    else:
        control.stores = []
    control.flags |= CONTROL_READ_ONLY if question_flags & QUESTION_READ_ONLY else 0
    control.flags |= CONTROL_INTERACTIVE if question_flags & QUESTION_CALLBACK else 0
    control.flags |= CONTROL_RESET if question_flags & QUESTION_RESET else 0


def read_form(formset, ops, start, page, plan):
    """The controls of the form whose op is ops[start]; returns the position behind its END."""
    last = scope_end(ops, start)
    open_condition, condition_depth, scopes, position = 0, 0, [], start + 1
    while position < last:
        offset, opcode, scope, op = ops[position]
        number = position - start  # the op's place in the form: unique on the page
        if number > 0xFFFF:
            raise FormsError(f'form {page.form_id} has too many ops')
        if opcode == END:
            if scopes and scopes.pop() in CONDITIONS:
                condition_depth -= 1
                if not condition_depth:
                    open_condition = 0
            position += 1
            continue
        if opcode in CONDITIONS:
            open_condition = open_condition or offset
            condition_depth += 1
        control_type = TYPES.get(opcode)
        if control_type is not None and not (opcode == SUBTITLE and scope):
            control = Control(control_type, page.page_id, number, offset, open_condition)
            control.prompt, control.help = field16(op, 2), (field16(op, 4) if opcode != SUBTITLE else 0)
            if opcode in QUESTIONS:
                store_id = field16(op, 8)
                if store_id in formset.name_values:
                    control.variable = formset.named_value(formset, store_id, field16(op, 10), question_width(opcode, op))
                else:
                    control.variable = formset.varstores.get(store_id, 0) if store_id else 0
                collect_question(control, ops, position)
            if opcode == REF:
                control.destination = plan.get(field16(op, 13), [NO_PAGE])[0]
            page.controls.append(control)
            if scope:
                # What the control's scope holds is its own: the walk goes on at the END that closes it.
                scopes.append(opcode)
                position = scope_end(ops, position)
                continue
        elif scope:
            scopes.append(opcode)
        position += 1
    return last + 1


class Builder:
    def __init__(self, description):
        self.root_guid, self.frame = description.root_guid, description.frame
        self.variables = dict(description.variables)
        self.specials = description.specials
        self.formsets, self.pages = [], []

    def variable_for(self, formset, op):
        opcode = op[0]
        if opcode == VARSTORE:
            guid, store_id, size = op[2:18], field16(op, 18), field16(op, 20)
            name, attributes, flags = op[22:].split(b'\0')[0], 7, 0
        elif opcode == VARSTORE_EFI:
            store_id, guid = field16(op, 2), op[4:20]
            attributes, size = struct.unpack_from('<IH', op, 20)
            name, flags = op[26:].split(b'\0')[0], VARIABLE_DIRECT
        else:
            # Each named value is a variable of its own, made when a question names it.
            formset.name_values[field16(op, 2)] = op[4:20]
            return
        name = name.decode('ascii')
        match = next((vid for vid, each in self.variables.items() if each.guid == guid and each.name == name), None)
        if match is None:
            match = self.free_id(routed=not flags & VARIABLE_DIRECT)
            self.variables[match] = Variable(guid, name, attributes, size)
        variable = self.variables[match]
        if variable.size != size:
            raise FormsError(f'{name} has {size} bytes in its form set and {variable.size} in the setup data')
        if variable.store_id and variable.store_id != store_id:
            raise FormsError(f'{name} has two varstore ids')
        variable.store_id, variable.flags = store_id, flags
        formset.varstores[store_id] = match

    def named_value(self, formset, store_id, name_id, width):
        """The variable of one named value of a name/value store: found by its GUID and name, else made."""
        guid = formset.name_values[store_id]
        name = formset.strings.get(name_id)
        if not name or len(name) > 39:
            raise FormsError(f'string {name_id} is no value name of at most 39 characters')
        match = next((vid for vid, each in self.variables.items() if each.guid == guid and each.name == name), None)
        if match is None:
            match = self.free_id(routed=True)
            self.variables[match] = Variable(guid, name, 7, width, VARIABLE_NAME_VALUE, store_id, name_id)
        variable = self.variables[match]
        if variable.size != width:
            raise FormsError(f'the value {name} is named by questions of two widths')
        return match

    def free_id(self, routed):
        """The first id that no variable has. The engine reads some ids straight from NVRAM whatever their
        record says, so a variable that goes through its form set's configuration access never takes one of those:
        they are left to free records."""
        variable_id = next(vid for vid in range(len(self.variables) + 1) if vid not in self.variables)
        while routed and variable_id in DIRECT_IDS:
            self.variables[variable_id] = free_record()
            variable_id += 1
        return variable_id

    def add(self, guid, packages):
        formset, ops = read_formset(guid, packages)
        formset.named_value = self.named_value
        if any(each.guid == formset.guid for each in self.formsets):
            raise FormsError('two package lists hold the same form set')
        self.formsets.append(formset)
        for _, opcode, _, op in ops:
            if opcode in (VARSTORE, VARSTORE_EFI, VARSTORE_NAME_VALUE):
                self.variable_for(formset, op)
        plan = plan_pages(ops, len(self.pages) + 1)
        position = 0
        while position < len(ops):
            _, opcode, _, op = ops[position]
            if opcode == FORM:
                form_id = field16(op, 2)
                page_id, parent = plan[form_id]
                page = Page(len(self.formsets), form_id, field16(op, 4), page_id, parent)
                if parent == 0:
                    page.flags |= PAGE_TOP_LEVEL
                self.pages.append(page)
                position = read_form(formset, ops, position, page, plan)
            else:
                position += 1

    def root_page(self):
        root = Page(0, 0, 0, 0, 0, PAGE_TOP_LEVEL)
        links = [page for page in self.pages if page.parent == 0]
        for index, page in enumerate(links):
            formset = self.formsets[page.formset_index - 1]
            link = Control(TYPES[REF], 0, index + 1, ROOT_PACKAGE_PREFIX + ROOT_LINK_SIZE * index,
                           destination=page.page_id, flags=0, prompt=formset.title, help=formset.help)
            root.controls.append(link)
        return root

    def blob(self):
        if not self.formsets:
            raise FormsError('no form sets')
        pages = [self.root_page()] + self.pages
        if sum(len(page.controls) for page in pages) == 0:
            raise FormsError('the forms have no controls')
        if max(self.variables, default=0) + 1 != len(self.variables):
            missing = next(vid for vid in range(len(self.variables)) if vid not in self.variables)
            raise FormsError(f'variable id {missing} has no variable')

        control_table, page_blocks = b'', []
        for page in pages:
            offsets = []
            for control in page.controls:
                offsets.append(len(control_table))
                control_table += control.record()
            page_blocks.append(struct.pack(f'<QHHHHHHII I{len(offsets)}I', 0, page.formset_index, page.form_id, 0,
                                           page.title, page.page_id, page.parent, page.flags, 0, len(offsets),
                                           *offsets))

        frame = pad(struct.pack('<8xHHH', *self.frame), 8)
        position = pad(bytes(HEADER_SIZE), 8)
        frame_offset = len(position)
        page_list_offset = frame_offset + len(frame)
        page_offsets, cursor = [], page_list_offset + len(pad(bytes(4 + 4 * len(pages)), 8))
        for block in page_blocks:
            page_offsets.append(cursor)
            cursor += len(pad(block, 8))
        page_list = pad(struct.pack(f'<I{len(pages)}I', len(pages), *page_offsets), 8)
        pages_bytes = b''.join(pad(block, 8) for block in page_blocks)
        control_table_offset = cursor

        variables = [self.variables[vid].record() for vid in range(len(self.variables))]
        variable_list_offset = control_table_offset + len(control_table)
        variable_list = self.record_list(variables, 8)
        lengths_offset = variable_list_offset + len(variable_list)
        lengths = b''.join(struct.pack('<II', len(each.package), 0) for each in self.formsets)
        special_offset = lengths_offset + len(lengths)
        special_list = self.record_list([self.special_record(*each) for each in self.specials], 8)
        formset_list_offset = special_offset + len(special_list)
        records = [struct.pack('<16sHH', self.root_guid, 0, 0)] + [
            struct.pack('<16sHH', each.guid, each.form_class, each.subclass) for each in self.formsets]
        formset_list = self.record_list(records, 4, back_to_back=True)

        header = struct.pack('<16sI16s4x7I', SIGNATURE, FORMAT_VERSION, self.root_guid, frame_offset,
                             page_list_offset, control_table_offset, variable_list_offset, lengths_offset,
                             special_offset, formset_list_offset)
        blob = (pad(header, 8) + frame + page_list + pages_bytes + control_table + variable_list + lengths +
                special_list + formset_list)
        assert len(pad(header, 8)) + len(frame) == page_list_offset
        return blob

    @staticmethod
    def record_list(records, alignment, back_to_back=False):
        """A count and offsets from the list's start, then the records."""
        head_size = len(pad(bytes(4 + 4 * len(records)), alignment))
        offsets, cursor, body = [], head_size, b''
        for record in records:
            record = record if back_to_back else pad(record, alignment)
            offsets.append(cursor)
            cursor += len(record)
            body += record
        return pad(struct.pack(f'<I{len(records)}I', len(records), *offsets), alignment) + body

    @staticmethod
    def special_record(guid, kind, flags, paths):
        return struct.pack('<16s80sB3xI', guid, paths.encode('utf-16-le').ljust(80, b'\0'), flags, kind)


@dataclass
class Description:
    root_guid: bytes = b''
    frame: tuple = ()
    variables: dict = field(default_factory=dict)
    specials: list = field(default_factory=list)


def free_record():
    """A record for an id that nothing names: read-only and kept in the cache only, so it is never written."""
    return Variable(bytes(16), '', 0, 0, VARIABLE_READ_ONLY | VARIABLE_CACHE_ONLY)


def keyword_values(line, words, names):
    values = {}
    for position in range(0, len(words), 2):
        if words[position] not in names or position + 1 == len(words) or words[position] in values:
            line.fail(f'expected {" N ".join(names)} N')
        values[words[position]] = words[position + 1]
    return values


def read_description(path):
    description = Description()
    for line in read_lines(path):
        kind, words = line.words[0], line.words[1:]
        if kind == 'root' and len(words) == 1 and not description.root_guid:
            description.root_guid = line.guid(words[0])
        elif kind == 'frame' and len(words) == 3 and not description.frame:
            description.frame = tuple(line.integer(each, 0xFFFF) for each in words)
        elif kind == 'variable' and len(words) >= 7:
            variable_id = line.integer(words[0], 0xFFFF)
            if variable_id in description.variables:
                line.fail(f'variable id {variable_id} is given twice')
            name = words[1]
            if not name.isidentifier() or len(name) > 39:
                line.fail(f'{name} is not a variable name of at most 39 characters')
            values = keyword_values(line, words[3:], ('size', 'attributes', 'flags'))
            if 'size' not in values or 'attributes' not in values:
                line.fail('a variable needs its size and attributes')
            description.variables[variable_id] = Variable(
                line.guid(words[2]), name, line.integer(values['attributes'], 0xFFFFFFFF),
                line.integer(values['size'], 0xFFFF), line.integer(values.get('flags', '0'), 0xFFFFFFFF))
        elif kind == 'special' and len(words) >= 3:
            values = keyword_values(line, words[1:], ('kind', 'flags', 'paths'))
            paths = line.text(values['paths']) if 'paths' in values else ''
            if len(paths) > 39:
                line.fail('the paths have more than 39 characters')
            if 'kind' not in values:
                line.fail('a special control needs its kind')
            description.specials.append((line.guid(words[0]), line.integer(values['kind'], 0xFFFFFFFF),
                                         line.integer(values.get('flags', '1'), 0xFF), paths))
        else:
            line.fail(f'expected root, frame, variable or special, each once where it must be')
    if not description.root_guid or not description.frame:
        raise InputError(f'{path}: the root GUID or the frame strings are missing')
    # Ids that nothing names are free slots that the engine may read but never writes.
    for variable_id in range(max(description.variables, default=-1)):
        description.variables.setdefault(variable_id, free_record())
    return description


def build(packages, description):
    builder = Builder(description)
    try:
        for guid, lists in hii.split_package_lists(packages):
            builder.add(guid, lists)
        return builder.blob()
    except (ValueError, IndexError, struct.error) as error:
        raise FormsError(f'the forms packages are broken: {error}') from error


def main():
    parser = argparse.ArgumentParser(description=__doc__.partition('\n')[0])
    parser.add_argument('packages', help='the package lists, one after the other')
    parser.add_argument('--description', required=True)
    parser.add_argument('--output', required=True)
    arguments = parser.parse_args()
    description = read_description(arguments.description)
    with open(arguments.packages, 'rb') as packages:
        data = packages.read()
    try:
        blob = build(data, description)
    except FormsError as error:
        raise InputError(f'{arguments.packages}: {error}') from error
    write_if_changed(arguments.output, blob)


if __name__ == '__main__':
    run(main)
