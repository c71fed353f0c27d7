"""Signs the images that the board verifies before it starts them from memory, with a key made for this build.

    sign_image.py key KEY HEADER          makes the RSA key when it is missing, and the header with its public half
    sign_image.py sign KEY INPUT OUTPUT   the image, then the mark and the signature of all that precedes it
    sign_image.py volume KEY INPUT OUTPUT a packed firmware volume with its signature file filled in
    sign_image.py fixture KEY OTHER HEADER  a small volume signed by either key, for the host tests

A volume carries its signature in a file of its own (VOLUME_SIGNATURE_FILE, one raw section of 256 bytes). The
signature covers the whole volume, read with those 256 bytes as zeros, so that nothing can be added to or changed in
the volume, its free space included, without breaking it.

The key lies in the build folder and nowhere else: each build tree signs with its own.
"""
import argparse
from pathlib import Path

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa

from pack_volume import firmware_file, join_sections, section, volume, FILE_HEADER_SIZE, FILE_TYPES, RAW
from source_text import guid_bytes, run, write_if_changed

MARK = b'VELKSIG1'
BITS = 2048
LIMBS = BITS // 32
SIGNATURE_BYTES = BITS // 8
VOLUME_SIGNATURE_FILE = guid_bytes('3F6B9E21-7C4D-4A8E-B512-9D0E6C8A4F17')
FACTS_FILE = guid_bytes('5E2A7C41-8B0D-4F63-9A1E-3D7F6B2C9084')


def load_key(path):
    path = Path(path)
    if not path.exists():
        key = rsa.generate_private_key(public_exponent=65537, key_size=BITS)
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                           serialization.NoEncryption()))
        path.chmod(0o600)
    return serialization.load_pem_private_key(path.read_bytes(), password=None)


def limbs(value):
    words = [(value >> (32 * i)) & 0xFFFFFFFF for i in range(LIMBS)]
    return ', '.join(f'0x{word:08X}' for word in words)


def write_header(key, output):
    modulus = key.public_key().public_numbers().n
    montgomery = pow(2, 2 * BITS, modulus)
    inverse = (-pow(modulus, -1, 1 << 32)) % (1 << 32)
    write_if_changed(output, '// Made by tools/sign_image.py: the public half of the key that this build signs with.\n'
                             '#pragma once\n\n#include <cstdint>\n\n'
                             f'inline constexpr uint32_t ImageKeyModulus[{LIMBS}] = {{{limbs(modulus)}}};\n'
                             f'inline constexpr uint32_t ImageKeyMontgomery[{LIMBS}] = {{{limbs(montgomery)}}};\n'
                             f'inline constexpr uint32_t ImageKeyInverse = 0x{inverse:08X};\n')


def sign(key, source, output):
    data = Path(source).read_bytes() + MARK
    signature = key.sign(data, padding.PKCS1v15(), hashes.SHA256())
    write_if_changed(output, data + signature)


def signature_offset(data):
    """Where the data of the volume's signature file starts; the volume must hold exactly one such file."""
    length = int.from_bytes(data[32:40], 'little')
    offset = int.from_bytes(data[48:50], 'little')
    found = []
    while offset + FILE_HEADER_SIZE <= length and data[offset:offset + FILE_HEADER_SIZE] != b'\xff' * FILE_HEADER_SIZE:
        size = int.from_bytes(data[offset + 20:offset + 23], 'little')
        if size < FILE_HEADER_SIZE:
            raise SystemExit('the volume holds a broken file')
        if data[offset:offset + 16] == VOLUME_SIGNATURE_FILE:
            # The file's one section: its size and type, then the signature.
            first = offset + FILE_HEADER_SIZE
            section_size = int.from_bytes(data[first:first + 3], 'little')
            if section_size != SIGNATURE_BYTES + 4 or data[first + 3] != RAW:
                raise SystemExit('the signature file must hold one raw section of 256 bytes')
            found.append(first + 4)
        offset += -(-size // 8) * 8
    if len(found) != 1:
        raise SystemExit('the volume must hold one signature file')
    return found[0]


def sign_volume(key, data):
    at = signature_offset(data)
    message = data[:at] + bytes(SIGNATURE_BYTES) + data[at + SIGNATURE_BYTES:]
    signature = key.sign(message, padding.PKCS1v15(), hashes.SHA256())
    return data[:at] + signature + data[at + SIGNATURE_BYTES:]


def signature_file():
    return firmware_file(VOLUME_SIGNATURE_FILE, FILE_TYPES['freeform'], section(RAW, bytes(SIGNATURE_BYTES)))


def write_fixture(key, other, output):
    facts = b'VK-X570 Pro|10|01|03/15/2027|1.15.1030.2027'
    payload = guid_bytes('0B7C3E59-2D14-4F8A-9E61-5A3D8C2F7B40')
    unsigned = volume([firmware_file(FACTS_FILE, FILE_TYPES['freeform'], join_sections([section(RAW, facts)])),
                       firmware_file(payload, FILE_TYPES['freeform'], section(RAW, bytes(range(64)))),
                       signature_file()])

    def array(name, data):
        rows = (', '.join(f'0x{byte:02X}' for byte in data[i:i + 16]) for i in range(0, len(data), 16))
        return f'inline constexpr uint8_t {name}[{len(data)}] = {{\n    ' + ',\n    '.join(rows) + '};\n'

    write_if_changed(output, '// Made by tools/sign_image.py: a volume with the facts of a newer release and a file of\n'
                             '// 64 bytes, signed by the key of this build and by another key.\n'
                             '#pragma once\n\n#include <cstdint>\n\n'
                             + array('VolumeSignedByBuildKey', sign_volume(key, unsigned))
                             + array('VolumeSignedByOtherKey', sign_volume(other, unsigned)))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest='command', required=True)
    making = commands.add_parser('key')
    making.add_argument('key')
    making.add_argument('header')
    signing = commands.add_parser('sign')
    signing.add_argument('key')
    signing.add_argument('input')
    signing.add_argument('output')
    for name in ('volume', 'fixture'):
        command = commands.add_parser(name)
        command.add_argument('key')
        command.add_argument('input', help='the packed volume, or the other key for a fixture')
        command.add_argument('output')
    arguments = parser.parse_args()
    key = load_key(arguments.key)
    if arguments.command == 'key':
        write_header(key, arguments.header)
    elif arguments.command == 'sign':
        sign(key, arguments.input, arguments.output)
    elif arguments.command == 'volume':
        write_if_changed(arguments.output, sign_volume(key, Path(arguments.input).read_bytes()))
    else:
        write_fixture(key, load_key(arguments.input), arguments.output)


run(main)
