"""Packs a firmware volume (FFS2) from manifests, read in turn as one list.

Each line is one file: name GUID, type (driver, application or freeform), label, and then its sections:
    pe32:PATH   raw:PATH   freeform:GUID:PATH   depex:GUID,GUID...   (the protocols that a driver waits for)
    zeros:COUNT (a raw section of so many zero bytes, room that a later step fills)
"""
import argparse
import struct
from pathlib import Path

from source_text import guid_bytes, pad, read_lines, run, wide, write_if_changed

FFS2_GUID = guid_bytes('8C8CE578-8A3D-4F1C-9935-896185C32DD3')
FILE_TYPES = {'freeform': 0x02, 'driver': 0x07, 'application': 0x09}
PE32, DEPEX, USER_INTERFACE, FREEFORM, RAW = 0x10, 0x13, 0x15, 0x18, 0x19
DEPEX_PUSH, DEPEX_AND, DEPEX_END = b'\x02', b'\x03', b'\x08'
BLOCK_SIZE = 4096
HEADER_SIZE = 72
FILE_HEADER_SIZE = 24
LARGEST_FILE = 0xFFFFFF - FILE_HEADER_SIZE
# Readable, memory-mapped, erased to ones, aligned to 8 bytes.
VOLUME_ATTRIBUTES = 0x00030C06
# Header and data are valid; the bits are inverted, as the erased state is ones.
FILE_STATE = 0xF8
NO_DATA_CHECKSUM = 0xAA


def section(kind, data):
    return (len(data) + 4).to_bytes(3, 'little') + bytes([kind]) + data


def join_sections(sections):
    return b''.join(pad(each, 4) for each in sections[:-1]) + sections[-1]


def firmware_file(name, file_type, body):
    rest = bytes([file_type, 0]) + (len(body) + FILE_HEADER_SIZE).to_bytes(3, 'little')
    return name + bytes([-sum(name + rest) & 0xFF, NO_DATA_CHECKSUM]) + rest + bytes([FILE_STATE]) + body


def volume(files):
    body = b''.join(pad(each, 8, b'\xff') for each in files)
    blocks = -(-(HEADER_SIZE + len(body)) // BLOCK_SIZE)
    # Free space at the end that cannot hold a file header reads as a broken file, so the volume grows a block.
    if 0 < blocks * BLOCK_SIZE - HEADER_SIZE - len(body) < FILE_HEADER_SIZE:
        blocks += 1

    def header(checksum):
        return struct.pack('<16x16sQ4sIHHHxBII8x', FFS2_GUID, blocks * BLOCK_SIZE, b'_FVH', VOLUME_ATTRIBUTES,
                           HEADER_SIZE, checksum, 0, 2, blocks, BLOCK_SIZE)

    checksum = -sum(struct.unpack('<36H', header(0))) & 0xFFFF
    return (header(checksum) + body).ljust(blocks * BLOCK_SIZE, b'\xff')


def read_section(line, word, build):
    def content(name):
        path = build / name.removeprefix('build/') if name.startswith('build/') else Path(name)
        if not path.is_file() or path.stat().st_size > LARGEST_FILE:
            line.fail(f'{path} is missing or too large')
        return path.read_bytes()

    match word.split(':'):
        case ['pe32', path]:
            return section(PE32, content(path))
        case ['raw', path]:
            return section(RAW, content(path))
        case ['zeros', count] if count.isdigit():
            return section(RAW, bytes(int(count)))
        case ['freeform', tag, path]:
            return section(FREEFORM, line.guid(tag) + content(path))
        case ['depex', protocols]:
            pushes = [DEPEX_PUSH + line.guid(guid) for guid in protocols.split(',')]
            return section(DEPEX, b''.join(pushes) + DEPEX_AND * (len(pushes) - 1) + DEPEX_END)
    line.fail(f'{word} is not a section')


def read_files(manifests, build, with_images=True):
    files = {}
    for line in (line for manifest in manifests for line in read_lines(manifest)):
        if len(line.words) < 4 or line.words[1] not in FILE_TYPES:
            line.fail(f'expected a GUID, one of {", ".join(FILE_TYPES)}, a label and sections')
        guid, file_type, label, *words = line.words
        name = line.guid(guid)
        if name in files:
            line.fail(f'{guid} is used twice')
        sections = [read_section(line, word, build) for word in words if with_images or not word.startswith('pe32:')]
        body = join_sections(sections + [section(USER_INTERFACE, wide(label))])
        if len(body) > LARGEST_FILE:
            line.fail('the file is too large')
        files[name] = firmware_file(name, FILE_TYPES[file_type], body)
    return list(files.values())


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('manifests', nargs='+', help='read in turn, as one list')
    parser.add_argument('--build', type=Path, required=True)
    parser.add_argument('--output', required=True)
    parser.add_argument('--without-images', action='store_true')
    arguments = parser.parse_args()
    files = read_files(arguments.manifests, arguments.build, not arguments.without_images)
    write_if_changed(arguments.output, volume(files))


if __name__ == '__main__':
    run(main)
