"""Packs the program's texts into an HII package list of nine languages, and writes the header of their ids."""
import argparse
import re
from pathlib import Path

import hii
from source_text import guid_bytes, read_lines, run, write_if_changed

PACKAGE_LIST_GUID = guid_bytes('4C1D7E52-9B36-4A0F-8E21-6D5A3C90B7E4')
CONVERSION = re.compile(r'%-?[0-9*]*(?:\.[0-9*]+)?l*[sSadiuxXpcgr%]')


def read_english(path):
    """Returns the ids by name and the texts by id."""
    ids, texts = {}, {}
    for line in read_lines(path):
        if len(line.words) != 3 or not line.words[1].isidentifier():
            line.fail('expected an id, a name and a quoted text')
        string_id, name = line.integer(line.words[0], 0xFFFE, 1), line.words[1]
        if name in ids or string_id in texts:
            line.fail(f'{name if name in ids else string_id} is defined twice')
        ids[name] = string_id
        texts[string_id] = line.text(line.words[2])
    return ids, texts


def checked_translation(line, word, english):
    text = line.text(word)
    if CONVERSION.findall(text) != CONVERSION.findall(english):
        line.fail('the format conversions differ from those of the English text')
    return text


def read_translation(path, ids, english):
    texts = {}
    for line in read_lines(path):
        if len(line.words) != 2:
            line.fail('expected a name and a quoted text')
        string_id = ids.get(line.words[0]) or line.fail(f'{line.words[0]} has no English text')
        if string_id in texts:
            line.fail(f'{line.words[0]} is defined twice')
        texts[string_id] = checked_translation(line, line.words[1], english[string_id])
    return english | texts


def read_languages(folder):
    """Returns the ids by name, and for each language the texts by id."""
    ids, english = read_english(folder / 'en-US.strings')
    translations = {code: read_translation(folder / f'{code}.strings', ids, english) for code in hii.LANGUAGES[1:]}
    return ids, {'en-US': english} | translations


def header(ids):
    rows = ''.join(f'    {name} = {value},\n' for name, value in sorted(ids.items(), key=lambda item: item[1]))
    return ('// Generated from resources/strings.\n#pragma once\n\n#include <cstdint>\n\n'
            f'namespace Str {{\nenum Id : uint16_t {{\n{rows}}};\n}}\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('folder', type=Path)
    parser.add_argument('--package', required=True)
    parser.add_argument('--header', required=True)
    arguments = parser.parse_args()
    ids, languages = read_languages(arguments.folder)
    packages = [hii.string_package(code, texts) for code, texts in languages.items()]
    write_if_changed(arguments.package, hii.package_list(PACKAGE_LIST_GUID, packages))
    write_if_changed(arguments.header, header(ids))


if __name__ == '__main__':
    run(main)
