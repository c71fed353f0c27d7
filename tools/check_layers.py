"""Checks that includes point down the layers only, and that the board knows nothing of the driver's inside."""
import re
import sys
from pathlib import Path

LAYERS = ['uefi', 'protocols', 'common', 'engine', 'toolkit', 'frontend', 'update']
INCLUDE = re.compile(r'#include [<"]([^">]+)')
GRAPHICS_LIBRARY = re.compile(r'cairo|pixman|png\.h|ft2build|freetype')


def allowed_folders(path):
    if path.parts[0] == 'board':
        return LAYERS[:3] + ['board', 'runtime']
    if path.parts[1] == 'runtime':
        return LAYERS[:3] + ['runtime']
    return LAYERS[:LAYERS.index(path.parts[1]) + 1] if path.parts[1] in LAYERS else LAYERS + ['runtime']


def faults(path):
    for number, text in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
        if include := INCLUDE.match(text):
            folder = include[1].split('/')[0]
            if folder in LAYERS + ['board', 'runtime', 'tests'] and folder not in allowed_folders(path):
                yield f'{path}:{number}: may not include from {folder}/'
            if GRAPHICS_LIBRARY.match(include[1]) and 'graphics' not in path.parts:
                yield f'{path}:{number}: only toolkit/graphics uses the graphics libraries'


sources = (path for top in ('src', 'board') for path in Path(top).rglob('*') if path.suffix in ('.h', '.cpp'))
sys.exit('\n'.join(fault for path in sources for fault in faults(path)) or None)
