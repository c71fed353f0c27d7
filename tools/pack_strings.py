"""Packs the program's texts into an HII package list of nine languages, and writes the header of their ids.

A translation is refused when its format conversions differ from the English text's, since the caller passes the
same arguments in the same order to every language, and when it holds a character that the font lacks."""
import argparse
import re
from pathlib import Path

from fontTools.ttLib import TTCollection, TTFont

import hii
from source_text import guid_bytes, read_lines, run, write_if_changed

PACKAGE_LIST_GUID = guid_bytes('4C1D7E52-9B36-4A0F-8E21-6D5A3C90B7E4')
CONVERSION = re.compile(r'%-?[0-9*]*(?:\.[0-9*]+)?l*[sSadiuxXpcgr%]')
# Line breaks, tabs and the escape character are not drawn, so the font needs no glyph for them.
FIRST_DRAWN = 0x20


def font_characters(path):
    """The characters that the font has a glyph for; of a collection, face 0 is the one the driver carries."""
    path = str(path)
    font = TTCollection(path).fonts[0] if path.endswith('.ttc') else TTFont(path)
    return set(font.getBestCmap())


def check_text(line, name, text, english, characters):
    """Refuses a text whose conversions differ from the English one's, or that the font cannot draw."""
    if CONVERSION.findall(text) != CONVERSION.findall(english):
        line.fail(f'{name} "{text}": the format conversions {CONVERSION.findall(text)} differ from those of the '
                  f'English text {CONVERSION.findall(english)}')
    missing = sorted({c for c in text if ord(c) >= FIRST_DRAWN and ord(c) not in characters}) if characters else []
    if missing:
        glyphs = ', '.join(f'U+{ord(c):04X} {c}' for c in missing)
        line.fail(f'{name} "{text}": the font has no glyph for {glyphs}')
    return text


def read_english(path, characters):
    """Returns the ids by name and the texts by id."""
    ids, texts = {}, {}
    for line in read_lines(path):
        if len(line.words) != 3 or not line.words[1].isidentifier():
            line.fail('expected an id, a name and a quoted text')
        string_id, name = line.integer(line.words[0], 0xFFFE, 1), line.words[1]
        if name in ids or string_id in texts:
            line.fail(f'{name if name in ids else string_id} is defined twice')
        ids[name] = string_id
        text = line.text(line.words[2])
        texts[string_id] = check_text(line, f'{string_id} {name}', text, text, characters)
    return ids, texts


def read_translation(path, ids, english, characters):
    texts = {}
    for line in read_lines(path):
        if len(line.words) != 2:
            line.fail('expected a name and a quoted text')
        name = line.words[0]
        string_id = ids.get(name) or line.fail(f'{name} has no English text')
        if string_id in texts:
            line.fail(f'{name} is defined twice')
        texts[string_id] = check_text(line, f'{string_id} {name}', line.text(line.words[1]), english[string_id],
                                      characters)
    return english | texts


def read_languages(folder, characters):
    """Returns the ids by name, and for each language the texts by id."""
    ids, english = read_english(folder / 'en-US.strings', characters)
    translations = {code: read_translation(folder / f'{code}.strings', ids, english, characters)
                    for code in hii.LANGUAGES[1:]}
    return ids, {'en-US': english} | translations


def header(ids):
    rows = ''.join(f'    {name} = {value},\n' for name, value in sorted(ids.items(), key=lambda item: item[1]))
    return ('// Generated from resources/strings.\n#pragma once\n\n#include <cstdint>\n\n'
            f'namespace Str {{\nenum Id : uint16_t {{\n{rows}}};\n}}\n')


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('folder', type=Path)
    parser.add_argument('--font', required=True, help='the font that draws every language')
    parser.add_argument('--package', required=True)
    parser.add_argument('--header', required=True)
    arguments = parser.parse_args()
    ids, languages = read_languages(arguments.folder, font_characters(arguments.font))
    packages = [hii.string_package(code, texts) for code, texts in languages.items()]
    write_if_changed(arguments.package, hii.package_list(PACKAGE_LIST_GUID, packages))
    write_if_changed(arguments.header, header(ids))


if __name__ == '__main__':
    run(main)
