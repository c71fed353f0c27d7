"""Renders an SVG picture into the file format that the firmware reads: a 24-bit BMP or a baseline JPEG."""
import argparse
import io
import subprocess
from pathlib import Path

from source_text import InputError, run, write_if_changed

FORMATS = {'.bmp': 'BMP', '.jpg': 'JPEG'}


def render(svg, width):
    try:
        png = subprocess.run(['rsvg-convert', '--width', str(width), '--keep-aspect-ratio', str(svg)],
                             check=True, capture_output=True).stdout
    except FileNotFoundError:
        raise InputError('rsvg-convert is missing (librsvg2-bin)')
    except subprocess.CalledProcessError as error:
        raise InputError(f'{svg}: {error.stderr.decode(errors="replace").strip()}')
    from PIL import Image
    return Image.open(io.BytesIO(png)).convert('RGB')


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('svg', type=Path)
    parser.add_argument('output', type=Path)
    parser.add_argument('--width', type=int, required=True)
    arguments = parser.parse_args()
    kind = FORMATS.get(arguments.output.suffix)
    if not kind:
        raise InputError(f'{arguments.output}: the output is a .bmp or a .jpg')
    picture = render(arguments.svg, arguments.width)
    data = io.BytesIO()
    # Baseline and 4:2:0, as the engine's decoder takes them.
    options = {'quality': 92, 'subsampling': 2, 'progressive': False} if kind == 'JPEG' else {}
    picture.save(data, kind, **options)
    write_if_changed(arguments.output, data.getvalue())


if __name__ == '__main__':
    run(main)
