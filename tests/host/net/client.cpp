/*
 * Gives the network tests one simulated interface and one installed client to share, and builds
 * the archives and filler bytes they serve. Both live for the whole process, so a setting changed
 * on the interface is still there for the next caller. An archive is raw DEFLATE data behind a
 * hand-written local header, with no central directory after it.
 */
#include "tests/host/net/client.h"

#include "tests/host/support/test.h"

#include <zlib.h>

namespace net_test {

sim::NetworkInterface& TheInterface()
{
    static sim::NetworkInterface& nic = sim::AddNetworkInterface();
    return nic;
}

NetworkClientInterfaces& Client()
{
    static bool installed = false;
    if (!installed) {
        EFI_HANDLE handle = nullptr;
        REQUIRE(InstallNetworkClient(handle) == EFI_SUCCESS);
        installed = true;
    }
    return NetworkClient;
}

std::vector<uint8_t> MakeZip(const std::string& name, const std::vector<uint8_t>& data, bool spoilCrc)
{
    std::vector<uint8_t> compressed(compressBound(data.size()) + 64);
    z_stream stream{};
    // Negative window bits leave out zlib's own header and trailer, which a zip entry does not
    // have.
    REQUIRE(deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = compressed.data();
    stream.avail_out = static_cast<uInt>(compressed.size());
    REQUIRE(deflate(&stream, Z_FINISH) == Z_STREAM_END);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);

    // Flips one bit of the checksum and leaves the data intact, so nothing but the CRC comparison
    // can fail.
    uint32_t crc = static_cast<uint32_t>(crc32_z(0, data.data(), data.size())) ^ (spoilCrc ? 1u : 0u);
    std::vector<uint8_t> zip;
    const auto little = [&](uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            zip.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    // The CRC lands at offset 14, the compressed size at 18, the full size at 22 and the name at
    // 30.
    little(0x04034B50, 4);
    little(20, 2);
    little(0, 2);
    little(8, 2);
    little(0, 4);
    little(crc, 4);
    little(compressed.size(), 4);
    little(data.size(), 4);
    little(name.size(), 2);
    // Three bytes of extra field, which a reader must skip to find the data.
    little(3, 2);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), {0xCA, 0xFE, 0x00});
    zip.insert(zip.end(), compressed.begin(), compressed.end());
    return zip;
}

std::vector<uint8_t> PseudoRandomBytes(size_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed;
    for (auto& byte : bytes) {
        state = state * 1103515245 + 12345;
        // Runs of repeats, so that the data compresses as an image does.
        byte = static_cast<uint8_t>((state >> 16) & 0x0F);
    }
    return bytes;
}

} // namespace net_test
