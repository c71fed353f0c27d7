"""Cuts the built-in font down to what the driver shows: every character of its texts and of the board's forms in all
languages, Latin, Greek and Cyrillic, punctuation, arrows and a few signs."""
import argparse
from pathlib import Path

from fontTools import subset
from fontTools.ttLib import TTCollection, TTFont

from source_text import read_lines, run, write_if_changed

ALWAYS = [
    (0x0020, 0x007E),  # ASCII
    (0x00A0, 0x024F),  # Latin-1 and Latin Extended, with the degree sign and the multiplication sign
    (0x0370, 0x03FF),  # Greek
    (0x0400, 0x04FF),  # Cyrillic
    (0x2010, 0x2044),  # dashes, quotes, the ellipsis
    (0x20AC, 0x20AC),  # euro
    (0x2190, 0x21FF),  # arrows
    (0x2200, 0x2212),  # mathematical signs up to minus
    (0x2460, 0x2473),  # circled numbers
    (0x25A0, 0x25CF),  # squares, triangles and circles
    (0x3000, 0x303F),  # CJK punctuation
    (0xFF01, 0xFF5E),  # full-width forms
]

# Quotation marks, which the font draws a full em wide as its Chinese texts set them, and which the Latin, Greek and
# Cyrillic texts need as narrow as the apostrophe.
NARROW_QUOTES = range(0x2018, 0x2020)


def texts_of(folders):
    characters = set()
    for path in sorted(path for folder in folders for path in Path(folder).glob('*.strings')):
        for line in read_lines(path):
            for word in line.words:
                if word.startswith('"'):
                    characters.update(ord(c) for c in line.text(word))
    return characters


def narrow_quotes(font):
    """Gives each full-width quotation mark the width of its own ink and the side bearings of the apostrophe, its ink
    moved to keep them."""
    cmap, glyphs, metrics = font.getBestCmap(), font['glyf'], font['hmtx']
    bearing = metrics[cmap[ord("'")]][1]
    em = font['head'].unitsPerEm
    for name in sorted({cmap[c] for c in NARROW_QUOTES if c in cmap}):
        glyph = glyphs[name]
        if metrics[name][0] != em or glyph.isComposite() or glyph.numberOfContours <= 0:
            continue
        glyph.coordinates.translate((bearing - glyph.xMin, 0))
        glyph.recalcBounds(glyphs)
        metrics[name] = (glyph.xMax - glyph.xMin + 2 * bearing, glyph.xMin)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('font', help='a TrueType font or collection; face 0 is used')
    parser.add_argument('strings', nargs='+', help='the folders of the .strings files')
    parser.add_argument('--output', required=True)
    arguments = parser.parse_args()

    wanted = texts_of(arguments.strings)
    for first, last in ALWAYS:
        wanted.update(range(first, last + 1))
    wanted = {c for c in wanted if c >= 0x20}

    font = TTCollection(arguments.font).fonts[0] if arguments.font.endswith('.ttc') else TTFont(arguments.font)
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.notdef_outline = True
    # The font editor's time stamp means nothing to the driver.
    options.drop_tables += ['FFTM']
    options.recalc_bounds = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=wanted)
    subsetter.subset(font)
    narrow_quotes(font)
    output = Path(arguments.output)
    temporary = output.with_suffix('.tmp')
    font.save(str(temporary))
    write_if_changed(output, temporary.read_bytes())
    temporary.unlink()


if __name__ == '__main__':
    run(main)
