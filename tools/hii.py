"""HII packages and package lists."""
import struct

from source_text import wide

LANGUAGES = ['en-US', 'fr-FR', 'zh-cht', 'chs', 'ja-JP', 'de-DE', 'es-ES', 'ru-RU', 'ko-KR']
LANGUAGE_NAME_ID = 1

FORMS, STRINGS, SIMPLE_FONTS, END = 0x02, 0x04, 0x07, 0xDF
BLOCK_END, BLOCK_UCS2, BLOCK_SKIP2 = 0x00, 0x14, 0x21


def package(kind, body):
    return struct.pack('<I', len(body) + 4 | kind << 24) + body


def package_list(guid, packages):
    body = b''.join(packages) + package(END, b'')
    return guid + struct.pack('<I', len(body) + 20) + body


def string_package(language, texts):
    """`texts` maps string ids to texts."""
    blocks = []
    next_id = 1
    for string_id, text in sorted(texts.items()):
        if string_id > next_id:
            blocks.append(struct.pack('<BH', BLOCK_SKIP2, string_id - next_id))
        blocks.append(bytes([BLOCK_UCS2]) + wide(text))
        next_id = string_id + 1
    header_size = 46 + len(language) + 1
    header = struct.pack('<II32xH', header_size, header_size, LANGUAGE_NAME_ID) + language.encode() + b'\0'
    return package(STRINGS, header + b''.join(blocks) + bytes([BLOCK_END]))


def read_strings(package_bytes):
    """The texts of a string package that string_package wrote, by string id."""
    (blocks,) = struct.unpack_from('<I', package_bytes, 8)
    position, string_id, texts = blocks, 1, {}
    while position < len(package_bytes):
        block = package_bytes[position]
        if block == BLOCK_END:
            break
        if block == BLOCK_SKIP2:
            string_id += struct.unpack_from('<H', package_bytes, position + 1)[0]
            position += 3
        elif block == BLOCK_UCS2:
            end = position + 1
            while package_bytes[end:end + 2] != b'\0\0':
                end += 2
            texts[string_id] = package_bytes[position + 1:end].decode('utf-16-le')
            string_id += 1
            position = end + 2
        else:
            raise ValueError(f'string block {block:#x} is not one that the packers write')
    return texts


def split_package_lists(data):
    """The package lists that lie one after the other: each as its GUID and its packages (type, bytes)."""
    lists, position = [], 0
    while position < len(data):
        if position + 20 > len(data):
            raise ValueError(f'a package list header is cut short at byte {position}')
        guid = data[position:position + 16]
        (length,) = struct.unpack_from('<I', data, position + 16)
        if length < 24 or position + length > len(data):
            raise ValueError(f'the package list at byte {position} has a broken length')
        packages, inner = [], position + 20
        while inner < position + length:
            (header,) = struct.unpack_from('<I', data, inner)
            size, kind = header & 0xFFFFFF, header >> 24
            if size < 4 or inner + size > position + length:
                raise ValueError(f'the package at byte {inner} has a broken length')
            if kind == END:
                break
            packages.append((kind, data[inner:inner + size]))
            inner += size
        lists.append((guid, packages))
        position += length
    return lists


def ifr_ops(package):
    """The ops of a forms package, from behind its header: offset in the package, opcode, scope flag and bytes."""
    position = 4
    while position < len(package):
        if position + 2 > len(package):
            raise ValueError(f'an op is cut short at byte {position}')
        opcode, length = package[position], package[position + 1] & 0x7F
        if length < 2 or position + length > len(package):
            raise ValueError(f'the op at byte {position} has a broken length')
        yield position, opcode, bool(package[position + 1] & 0x80), package[position:position + length]
        position += length
