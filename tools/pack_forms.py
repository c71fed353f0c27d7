"""Packs the board's setup forms into HII package lists: one for each form set, with its forms package in IFR and
its English string package. Also writes a C++ header that carries the same bytes, the default value of each
variable store and the ids of the named questions, for the board driver that publishes them.

A forms file holds one form set. Lines are words and quoted texts; indentation opens a block under the line above
it; # starts a comment.

    formset GUID "Title" help "Help" [class N] [subclass N] [health]
        The first line. Its class GUID is that of platform setup, so that the setup enters it; with health, that
        of a driver's configuration forms, which the setup opens from its driver-health page.
    varstore NAME GUID id N size N        a buffer variable, reached through the board's configuration access
    efivarstore NAME GUID id N size N [made] [volatile]
                                          a variable that the browser reads and writes through GetVariable itself;
                                          made: the board writes its defaults when it is missing, so that what reads
                                          it before the first save finds them; volatile: it lives for one start
                                          only, with boot-service access, as its owner writes it
    namevaluestore NAME GUID id N         named values, each reached through the board's configuration access
    preset STORE N,N,...                  default bytes of a variable that no question edits
    form ID "Title"                       a form; its block holds statements, questions and conditions

Statements and questions, inside a form or a condition:

    subtitle "Text"
    text "Prompt" ["Value"] [help "Help"] [prompt N] [value N]   value N: the value's string id, for a board
                                                                 that fills it in
    ref FORM "Prompt" [help "Help"] [id N] [prompt N]     goes to another form of the form set
    oneof NAME STORE "Prompt" [options]                   its block holds the choices:
        option VALUE "Text" [default] [manufacturing]     without a default, the first option is it
    checkbox NAME STORE "Prompt" [options] [default] [manufacturing] [switch]   on by default, in the factory's
                                                                                defaults, shown as a switch
    numeric NAME STORE "Prompt" min N max N [step N] [default N] [manufacturing N] [hex] [options]
    string NAME STORE "Prompt" [min N] max N [options]    UCS-2, two bytes for each character
    password NAME STORE "Prompt" [min N] max N [options]
    date NAME "Prompt" [options]                          kept in the real-time clock
    time NAME "Prompt" [options]
    action NAME "Prompt" [options]
    suppressif EXPRESSION, grayoutif EXPRESSION, disableif EXPRESSION     their block is what the condition hides,
                                                                          greys out or disables

STORE is a varstore's name and a byte offset, with a width after a colon for one-of and numeric questions:
Setup[12] or Setup[40]:2. In a name/value store it is the store's name and the value's: Values.Delay or
Values.Delay:2; each value is stored as a variable of that name under the store's GUID. The options of a question are help "Help", reset (a change needs a platform reset),
interactive (the board's callback hears of changes), readonly, refresh N (seconds), id N (the question id, which
is otherwise the next free one) and prompt N (the prompt's string id, for a question that the setup finds by it,
such as a default favourite; no other text is given that id). A manufacturing default that is not given is the
standard one. No two questions store into the same bytes.

An EXPRESSION tests the values of questions of the form set, named as above: NAME == N, NAME != N, NAME in N,N,...,
with not, and, or (in falling order of binding), true and false.

Beside a forms file NAME.forms, a file NAME.LANGUAGE.strings for each language of the driver translates its texts:
each line holds an English text of the forms and its translation, and "English" itself is the language's own name.
A text without a translation is shown in English. A translation is refused when its format conversions differ from
the English text's, or when the font lacks one of its characters.

Bad input is refused with file, line and reason.
"""
import argparse
import struct
import uuid
from dataclasses import dataclass, field
from pathlib import Path

import hii
import pack_strings
from source_text import InputError, guid_bytes, read_lines, run, write_if_changed

PLATFORM_SETUP_CLASS = guid_bytes('93039971-8545-4B04-B45E-32EB8326040E')
# The class of a driver's configuration forms, which the driver-health page opens for a controller.
DRIVER_HEALTH_CLASS = guid_bytes('F22FC20C-8CF4-45EB-8E06-AD4E50B95DD3')
# The extension ops that carry the form set's class and subclass.
BOARD_EXTENSION_GUID = guid_bytes('0F0B1735-87A0-4193-B266-538C38AF48CE')
# A check box with this GUID op in its scope is shown as a switch.
SWITCH_GUID = guid_bytes('7FDE1BF0-D936-4E50-AEF6-56A16D461CB6')
EXTENSION_CLASS, EXTENSION_SUBCLASS = 3, 4

STANDARD_DEFAULTS, MANUFACTURING_DEFAULTS = 0x0000, 0x0020

OP = dict(form=0x01, subtitle=0x02, text=0x03, oneof=0x05, checkbox=0x06, numeric=0x07, password=0x08,
          option=0x09, suppressif=0x0A, action=0x0C, formset=0x0E, ref=0x0F, eq_id_val=0x12, eq_id_list=0x14,
          and_=0x15, or_=0x16, not_=0x17, grayoutif=0x19, date=0x1A, time=0x1B, string=0x1C, refresh=0x1D,
          disableif=0x1E, varstore=0x24, namevaluestore=0x25, efivarstore=0x26, end=0x29, true=0x46, false=0x47, default=0x5B,
          defaultstore=0x5C, guid=0x5F)

QUESTION_READ_ONLY, QUESTION_CALLBACK, QUESTION_RESET = 0x01, 0x04, 0x10
OPTION_DEFAULT, OPTION_MANUFACTURING = 0x10, 0x20
CHECKBOX_DEFAULT, CHECKBOX_MANUFACTURING = 0x01, 0x02
NUMERIC_DECIMAL, NUMERIC_HEX = 0x10, 0x20
# Date and time questions whose value lives in the real-time clock.
STORAGE_RTC = 0x10
NUMBER_TYPES = {1: 0, 2: 1, 4: 2, 8: 3}  # width -> IFR type, which is also the size bits of the flags
BOOLEAN = 4
VARIABLE_ATTRIBUTES = 0x07  # non-volatile, boot-service and runtime access
VOLATILE_ATTRIBUTES = 0x02  # boot-service access only, gone at the next start
LARGEST_PACKAGE = 0xFFFFFF

QUESTIONS = ('oneof', 'checkbox', 'numeric', 'string', 'password', 'date', 'time', 'action')
CONDITIONS = ('suppressif', 'grayoutif', 'disableif')


def op(name, body=b'', scope=False):
    length = 2 + len(body)
    if length > 0x7F:
        raise ValueError('an op is too long')
    return bytes([OP[name], length | (0x80 if scope else 0)]) + body


def end():
    return op('end')


def number(value, width):
    return value.to_bytes(width, 'little')


@dataclass
class VarStore:
    name: str
    guid: bytes
    store_id: int
    size: int
    direct: bool
    defaults: bytearray
    claimed: list = field(default_factory=list)  # (first byte, end, line) of each question and preset
    # A name/value store has size 0 and one store of its own for each named value, which carries its id.
    namevalue: bool = False
    values: dict = field(default_factory=dict)  # value name -> its VarStore
    made: bool = False  # a direct variable that the board makes with its defaults
    attributes: int = 0x07


@dataclass
class FormSet:
    path: Path
    guid: bytes = b''
    title: int = 0
    help: int = 0
    form_class: int = 0
    subclass: int = 0
    class_guid: bytes = PLATFORM_SETUP_CLASS
    strings: dict = field(default_factory=dict)
    varstores: dict = field(default_factory=dict)
    questions: dict = field(default_factory=dict)  # name -> question id
    forms: dict = field(default_factory=dict)  # form id -> line
    used_question_ids: set = field(default_factory=set)
    pinned_strings: dict = field(default_factory=dict)  # string id -> text, for prompts given an id of their own
    reserved_strings: set = field(default_factory=set)  # the ids that prompts ask for, which no other text takes

    def enum_name(self):
        """SetupQuestion for setup.forms."""
        return ''.join(word.capitalize() for word in self.path.stem.replace('-', '_').split('_')) + 'Question'

    def string(self, text):
        """The id of a text; the first id names the language."""
        if not self.strings:
            self.strings['English'] = hii.LANGUAGE_NAME_ID
        if text not in self.strings:
            string_id = max(self.strings.values()) + 1
            while string_id in self.reserved_strings:
                string_id += 1
            self.strings[text] = string_id
        return self.strings[text]

    def texts(self):
        """Every text by its string id, the prompts with ids of their own among them."""
        texts = {string_id: text for text, string_id in self.strings.items()}
        for string_id, text in self.pinned_strings.items():
            if string_id in texts:
                raise InputError(f'{self.path}: string {string_id} of the prompt "{text}" is taken by "{texts[string_id]}"')
            texts[string_id] = text
        return texts

    def pinned_string(self, line, string_id, text):
        """A prompt whose string id is fixed: another driver finds the question by it."""
        if self.pinned_strings.setdefault(string_id, text) != text:
            line.fail(f'string {string_id} is already the prompt "{self.pinned_strings[string_id]}"')
        return string_id


@dataclass
class Node:
    line: object
    children: list


def read_tree(path):
    """The lines as a tree, by their indentation."""
    root = Node(None, [])
    stack = [(-1, root)]
    for line in read_lines(path):
        while line.indent <= stack[-1][0]:
            stack.pop()
        if stack[-1][1].line and stack[-1][1].children and line.indent != stack[-1][2]:
            line.fail('the indentation does not match that of the lines above')
        node = Node(line, [])
        stack[-1][1].children.append(node)
        if len(stack[-1]) == 2:
            stack[-1] = (*stack[-1], line.indent)
        stack.append((line.indent, node))
    return root.children


class Options:
    """The words after a statement's fixed ones: flags, and keywords with a value."""

    def __init__(self, line, words, flags=(), valued=()):
        self.line, self.flags, self.values = line, set(), {}
        position = 0
        while position < len(words):
            word = words[position]
            if word in self.flags or word in self.values:
                line.fail(f'{word} is given twice')
            if word in flags:
                self.flags.add(word)
                position += 1
            elif word in valued:
                if position + 1 == len(words):
                    line.fail(f'{word} needs a value')
                self.values[word] = words[position + 1]
                position += 2
            else:
                line.fail(f'{word} is not an option here')

    def number(self, name, maximum, default=None, minimum=0):
        word = self.values.get(name)
        return default if word is None else self.line.integer(word, maximum, minimum)

    def text(self, name):
        word = self.values.get(name)
        return None if word is None else self.line.text(word)


class Compiler:
    def __init__(self, formset):
        self.formset = formset
        self.next_question_id = 1

    # The parts of statements and questions.

    def statement_header(self, prompt, help_text, prompt_id=None):
        return struct.pack('<HH', prompt_id or self.formset.string(prompt), self.formset.string(help_text or ''))

    def question_id(self, line, name):
        """The id planned for a named question, or the next free one for a reference."""
        if name is not None:
            return self.formset.questions[name]
        while self.next_question_id in self.formset.used_question_ids:
            self.next_question_id += 1
        self.formset.used_question_ids.add(self.next_question_id)
        return self.next_question_id

    def question_flags(self, options, forced=0):
        flags = forced
        flags |= QUESTION_READ_ONLY if 'readonly' in options.flags else 0
        flags |= QUESTION_CALLBACK if 'interactive' in options.flags else 0
        flags |= QUESTION_RESET if 'reset' in options.flags else 0
        return flags

    def named_value(self, line, word, widths, fixed_width):
        """The value's own store, the string id of its name and its width, for Store.Name[:width]."""
        store_name, _, rest = word.partition('.')
        value_name, _, width_text = rest.partition(':')
        store = self.formset.varstores.get(store_name) or line.fail(f'{store_name} is not a varstore')
        if not store.namevalue:
            line.fail(f'{store_name} is not a name/value store; its questions name an offset, such as {store_name}[12]')
        if not value_name.isidentifier() or len(value_name) > 39:
            line.fail(f'{value_name} is not a value name of at most 39 letters, digits and underscores')
        if fixed_width is not None:
            if width_text:
                line.fail('this question has a fixed width')
            width = fixed_width
        else:
            width = line.integer(width_text, 8, 1) if width_text else 1
            if width not in widths:
                line.fail(f'a width of {width} bytes is not one of {", ".join(map(str, widths))}')
        if value_name in store.values:
            line.fail(f'{word} is stored into by another question')
        value = VarStore(value_name, store.guid, store.store_id, width, False, bytearray(width), namevalue=True)
        store.values[value_name] = value
        return value, self.formset.string(value_name), width

    def storage(self, line, word, widths, fixed_width=None):
        """The varstore, offset and width of a STORE word."""
        if '.' in word and '[' not in word:
            return self.named_value(line, word, widths, fixed_width)
        name, _, rest = word.partition('[')
        offset_text, _, width_text = rest.partition(']')
        if not rest or (width_text and not width_text.startswith(':')):
            line.fail(f'{word} is not a varstore and an offset, such as Setup[12]')
        varstore = self.formset.varstores.get(name) or line.fail(f'{name} is not a varstore')
        offset = line.integer(offset_text, 0xFFFF)
        if fixed_width is not None:
            if width_text:
                line.fail('this question has a fixed width')
            width = fixed_width
        else:
            width = line.integer(width_text[1:], 8, 1) if width_text else 1
            if width not in widths:
                line.fail(f'a width of {width} bytes is not one of {", ".join(map(str, widths))}')
        if offset + width > varstore.size:
            line.fail(f'{width} bytes at {offset} do not fit into {name}, of {varstore.size} bytes')
        for start, end, other in varstore.claimed:
            if offset < end and start < offset + width:
                line.fail(f'{name}[{offset}] overlaps the bytes of line {other.number}')
        varstore.claimed.append((offset, offset + width, line))
        return varstore, offset, width

    def question_header(self, line, question_id, prompt, options, varstore=None, offset=0, flags=0):
        store_id = varstore.store_id if varstore else 0
        pinned = options.number('prompt', 0xFFFF, minimum=2)
        prompt_id = self.formset.pinned_string(line, pinned, prompt) if pinned else None
        return (self.statement_header(prompt, options.text('help'), prompt_id) +
                struct.pack('<HHHB', question_id, store_id, offset, self.question_flags(options, flags)))

    def inner_ops(self, options):
        refresh = options.number('refresh', 0xFF, minimum=1)
        return op('refresh', bytes([refresh])) if refresh else b''

    # Questions.

    def question(self, node):
        line = node.line
        kind, words = line.words[0], line.words[1:]
        if len(words) < 2 or not words[0].isidentifier():
            line.fail(f'{kind} needs a name and its other words')
        name = words[0]
        if kind != 'oneof' and node.children:
            line.fail(f'a {kind} question holds no block')
        ops = getattr(self, 'question_' + kind)(node, name, words[1:])
        return ops

    def common_valued(self):
        return ('help', 'id', 'refresh', 'prompt')

    def question_oneof(self, node, name, words):
        line = node.line
        if len(words) < 2:
            line.fail('oneof needs a store and a prompt')
        varstore, offset, width = self.storage(line, words[0], (1, 2, 4, 8))
        options = Options(line, words[2:], ('reset', 'interactive', 'readonly'), self.common_valued())
        question_id = self.question_id(line, name)
        choices, values = b'', set()
        standard = manufacturing = None
        for child in node.children:
            choice = child.line
            if len(choice.words) < 3 or choice.words[0] != 'option':
                choice.fail('expected option VALUE "Text"')
            value = choice.integer(choice.words[1], (1 << 8 * width) - 1)
            if value in values:
                choice.fail(f'the value {value} is given twice')
            values.add(value)
            flags = Options(choice, choice.words[3:], ('default', 'manufacturing')).flags
            if 'default' in flags:
                if standard is not None:
                    choice.fail('the question has a default already')
                standard = value
            if 'manufacturing' in flags:
                if manufacturing is not None:
                    choice.fail('the question has a manufacturing default already')
                manufacturing = value
            bits = (OPTION_DEFAULT if 'default' in flags else 0) | (
                OPTION_MANUFACTURING if 'manufacturing' in flags else 0)
            choices += op('option', struct.pack('<HBB', self.formset.string(choice.text(choice.words[2])), bits,
                                                NUMBER_TYPES[width]) + number(value, width))
        if not choices:
            line.fail('a oneof question needs its options')
        if standard is None and manufacturing is None:
            # A setting always has a default: without one marked, the first choice is it.
            standard = int.from_bytes(choices[6:6 + width], 'little')
            choices = choices[:4] + bytes([choices[4] | OPTION_DEFAULT]) + choices[5:]
        if manufacturing is None and standard is not None:
            # The manufacturing default is the standard one unless the file says otherwise.
            choices = self.mark_manufacturing(choices, standard, width)
        self.set_default(varstore, offset, width, standard or 0)
        body = (self.question_header(line, question_id, line.text(words[1]), options, varstore, offset) +
                bytes([NUMBER_TYPES[width]]) + bytes(3 * width))
        return op('oneof', body, scope=True) + self.inner_ops(options) + choices + end()

    def mark_manufacturing(self, choices, standard, width):
        marked, position = b'', 0
        while position < len(choices):
            length = choices[position + 1] & 0x7F
            option = bytearray(choices[position:position + length])
            if int.from_bytes(option[6:6 + width], 'little') == standard:
                option[4] |= OPTION_MANUFACTURING
            marked += option
            position += length
        return marked

    def set_default(self, varstore, offset, width, value):
        # A named value's offset is the string id of its name; its default is the whole of its store.
        start = 0 if varstore.namevalue else offset
        varstore.defaults[start:start + width] = number(value, width)

    def question_checkbox(self, node, name, words):
        line = node.line
        if len(words) < 2:
            line.fail('checkbox needs a store and a prompt')
        varstore, offset, width = self.storage(line, words[0], (1,), fixed_width=1)
        options = Options(line, words[2:], ('reset', 'interactive', 'readonly', 'default', 'manufacturing',
                                            'switch'), self.common_valued())
        question_id = self.question_id(line, name)
        standard = 'default' in options.flags
        manufacturing = standard or 'manufacturing' in options.flags
        flags = (CHECKBOX_DEFAULT if standard else 0) | (CHECKBOX_MANUFACTURING if manufacturing else 0)
        self.set_default(varstore, offset, 1, int(standard))
        inner = self.inner_ops(options) + (op('guid', SWITCH_GUID) if 'switch' in options.flags else b'')
        if not flags:
            # The flags only say which defaults are on; a check box that is off in both says so with a default op.
            inner += op('default', struct.pack('<HBB', STANDARD_DEFAULTS, BOOLEAN, 0))
        body = self.question_header(line, question_id, line.text(words[1]), options, varstore, offset) + bytes([flags])
        return op('checkbox', body, scope=bool(inner)) + inner + (end() if inner else b'')

    def question_numeric(self, node, name, words):
        line = node.line
        if len(words) < 2:
            line.fail('numeric needs a store and a prompt')
        varstore, offset, width = self.storage(line, words[0], (1, 2, 4, 8))
        options = Options(line, words[2:], ('reset', 'interactive', 'readonly', 'hex'),
                          self.common_valued() + ('min', 'max', 'step', 'default', 'manufacturing'))
        largest = (1 << 8 * width) - 1
        if 'min' not in options.values or 'max' not in options.values:
            line.fail('numeric needs min and max')
        minimum, maximum = options.number('min', largest), options.number('max', largest)
        step = options.number('step', largest, 1)
        if minimum > maximum:
            line.fail('min is above max')
        standard = options.number('default', maximum, minimum, minimum)
        manufacturing = options.number('manufacturing', maximum, standard, minimum)
        question_id = self.question_id(line, name)
        self.set_default(varstore, offset, width, standard)
        flags = NUMBER_TYPES[width] | (NUMERIC_HEX if 'hex' in options.flags else NUMERIC_DECIMAL)
        body = (self.question_header(line, question_id, line.text(words[1]), options, varstore, offset) +
                bytes([flags]) + number(minimum, width) + number(maximum, width) + number(step, width))
        defaults = b''.join(
            op('default', struct.pack('<HB', store, NUMBER_TYPES[width]) + number(value, width))
            for store, value in ((STANDARD_DEFAULTS, standard), (MANUFACTURING_DEFAULTS, manufacturing)))
        return op('numeric', body, scope=True) + self.inner_ops(options) + defaults + end()

    def text_question(self, node, name, words, kind):
        line = node.line
        if len(words) < 2:
            line.fail(f'{kind} needs a store and a prompt')
        options = Options(line, words[2:], ('reset', 'interactive', 'readonly'),
                          self.common_valued() + ('min', 'max'))
        if 'max' not in options.values:
            line.fail(f'{kind} needs max')
        maximum = options.number('max', 0xFF if kind == 'string' else 0xFFFF, minimum=1)
        minimum = options.number('min', maximum, 0)
        varstore, offset, _ = self.storage(line, words[0], (), fixed_width=2 * maximum)
        question_id = self.question_id(line, name)
        header = self.question_header(line, question_id, line.text(words[1]), options, varstore, offset)
        if kind == 'string':
            body = header + bytes([minimum, maximum, 0])
        else:
            body = header + struct.pack('<HH', minimum, maximum)
        inner = self.inner_ops(options)
        return op(kind, body, scope=bool(inner)) + inner + (end() if inner else b'')

    def question_string(self, node, name, words):
        return self.text_question(node, name, words, 'string')

    def question_password(self, node, name, words):
        return self.text_question(node, name, words, 'password')

    def clock_question(self, node, name, words, kind):
        line = node.line
        if not words:
            line.fail(f'{kind} needs a prompt')
        options = Options(line, words[1:], ('readonly',), self.common_valued())
        question_id = self.question_id(line, name)
        body = self.question_header(line, question_id, line.text(words[0]), options) + bytes([STORAGE_RTC])
        inner = self.inner_ops(options)
        return op(kind, body, scope=bool(inner)) + inner + (end() if inner else b'')

    def question_date(self, node, name, words):
        return self.clock_question(node, name, words, 'date')

    def question_time(self, node, name, words):
        return self.clock_question(node, name, words, 'time')

    def question_action(self, node, name, words):
        line = node.line
        if not words:
            line.fail('action needs a prompt')
        options = Options(line, words[1:], ('reset', 'readonly', 'interactive'), self.common_valued())
        question_id = self.question_id(line, name)
        body = self.question_header(line, question_id, line.text(words[0]), options) + struct.pack('<H', 0)
        inner = self.inner_ops(options)
        return op('action', body, scope=bool(inner)) + inner + (end() if inner else b'')

    # Statements.

    def statement(self, node):
        line = node.line
        kind = line.words[0]
        if kind in QUESTIONS:
            return self.question(node)
        if kind in CONDITIONS:
            if not node.children:
                line.fail(f'{kind} needs a block of what it applies to')
            return (op(kind, scope=True) + self.expression(line, line.words[1:]) +
                    b''.join(self.statement(child) for child in node.children) + end())
        if node.children:
            line.fail(f'{kind} holds no block')
        if kind == 'subtitle':
            if len(line.words) != 2:
                line.fail('expected subtitle "Text"')
            return op('subtitle', self.statement_header(line.text(line.words[1]), '') + b'\0')
        if kind == 'text':
            if len(line.words) < 2:
                line.fail('expected text "Prompt"')
            value, rest = ('', line.words[2:])
            if rest and rest[0].startswith('"'):
                value, rest = line.text(rest[0]), rest[1:]
            options = Options(line, rest, (), ('help', 'prompt', 'value'))
            prompt = line.text(line.words[1])
            pinned = options.number('prompt', 0xFFFF, minimum=2)
            prompt_id = self.formset.pinned_string(line, pinned, prompt) if pinned else None
            value_pin = options.number('value', 0xFFFF, minimum=2)
            value_id = (self.formset.string(value) if value_pin is None
                        else self.formset.pinned_string(line, value_pin, value))
            return op('text', self.statement_header(prompt, options.text('help'), prompt_id) +
                      struct.pack('<H', value_id))
        if kind == 'ref':
            if len(line.words) < 3:
                line.fail('expected ref FORM "Prompt"')
            form_id = line.integer(line.words[1], 0xFFFF, 1)
            if form_id not in self.formset.forms:
                line.fail(f'form {form_id} is not in the form set')
            options = Options(line, line.words[3:], (), ('help', 'id', 'prompt'))
            question_id = options.number('id', 0xFFFF, minimum=1)
            if question_id in self.formset.used_question_ids:
                line.fail(f'question id {question_id} is taken')
            if question_id:
                self.formset.used_question_ids.add(question_id)
            else:
                question_id = self.question_id(line, None)
            return op('ref', self.question_header(line, question_id, line.text(line.words[2]), options) +
                      struct.pack('<H', form_id))
        line.fail(f'{kind} is not a statement')

    # Expressions, in postfix as IFR has them.

    def expression(self, line, words):
        if not words:
            line.fail('the condition needs an expression')
        ops, rest = self.disjunction(line, words)
        if rest:
            line.fail(f'{rest[0]} does not belong in the expression here')
        return ops

    def disjunction(self, line, words):
        ops, words = self.conjunction(line, words)
        while words and words[0] == 'or':
            right, words = self.conjunction(line, words[1:])
            ops += right + op('or_')
        return ops, words

    def conjunction(self, line, words):
        ops, words = self.negation(line, words)
        while words and words[0] == 'and':
            right, words = self.negation(line, words[1:])
            ops += right + op('and_')
        return ops, words

    def negation(self, line, words):
        if words and words[0] == 'not':
            ops, words = self.negation(line, words[1:])
            return ops + op('not_'), words
        return self.test(line, words)

    def test(self, line, words):
        if not words:
            line.fail('the expression ends too early')
        if words[0] in ('true', 'false'):
            return op(words[0]), words[1:]
        if len(words) < 3 or words[1] not in ('==', '!=', 'in'):
            line.fail(f'expected NAME == N, NAME != N or NAME in N,N... at {words[0]}')
        question_id = self.formset.questions.get(words[0]) or line.fail(f'{words[0]} is not a question')
        if words[1] == 'in':
            values = [line.integer(each, 0xFFFF) for each in words[2].split(',')]
            if len(values) > 60:
                line.fail('a list holds at most 60 values')
            ops = op('eq_id_list', struct.pack(f'<HH{len(values)}H', question_id, len(values), *values))
        else:
            ops = op('eq_id_val', struct.pack('<HH', question_id, line.integer(words[2], 0xFFFF)))
            if words[1] == '!=':
                ops += op('not_')
        return ops, words[3:]

    # The form set.

    def form(self, node):
        line = node.line
        if len(line.words) != 3:
            line.fail('expected form ID "Title"')
        form_id = line.integer(line.words[1], 0xFFFF, 1)
        body = struct.pack('<HH', form_id, self.formset.string(line.text(line.words[2])))
        return op('form', body, scope=True) + b''.join(self.statement(child) for child in node.children) + end()


def declare_names(formset, nodes):
    """The forms and question names of the whole file, which a reference or expression may name before they come."""
    for node in nodes:
        words = node.line.words
        if words[0] == 'form':
            if len(words) >= 2:
                form_id = node.line.integer(words[1], 0xFFFF, 1)
                if form_id in formset.forms:
                    node.line.fail(f'form {form_id} is defined twice')
                formset.forms[form_id] = node.line
        declare_names(formset, node.children)


def questions_in_order(nodes):
    for node in nodes:
        if node.line.words[0] in QUESTIONS:
            yield node
        yield from questions_in_order(node.children)


def reserve_prompt_strings(formset, nodes):
    """The string ids that prompts and values ask for, taken out of the ids handed to other texts before any text
    gets one."""
    for node in nodes:
        words = node.line.words
        for position, word in enumerate(words[2:-1], start=2):
            if word in ('prompt', 'value'):
                formset.reserved_strings.add(node.line.integer(words[position + 1], 0xFFFF, 2))
        reserve_prompt_strings(formset, node.children)


def plan_questions(formset, nodes):
    """Gives each named question its id before anything is compiled, so that a condition may test a question that
    comes later: first the ids that the file asks for, then the next free ones in the order of the file."""
    nodes = list(questions_in_order(nodes))
    wanted = {}
    for node in nodes:
        line = node.line
        if len(line.words) < 2 or not line.words[1].isidentifier():
            line.fail(f'{line.words[0]} needs a name and its other words')
        name = line.words[1]
        if name in wanted:
            line.fail(f'{name} is defined twice')
        wanted[name] = None
        if 'id' in line.words[2:-1]:
            question_id = line.integer(line.words[line.words.index('id', 2) + 1], 0xFFFF, 1)
            if question_id in formset.used_question_ids:
                line.fail(f'question id {question_id} is used twice')
            formset.used_question_ids.add(question_id)
            wanted[name] = question_id
    next_id = 1
    for name, question_id in wanted.items():
        while question_id is None:
            if next_id not in formset.used_question_ids:
                question_id = next_id
                formset.used_question_ids.add(next_id)
            next_id += 1
        formset.questions[name] = question_id


def read_varstore(line, formset):
    words = line.words
    if words[0] == 'namevaluestore':
        if len(words) != 5 or words[3] != 'id' or not words[1].isidentifier():
            line.fail('expected namevaluestore NAME GUID id N')
        words = words + ['size', '0']
    flags = set(words[7:]) if words[0] == 'efivarstore' else set()
    if flags - {'made', 'volatile'} or len(flags) != len(words[7:]):
        line.fail(f'expected {words[0]} NAME GUID id N size N [made] [volatile]')
    words = words[:7]
    made = 'made' in flags
    if len(words) != 7 or words[3] != 'id' or words[5] != 'size' or not words[1].isidentifier():
        line.fail(f'expected {words[0]} NAME GUID id N size N')
    name = words[1]
    if name in formset.varstores:
        line.fail(f'{name} is defined twice')
    if not name.isascii():
        line.fail('a variable name is ASCII')
    if len(name) > 39:
        line.fail('a variable name has at most 39 characters')
    store_id = line.integer(words[4], 0xFFFF, 1)
    if any(each.store_id == store_id for each in formset.varstores.values()):
        line.fail(f'varstore id {store_id} is used twice')
    namevalue = words[0] == 'namevaluestore'
    size = 0 if namevalue else line.integer(words[6], 0xFFFF, 1)
    formset.varstores[name] = VarStore(name, line.guid(words[2]), store_id, size, words[0] == 'efivarstore',
                                       bytearray(size), namevalue=namevalue, made=made,
                                       attributes=VOLATILE_ATTRIBUTES if 'volatile' in flags else VARIABLE_ATTRIBUTES)


def read_preset(line, compiler):
    if len(line.words) != 3:
        line.fail('expected preset STORE N,N,...')
    values = [line.integer(each, 0xFF) for each in line.words[2].split(',')]
    varstore, offset, _ = compiler.storage(line, line.words[1], (), fixed_width=len(values))
    varstore.defaults[offset:offset + len(values)] = bytes(values)


def varstore_op(varstore):
    if varstore.namevalue:
        return op('namevaluestore', struct.pack('<H16s', varstore.store_id, varstore.guid))
    name = varstore.name.encode('ascii') + b'\0'
    if varstore.direct:
        return op('efivarstore', struct.pack('<H16sIH', varstore.store_id, varstore.guid, varstore.attributes,
                                             varstore.size) + name)
    return op('varstore', struct.pack('<16sHH', varstore.guid, varstore.store_id, varstore.size) + name)


def compile_formset(path):
    """The form set of one file: its forms package and its texts."""
    nodes = read_tree(path)
    if not nodes or nodes[0].line.words[0] != 'formset':
        raise InputError(f'{path}:1: a forms file starts with its formset line')
    formset = FormSet(Path(path))
    head = nodes[0].line
    if len(head.words) < 3 or nodes[0].children:
        head.fail('expected formset GUID "Title" help "Help"')
    formset.guid = head.guid(head.words[1])
    reserve_prompt_strings(formset, nodes[1:])
    options = Options(head, head.words[3:], ('health',), ('help', 'class', 'subclass'))
    formset.title = formset.string(head.text(head.words[2]))
    formset.help = formset.string(options.text('help') or '')
    formset.form_class = options.number('class', 0xFFFF, 0)
    formset.subclass = options.number('subclass', 0xFFFF, 0)
    formset.class_guid = DRIVER_HEALTH_CLASS if 'health' in options.flags else PLATFORM_SETUP_CLASS

    declare_names(formset, nodes[1:])
    for node in nodes[1:]:
        if node.line.words[0] in ('varstore', 'efivarstore', 'namevaluestore'):
            read_varstore(node.line, formset)
    for node in nodes[1:]:
        if node.line.words[0] == 'preset':
            read_preset(node.line, Compiler(formset))
    plan_questions(formset, nodes[1:])
    compiler = Compiler(formset)

    body = b''
    for store, text in ((STANDARD_DEFAULTS, 'Standard'), (MANUFACTURING_DEFAULTS, 'Manufacturing')):
        body += op('defaultstore', struct.pack('<HH', formset.string(text), store))
    for code, value in ((EXTENSION_CLASS, formset.form_class), (EXTENSION_SUBCLASS, formset.subclass)):
        body += op('guid', BOARD_EXTENSION_GUID + struct.pack('<BH', code, value))
    body += b''.join(varstore_op(each) for each in formset.varstores.values())

    forms = 0
    for node in nodes[1:]:
        kind = node.line.words[0]
        if kind in ('varstore', 'efivarstore', 'namevaluestore', 'preset'):
            if node.children:
                node.line.fail(f'{kind} holds no block')
        elif kind == 'form':
            body += compiler.form(node)
            forms += 1
        elif kind == 'formset':
            node.line.fail('a forms file holds one form set')
        else:
            node.line.fail(f'{kind} belongs inside a form')
    if not forms:
        head.fail('the form set has no form')

    formset_op = op('formset', formset.guid + struct.pack('<HHB', formset.title, formset.help, 1) +
                    formset.class_guid, scope=True)
    ifr = formset_op + body + end()
    if len(ifr) + 4 > LARGEST_PACKAGE:
        head.fail('the forms package is too large')
    return formset, hii.package(hii.FORMS, ifr)


def merge_varstores(formsets):
    """The variables of all form sets; one that two form sets share must agree in both."""
    merged = {}
    for formset in formsets:
        stores = [each for each in formset.varstores.values() if not each.namevalue]
        stores += [value for each in formset.varstores.values() for value in each.values.values()]
        for varstore in stores:
            key = (varstore.guid, varstore.name)
            known = merged.setdefault(key, varstore)
            if known is varstore:
                continue
            if known.size != varstore.size or known.direct != varstore.direct or known.namevalue != varstore.namevalue:
                raise InputError(f'{formset.path}: {varstore.name} differs from its declaration in another form set')
            known.made = known.made or varstore.made
            for offset, (mine, theirs) in enumerate(zip(known.defaults, varstore.defaults)):
                if mine and theirs and mine != theirs:
                    raise InputError(f'{formset.path}: {varstore.name} has another default at byte {offset}')
                known.defaults[offset] = mine or theirs
    return list(merged.values())


def read_translation(path, formset, characters):
    """The texts of the form set in one language, by string id."""
    texts = formset.texts()
    ids = {text: string_id for string_id, text in texts.items()}
    translated = set()
    for line in read_lines(path):
        if len(line.words) != 2:
            line.fail('expected an English text and its translation')
        english = line.text(line.words[0])
        string_id = ids.get(english) or line.fail(f'"{english}" is no text of {formset.path.name}')
        if string_id in translated:
            line.fail(f'"{english}" is translated twice')
        translated.add(string_id)
        texts[string_id] = pack_strings.check_text(line, f'"{english}"', line.text(line.words[1]), english, characters)
    return texts


def package_list(formset, forms, characters=None):
    packages = [forms, hii.string_package('en-US', formset.texts())]
    for code in hii.LANGUAGES[1:]:
        path = formset.path.with_name(f'{formset.path.stem}.{code}.strings')
        if path.exists():
            packages.append(hii.string_package(code, read_translation(path, formset, characters)))
    return hii.package_list(formset.guid, packages)


def pack(folder, characters=None):
    """The package lists of the folder's forms files, in the order of their names, and their variables. With the
    characters of the font, translations are checked against it as well."""
    paths = sorted(Path(folder).glob('*.forms'))
    if not paths:
        raise InputError(f'{folder}: no forms files')
    compiled = [compile_formset(path) for path in paths]
    guids = [formset.guid for formset, _ in compiled]
    for (formset, _), guid in zip(compiled, guids):
        if guids.count(guid) > 1:
            raise InputError(f'{formset.path}: another forms file has the same form-set GUID')
    lists = [package_list(formset, forms, characters) for formset, forms in compiled]
    return lists, merge_varstores([formset for formset, _ in compiled]), [formset for formset, _ in compiled]


def byte_rows(data, indent='    '):
    return '\n'.join(indent + ', '.join(f'0x{byte:02X}' for byte in data[start:start + 16]) + ','
                     for start in range(0, len(data), 16))


def cpp_bool(value):
    return 'true' if value else 'false'


def guid_literal(data):
    return f'"{str(uuid.UUID(bytes_le=data)).upper()}"_guid'


def header(lists, varstores, formsets, folder='board/forms', namespace='board'):
    """The C++ header of the packed forms, its names inside `namespace`, so that a driver with form sets of its own
    can carry them beside the board's."""
    parts = [f'// Generated from {folder} by tools/pack_forms.py.\n#pragma once\n\n'
             f'#include "board/drivers/board_forms.h"\n\nnamespace {namespace} {{\n']
    for index, data in enumerate(lists):
        parts.append(f'\nalignas(8) inline constexpr uint8_t FormSetPackageList{index}[] = {{\n{byte_rows(data)}\n}};\n')
    for index, varstore in enumerate(varstores):
        parts.append(f'\ninline constexpr uint8_t VarStoreDefaults{index}[] = {{\n{byte_rows(varstore.defaults)}\n}};\n')
    for formset in formsets:
        names = ''.join(f'    {name} = {question_id},\n' for name, question_id in formset.questions.items())
        parts.append(f'\n// The questions of {formset.path.name}.\nenum class {formset.enum_name()} : uint16_t {{\n{names}}};\n')
    rows = ''.join(f'    {{{guid_literal(data[:16])}, FormSetPackageList{index}}},\n' for index, data in enumerate(lists))
    parts.append(f'\ninline constexpr BoardFormSet BoardFormSets[] = {{\n{rows}}};\n')
    rows = ''.join(
        f'    {{u"{each.name}", {guid_literal(each.guid)}, {cpp_bool(each.direct)}, '
        f'VarStoreDefaults{index}, {cpp_bool(each.namevalue)}, {cpp_bool(each.made)}}},\n'
        for index, each in enumerate(varstores))
    parts.append(f'\ninline constexpr BoardVarStore BoardVarStores[] = {{\n{rows}}};\n\n}} // namespace {namespace}\n')
    return ''.join(parts)


def main():
    parser = argparse.ArgumentParser(description=__doc__.partition('\n')[0])
    parser.add_argument('folder', type=Path)
    parser.add_argument('--packages', required=True, help='the package lists, one after the other')
    parser.add_argument('--header', required=True)
    parser.add_argument('--font', help='the font that draws the translations')
    parser.add_argument('--namespace', default='board', help="the C++ namespace of the header's names")
    arguments = parser.parse_args()
    characters = pack_strings.font_characters(arguments.font) if arguments.font else None
    lists, varstores, formsets = pack(arguments.folder, characters)
    write_if_changed(arguments.packages, b''.join(lists))
    write_if_changed(arguments.header, header(lists, varstores, formsets, arguments.folder.as_posix(),
                                              arguments.namespace))


if __name__ == '__main__':
    run(main)
