"""Packs the image package of the front end: each SVG picture of the list drawn as a PNG of its size.

The package: "VPIC", a 32-bit count, then per picture a 16-bit image id, two zero bytes, a 32-bit offset and a
32-bit size (little-endian, from the package's start), then the PNG files."""
import argparse
import struct
import subprocess
from pathlib import Path

from source_text import read_lines, run, write_if_changed


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('list', help='the picture list: image id, SVG file, width and height on each line')
    parser.add_argument('--output', required=True)
    arguments = parser.parse_args()

    folder = Path(arguments.list).parent
    pictures = []
    seen = set()
    for line in read_lines(arguments.list):
        if len(line.words) != 4:
            line.fail('expected an image id, an SVG file, a width and a height')
        image_id = line.integer(line.words[0], 0xFFFF, 1)
        if image_id in seen:
            line.fail(f'image {image_id} is listed twice')
        seen.add(image_id)
        width, height = (line.integer(word, 4096, 1) for word in line.words[2:])
        source = folder / line.words[1]
        if not source.is_file():
            line.fail(f'{source} does not exist')
        drawn = subprocess.run(['rsvg-convert', '-w', str(width), '-h', str(height), str(source)],
                               capture_output=True, check=False)
        if drawn.returncode != 0 or not drawn.stdout.startswith(b'\x89PNG'):
            line.fail(f'{source} cannot be drawn: {drawn.stderr.decode(errors="replace").strip()}')
        pictures.append((image_id, drawn.stdout))

    offset = 8 + 12 * len(pictures)
    table, data = b'', b''
    for image_id, png in pictures:
        table += struct.pack('<HHII', image_id, 0, offset + len(data), len(png))
        data += png
    write_if_changed(arguments.output, b'VPIC' + struct.pack('<I', len(pictures)) + table + data)


if __name__ == '__main__':
    run(main)
