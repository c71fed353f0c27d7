// DNS replies to one query, as a server or anyone on the path may send them.
#include "tests/fuzz/fuzz.h"
#include "update/net/dns_message.h"

void FuzzOneInput(ByteSpan input)
{
    static DnsQuery query = [] {
        DnsQuery built{};
        BuildDnsQuery("update.example.invalid", 0x1234, built);
        return built;
    }();
    DNS_Check_Answer(query.Bytes(), input);
}
