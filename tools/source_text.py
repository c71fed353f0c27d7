"""What the packers share: reading their text files, and refusing bad input with file, line and reason."""
import re
import sys
import uuid
from dataclasses import dataclass
from pathlib import Path

TOKEN = re.compile(r'"(?:\\.|[^"\\])*"|#.*|[^\s"]+|"')
ESCAPES = {'n': '\n', 'r': '\r', 't': '\t', 'e': '\x1b', '"': '"', '\\': '\\'}


class InputError(Exception):
    pass


@dataclass
class Line:
    """A line that holds more than a comment. Quoted words keep their quotes."""
    path: Path
    number: int
    indent: int
    words: list

    def fail(self, reason):
        raise InputError(f'{self.path}:{self.number}: {reason}')

    def integer(self, word, maximum, minimum=0):
        try:
            value = int(word, 0)
        except ValueError:
            self.fail(f'{word} is not a number')
        if not minimum <= value <= maximum:
            self.fail(f'{word} is not within {minimum} to {maximum}')
        return value

    def guid(self, word):
        try:
            return guid_bytes(word)
        except ValueError:
            self.fail(f'{word} is not a GUID')

    def text(self, word):
        def unescape(match):
            code = match[1]
            if len(code) > 1:
                return chr(int(code[1:], 16))
            return ESCAPES.get(code) or self.fail(f'unknown escape \\{code}')

        if not word.startswith('"'):
            self.fail(f'{word} is not a quoted text')
        text = re.sub(r'\\(u[0-9A-Fa-f]{4}|.)', unescape, word[1:-1])
        if any(not 0 < ord(character) <= 0xFFFF for character in text):
            self.fail('the text has a character that a UCS-2 string cannot hold')
        return text


def guid_bytes(text):
    return uuid.UUID(text).bytes_le


def wide(text):
    return (text + '\0').encode('utf-16-le')


def pad(data, alignment, filler=b'\0'):
    return data + filler * (-len(data) % alignment)


def read_lines(path):
    for number, text in enumerate(Path(path).read_text(encoding='utf-8').splitlines(), 1):
        words = [word for word in TOKEN.findall(text) if not word.startswith('#')]
        line = Line(Path(path), number, len(text) - len(text.lstrip()), words)
        if '"' in words:
            line.fail('a quote is not closed')
        if words:
            yield line


def write_if_changed(path, data):
    """Leaves an unchanged file's time alone, so that nothing is rebuilt for it."""
    path = Path(path)
    data = data.encode() if isinstance(data, str) else data
    if not path.exists() or path.read_bytes() != data:
        path.write_bytes(data)


def run(main):
    try:
        main()
    except (InputError, OSError) as error:
        sys.exit(str(error))
