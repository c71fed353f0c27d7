// The first bytes of an HTTP response.
#include "tests/fuzz/fuzz.h"
#include "update/net/http_message.h"

void FuzzOneInput(ByteSpan input)
{
    HttpResponseHeader header{};
    if (ScanHttpResponseHeader(input, header) == HttpHeaderScan::Complete && header.length > input.size())
        __builtin_trap();
}
