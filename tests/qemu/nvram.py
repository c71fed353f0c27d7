"""Reads and seeds the variable store in the firmware's flash file."""
import struct
import uuid

GLOBAL = '8BE4DF61-93CA-11D2-AA0D-00E098032B8C'
SETUP = 'EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9'

# Start mark, state, attributes, the authentication fields, name size, data size, vendor GUID.
HEADER = struct.Struct('<HBxI28xII16s')
START_MARK = 0x55AA
ADDED, BEING_REPLACED, DELETED = 0x3F, 0x3E, 0x3C
VOLUME_HEADER_SIZE_OFFSET = 48
STORE_HEADER_SIZE = 28


def walk(flash):
    """Returns the live records as (offset, (name, vendor), data), and the offset of the free space."""
    offset = struct.unpack_from('<H', flash, VOLUME_HEADER_SIZE_OFFSET)[0] + STORE_HEADER_SIZE
    records = []
    while True:
        mark, state, _, name_size, data_size, vendor = HEADER.unpack_from(flash, offset)
        if mark != START_MARK or data_size > len(flash):
            return records, offset
        data = offset + HEADER.size + name_size
        if state in (ADDED, BEING_REPLACED):
            name = flash[offset + HEADER.size:data - 2].decode('utf-16-le')
            records.append((offset, (name, str(uuid.UUID(bytes_le=vendor)).upper()), bytes(flash[data:data + data_size])))
        offset = (data + data_size + 3) & ~3


def read_variables(path):
    """The data of every stored variable, by (name, vendor GUID)."""
    return {key: data for _, key, data in walk(path.read_bytes())[0]}


def write_variable(path, name, vendor, data, attributes=7):
    """For a machine that is off. Empty data deletes the variable."""
    flash = bytearray(path.read_bytes())
    records, free = walk(flash)
    for offset, key, _ in records:
        if key == (name, vendor.upper()):
            flash[offset + 2] = DELETED
    if data:
        text = (name + '\0').encode('utf-16-le')
        record = HEADER.pack(START_MARK, ADDED, attributes, len(text), len(data), uuid.UUID(vendor).bytes_le) + text + data
        flash[free:free + len(record)] = record
    path.write_bytes(flash)
