// DNS messages: the A query that the resolver sends, and the check of the reply. Both are pure, so that they can be
// fuzzed.
#pragma once

#include "common/bytes.h"
#include "uefi/network.h"

#include <optional>
#include <string_view>

constexpr size_t DnsQueryCapacity = 128;
constexpr size_t DnsLabelLimit = 31;
constexpr uint16_t DnsPort = 53;

struct DnsQuery {
    uint8_t bytes[DnsQueryCapacity];
    size_t length;

    ByteSpan Bytes() const { return {bytes, length}; }
};

// Fails for an empty name or label, a label of more than 31 characters, or a query of more than 128 bytes.
bool BuildDnsQuery(std::string_view hostName, uint16_t id, DnsQuery& query);

// The address of the first A record of a reply that answers the query, or nothing.
std::optional<EFI_IPv4_ADDRESS> DNS_Check_Answer(ByteSpan query, ByteSpan reply);
