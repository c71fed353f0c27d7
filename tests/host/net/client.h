// The network client as the update utility reaches it, and zip files to serve.
#pragma once

#include "tests/firmware/network.h"
#include "update/net/net_client.h"
#include "update/net/network_client.h"

#include <string>
#include <vector>

namespace net_test {

// The one network interface of a test, made at the first call.
sim::NetworkInterface& TheInterface();

// Installs the five interfaces once for the test.
NetworkClientInterfaces& Client();

// A zip file with one entry, compressed with DEFLATE; the CRC-32 may be spoilt.
std::vector<uint8_t> MakeZip(const std::string& name, const std::vector<uint8_t>& data, bool spoilCrc = false);

std::vector<uint8_t> PseudoRandomBytes(size_t size, uint32_t seed = 1);

} // namespace net_test
