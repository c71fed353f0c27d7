// The text and address fields of the update utility's Internet page are bound to buffers that the utility owns and
// hands over here each time it opens the page; the binding reads and stores them by the fields' item classes.
#pragma once

#include "frontend/page_tree.h"

struct NETWORK_PAGE_FIELDS {
    char16_t* texts[2];    // account, password
    uint16_t textCapacity; // characters of each, terminator included
    uint16_t* octets;      // sixteen: address, mask, gateway, DNS server
};

constexpr size_t NetworkOctetCount = 16;

extern NETWORK_PAGE_FIELDS NetworkPageFields;

constexpr bool IsNetworkText(ItemClass classCode)
{
    return classCode == ItemClass::NetworkText1 || classCode == ItemClass::NetworkText2;
}

constexpr bool IsNetworkOctet(ItemClass classCode)
{
    return classCode >= ItemClass::FirstOctet && classCode <= ItemClass::LastOctet;
}

// The first octet of the address, the gateway and the DNS server leaves out the multicast and reserved classes.
uint16_t NetworkOctetLimit(ItemClass classCode);

// The field's text, or its octet as a 2-byte value, as a new buffer; null when the page has no buffers.
char16_t* NetworkFieldValue(ItemClass classCode, uint32_t* length);
// The layout record of the field: the text's length limits, or the octet's range.
void* NewNetworkFieldLayout(ItemClass classCode);
// Takes an accepted value: the edit buffer's text, or a pointer to the 64-bit number; an octet above its limit is
// stored as the limit.
void StoreNetworkField(ItemClass classCode, const void* data);
