"""Packs a firmware volume as a release: the capsule that the update utility flashes from a stick, the zip archive
that an update server offers, and the index entry that names it.

    pack_capsule.py VOLUME --facts FACTS --output PATH [--index INDEX]

PATH.CAP is the capsule header followed by the volume, PATH.zip holds the capsule alone, and INDEX (by default
index.txt beside them) lists the release by the version and date of its facts ("model|10|01|03/15/2027|...").
"""
import argparse
import struct
import uuid
import zipfile
from pathlib import Path

from source_text import run, write_if_changed

CAPSULE_GUID = uuid.UUID('4A3CA68B-7723-48FB-803D-578CC1FEC44D')
HEADER_SIZE = 32
CAPSULE_FLAGS = 0


def capsule(volume):
    header = struct.pack('<16sIIIH', CAPSULE_GUID.bytes_le, HEADER_SIZE, CAPSULE_FLAGS, HEADER_SIZE + len(volume),
                         HEADER_SIZE)
    return header.ljust(HEADER_SIZE, b'\0') + volume


def archive(path, name, data):
    entry = zipfile.ZipInfo(name, date_time=(2026, 1, 1, 0, 0, 0))
    entry.compress_type = zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(path, 'w') as bundle:
        bundle.writestr(entry, data)


def index_entry(facts, zip_name):
    model, part1, part2, date, _ = facts.split('|')
    month, day, year = date.split('/')
    return (f'<version> {part1}{part2}\n<release-date> {day}/{month}/{year}\n'
            f'<path> /{model.replace(" ", "-")}/{zip_name}\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('volume', type=Path)
    parser.add_argument('--facts', type=Path, required=True)
    parser.add_argument('--output', type=Path, required=True)
    parser.add_argument('--index', type=Path)
    arguments = parser.parse_args()
    output = arguments.output
    output.parent.mkdir(parents=True, exist_ok=True)
    data = capsule(arguments.volume.read_bytes())
    write_if_changed(output.with_suffix('.CAP'), data)
    archive(output.with_suffix('.zip'), output.with_suffix('.CAP').name, data)
    facts = arguments.facts.read_text().strip()
    write_if_changed(arguments.index or output.parent / 'index.txt', index_entry(facts, output.with_suffix('.zip').name))


run(main)
