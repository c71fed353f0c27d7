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
