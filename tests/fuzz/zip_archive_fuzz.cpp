// A downloaded release archive.
#include "tests/fuzz/fuzz.h"
#include "update/net/zip_archive.h"

void FuzzOneInput(ByteSpan input)
{
    ZipEntry entry;
    UnpackFirstZipEntry(input, entry);
}
