// The release archive: a zip file whose first entry, compressed with DEFLATE, is the firmware image.
#pragma once

#include "common/bytes.h"
#include "common/text.h"
#include "uefi/base.h"

struct ZipEntry {
    Bytes data;
    AsciiString name;
};

// Unpacks the first entry of the archive and checks its CRC-32. Its header, name, extra field and data must lie in
// the archive, its name must not be empty and it must inflate to exactly the declared length.
EFI_STATUS UnpackFirstZipEntry(ByteSpan archive, ZipEntry& entry);
