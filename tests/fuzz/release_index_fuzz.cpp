// The server's release index.
#include "tests/fuzz/fuzz.h"
#include "update/net/release_index.h"

// The text reaches the parser with its length and no terminator; a zero count passes the check.
void FuzzOneInput(ByteSpan input)
{
    uint8_t count = 0;
    FreeIndexEntries(AnalyzeIdx({reinterpret_cast<const char*>(input.data()), input.size()}, count));
    if (count > IndexEntryCapacity)
        __builtin_trap();
}
