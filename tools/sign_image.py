"""Signs the images that the board verifies before it starts them from memory, with a key made for this build.

    sign_image.py key KEY HEADER          makes the RSA key when it is missing, and the header with its public half
    sign_image.py sign KEY INPUT OUTPUT   the image, then the mark and the signature of all that precedes it

The key lies in the build folder and nowhere else: each build tree signs with its own.
"""
import argparse
from pathlib import Path

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import padding, rsa

from source_text import run, write_if_changed

MARK = b'VELKSIG1'
BITS = 2048
LIMBS = BITS // 32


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
    arguments = parser.parse_args()
    key = load_key(arguments.key)
    if arguments.command == 'key':
        write_header(key, arguments.header)
    else:
        sign(key, arguments.input, arguments.output)


run(main)
