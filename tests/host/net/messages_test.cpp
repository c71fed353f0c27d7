// The pure parts of the client: DNS and HTTP texts, the release index, the archive and the names it may write.
#include "tests/host/net/client.h"
#include "tests/host/net/servers.h"
#include "tests/host/support/test.h"
#include "update/net/dns_message.h"
#include "update/net/download.h"
#include "update/net/http_message.h"
#include "update/net/pppoe_frame.h"
#include "update/net/release_index.h"
#include "update/net/zip_archive.h"

#include <string>

using namespace net_test;

namespace {

// A view without a copy, so the vector must outlive it. A temporary lasts just to the end of the
// full expression, which is enough when the span is used within a single call.
ByteSpan Span(const std::vector<uint8_t>& bytes)
{
    return {bytes.data(), bytes.size()};
}

// Fixes the identifier at 0x1234, so the reply tests can rely on bytes 0x12 and 0x34 at the front.
std::vector<uint8_t> Query(const char* name)
{
    DnsQuery query{};
    REQUIRE(BuildDnsQuery(name, 0x1234, query));
    return {query.bytes, query.bytes + query.length};
}

} // namespace

TEST_CASE("a DNS query holds one label for each part of the name, and names beyond the limits are refused")
{
    const auto query = Query("a.b");
    // Twelve header bytes: identifier, flags asking for recursion, one question and three empty
    // counts. Then come the labels 1 'a' 1 'b', the closing 0, and type 1 with class 1, which
    // makes 21 bytes.
    CHECK(query == std::vector<uint8_t>{0x12, 0x34, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 'a', 1, 'b', 0, 0, 1, 0, 1});
    DnsQuery unused{};
    // An empty name, an empty label in the middle or at the end, and a label of 32 characters are
    // all refused. The check below takes labels of 31, so the limit is tighter than the 63 that
    // DNS itself allows.
    for (const std::string& name : {std::string{}, std::string{"a..b"}, std::string{"a."}, std::string(32, 'x'),
                                    std::string(60, 'x') + "." + std::string(60, 'y')})
        CHECK(!BuildDnsQuery(name, 1, unused));
    CHECK(BuildDnsQuery(std::string(31, 'x') + "." + std::string(31, 'y'), 1, unused));
}

TEST_CASE("a DNS answer gives the address of its first A record, and a reply that does not fit gives none")
{
    const auto query = Query("update.example.invalid");
    const EFI_IPv4_ADDRESS address{{192, 0, 2, 7}};
    CHECK(DNS_Check_Answer(Span(query), Span(DnsReply(query, address))) == address);

    // A CNAME first, its name spelt out in labels, then the A record behind a pointer.
    auto aliased = query;
    // The low byte of the answer count: two records follow the question.
    aliased[7] = 2;
    // 0xC0 0x0C points to offset 12, the question's name right behind the header. Here it ends a
    // name that began with the label "www", so the parser must step over labels and pointer
    // together to find type 5, the CNAME, and then its length.
    const uint8_t cname[] = {3, 'w', 'w', 'w', 0xC0, 0x0C, 0, 5, 0, 1, 0, 0, 0, 60, 0, 2, 0xC0, 0x0C};
    aliased.insert(aliased.end(), std::begin(cname), std::end(cname));
    const uint8_t a[] = {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 192, 0, 2, 7};
    aliased.insert(aliased.end(), std::begin(a), std::end(a));
    // Turns the copied query into a response with recursion available; the query had 0x01 0x00
    // here.
    aliased[2] = 0x81;
    aliased[3] = 0x80;
    CHECK(DNS_Check_Answer(Span(query), Span(aliased)) == address);

    struct Spoilt {
        const char* what;
        size_t offset;
        uint8_t value;
    };
    const auto good = DnsReply(query, address);
    // Each row changes one byte of a good reply. Offsets from the end count back through the
    // 16-byte A record: the low byte of the type is 13 from the end, that of the class 11, that of
    // the length 5. Offset 13 is the first letter of the name, so a reply that differs just in
    // case is refused. The last row turns question type 0x0001 into 0x0101, which a check of the
    // low byte alone would let through.
    for (const Spoilt& spoilt :
         {Spoilt{"other id", 1, 0x35}, Spoilt{"no response bit", 2, 0x01}, Spoilt{"no recursion", 3, 0x00},
          Spoilt{"name error", 3, 0x83}, Spoilt{"two questions", 5, 2}, Spoilt{"other name", 13, 'U'},
          Spoilt{"type of answer", good.size() - 13, 2}, Spoilt{"class of answer", good.size() - 11, 3},
          Spoilt{"address of five bytes", good.size() - 5, 5},
          Spoilt{"type of question 0x0101", query.size() - 4, 1}}) {
        CAPTURE(spoilt.what);
        auto reply = good;
        reply[spoilt.offset] = spoilt.value;
        CHECK(!DNS_Check_Answer(Span(query), Span(reply)));
    }
    // Cuts the reply at every length from 0 up, so each field is once the one that is missing or
    // incomplete.
    for (size_t length = 0; length < good.size(); ++length)
        CHECK(!DNS_Check_Answer(Span(query), Span(good).first(length)));
}

TEST_CASE("the GET request names the host, asks for no coding and refuses what could change the request")
{
    char buffer[HttpRequestCapacity];
    const auto length = BuildHttpGet(buffer, "update.example.invalid", "/a b.zip");
    REQUIRE(length);
    CHECK(std::string_view{buffer, *length} ==
          "GET /a%20b.zip HTTP/1.1\r\nAccept: */*\r\nAccept-Encoding: identity\r\nHost: update.example.invalid\r\n"
          "Connection: Keep-Alive\r\n\r\n");
    // The text is closed with a zero that the returned length does not count.
    CHECK(buffer[*length] == 0);
    // A line break in host or path would add header lines of its own, and a space would split the
    // host, so these are refused rather than escaped. An empty host or path is refused as well.
    for (const auto& [host, path] : {std::pair{"h", "/x\r\nHost: other"}, std::pair{"h\r\nX: 1", "/x"},
                                     std::pair{"h", ""}, std::pair{"", "/x"}, std::pair{"a b", "/x"}})
        CHECK(!BuildHttpGet(buffer, host, path));
    // Each space becomes three characters, %20, so this is the path that grows the most. The limit
    // counts characters before escaping, and the buffer must still hold the whole request.
    const std::string longest = "/" + std::string(HttpPathLimit - 1, ' ');
    CHECK(BuildHttpGet(buffer, "h", longest));
    CHECK(!BuildHttpGet(buffer, "h", longest + "x"));
}

TEST_CASE("a response header is gathered to its blank line, and its length is read in any case")
{
    struct Case {
        const char* text;
        HttpHeaderScan scan;
        uint32_t status;
        std::optional<uint64_t> length;
    };
    // A header name must match in full, so X-Content-Length gives no length, while letter case and
    // a space after the number do not matter. Two lengths that differ are malformed. A first line
    // that is not HTTP still scans as complete, with status 0, so a caller has to look at the
    // status as well.
    for (const Case& each : {
             Case{"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nbody", HttpHeaderScan::Complete, 200, 12},
             Case{"HTTP/1.0 200 OK\r\nX: 1\r\ncontent-LENGTH:7 \r\n\r\n", HttpHeaderScan::Complete, 200, 7},
             Case{"HTTP/1.1 404 Not Found\r\n\r\n", HttpHeaderScan::Complete, 404, std::nullopt},
             Case{"HTTP/1.1 200 OK\r\nX-Content-Length: 5\r\n\r\n", HttpHeaderScan::Complete, 200, std::nullopt},
             Case{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", HttpHeaderScan::Incomplete, 0, std::nullopt},
             Case{"HTTP/1.1 200 OK\r\nContent-Length: 5x\r\n\r\n", HttpHeaderScan::Malformed, 0, std::nullopt},
             Case{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", HttpHeaderScan::Malformed, 0,
                  std::nullopt},
             Case{"SSH-2.0\r\n\r\n", HttpHeaderScan::Complete, 0, std::nullopt},
         }) {
        CAPTURE(each.text);
        HttpResponseHeader header{};
        const auto text = TextBytes(each.text);
        REQUIRE(ScanHttpResponseHeader(Span(text), header) == each.scan);
        if (each.scan == HttpHeaderScan::Complete) {
            CHECK(header.statusCode == each.status);
            CHECK(header.contentLength == each.length);
            // The header's length includes its blank line. In the first case 39 bytes belong to
            // the header and "body" is what remains.
            CHECK(std::string_view{each.text}.substr(header.length).find("\r\n\r\n") == std::string_view::npos);
        }
    }
    HttpResponseHeader header{};
    // A full buffer without a blank line is malformed, not incomplete; otherwise a reader would go
    // on waiting for an end it has no room for.
    CHECK(ScanHttpResponseHeader(Span(std::vector<uint8_t>(HttpHeaderLimit, 'x')), header) ==
          HttpHeaderScan::Malformed);
}

TEST_CASE("dotted addresses convert only when whole")
{
    // Stands in the output beforehand, to show that text which does not convert leaves it
    // untouched.
    const EFI_IPv4_ADDRESS unchanged{{9, 9, 9, 9}};
    struct Case {
        const char16_t* text;
        EFI_IPv4_ADDRESS expected;
    };
    for (const Case& each : {Case{u"10.0.0.1 ", {{10, 0, 0, 1}}}, Case{u"  192.168.001.20\r\n", {{192, 168, 1, 20}}},
                             Case{u"192.168.1.300", unchanged}, Case{u"10.0.0", unchanged},
                             Case{u"10.0.0.1x", unchanged}, Case{u"", unchanged}, Case{u"1..2.3", unchanged}}) {
        CAPTURE(ToUtf8(each.text));
        EFI_IPv4_ADDRESS address = unchanged;
        // The status is success even for text that is no address, so a caller can tell a failure
        // just by the unchanged output. Spaces and line ends around the address are accepted, and
        // 001 is read as 1.
        CHECK(Client().http.TextToIp(each.text, &address) == EFI_SUCCESS);
        CHECK(address == each.expected);
    }
}

TEST_CASE(
    "discovery tags must fill the payload or end with an empty End-Of-List, and a frame's tags stop at 1484 bytes")
{
    const std::vector<uint8_t> bios{'B', 'I', 'O', 'S'};
    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        bool taken;
    } cases[] = {
        {"no tags", {}, true},
        {"one Service-Name", {0x01, 0x01, 0, 4, 'B', 'I', 'O', 'S'}, true},
        {"End-Of-List, then anything", {0x01, 0x01, 0, 4, 'B', 'I', 'O', 'S', 0, 0, 0, 0, 0xFF, 0xFF}, true},
        {"End-Of-List with a value", {0x01, 0x01, 0, 4, 'B', 'I', 'O', 'S', 0, 0, 0, 1, 0}, false},
        {"a value past the payload", {0x01, 0x01, 0, 5, 'B', 'I', 'O', 'S'}, false},
        {"a tag cut in its header", {0x01, 0x01, 0, 4, 'B', 'I', 'O', 'S', 0x01, 0x03, 0}, false},
    };
    for (const Case& each : cases) {
        CAPTURE(each.what);
        // A tag is a two-byte type, a two-byte length and its value, high byte first. A length of
        // 5 with four bytes left is refused, as is a tag with three of its four header bytes.
        // After an empty End-Of-List the walk stops, so the trailing 0xFF bytes do no harm.
        const auto tags = ParseDiscoveryTags(Span(each.payload), Span(bios));
        REQUIRE(tags.has_value() == each.taken);
        if (tags && !each.payload.empty())
            CHECK(tags->serviceNameMatched);
    }

    Bytes frame = BuildDiscoveryFrame({BroadcastMac, {}, EtherTypeDiscovery, PppoeCode::Padi, 0}, {});
    REQUIRE(frame.size() == PppoeFrameHeaderSize);
    // The tag's own header takes four bytes, so a value of 1480 fills the payload to exactly 1484.
    const std::vector<uint8_t> filler(DiscoveryPayloadLimit - 4, 0x5A);
    CHECK(PPPOE_Add_Tag(frame, PppoeTag::HostUniq, Span(filler)));
    CHECK(frame.size() == PppoeFrameHeaderSize + DiscoveryPayloadLimit);
    // The payload length sits behind the 14-byte Ethernet header and four bytes of PPPoE header,
    // high byte first. Adding a tag must keep it up to date.
    CHECK((frame[18] << 8 | frame[19]) == DiscoveryPayloadLimit);
    // Even a tag without a value needs four bytes. The refusal must leave the frame at its old
    // size.
    CHECK(!PPPOE_Add_Tag(frame, PppoeTag::EndOfList, {}));
    CHECK(frame.size() == PppoeFrameHeaderSize + DiscoveryPayloadLimit);

    const auto parsed = PPPOE_Check_Header({frame.data(), frame.size()});
    REQUIRE(parsed);
    PppoeTagCursor cursor;
    REQUIRE(PPPOE_First_Tag(parsed->payload, cursor) == PppoeTagWalk::Tag);
    CHECK(cursor.type == PppoeTag::HostUniq);
    CHECK(cursor.value.size() == filler.size());
    CHECK(PPPOE_Next_Tag(cursor) == PppoeTagWalk::End);
}

TEST_CASE("the index keeps complete entries only, and entry 0 sums them up with the newest")
{
    uint8_t count = 0;
    IDX_DATA* entries = AnalyzeIdx("<version> 401\n<release-date>1/1/2019\n<path>\\pub\\a\\Y401.zip\r\n"
                                   "<version> 403\n<release-date>15/3/2018\n<path>/pub/x/Y123.zip\n"
                                   "<version> 402\n<release-date>1/1/2019\n<path>/Y402.zip\r\n"
                                   "<version> 999\n<release-date>1/1/2019\n",
                                   count);
    REQUIRE(entries);
    // The count leaves out entry 0, so the real entries are 1 to 3. The fourth block has no path
    // and is dropped.
    CHECK(count == 3);
    // The newest is the highest version, not the latest date: 403 is dated before the other two.
    // The entries are also in that order, so 403 comes first although the text lists it second.
    CHECK(entries[0].Version == 403);
    CHECK(ViewOf(entries[0].Name) == u"Y123.zip");
    CHECK(ViewOf(entries[0].ROMPath) == u"/pub/x");
    CHECK(ViewOf(entries[1].Name) == u"Y123.zip");
    // Dates are read day first, and the year is kept as two digits.
    CHECK((entries[1].Day == 15 && entries[1].Month == 3 && entries[1].Year == 18));
    CHECK(ViewOf(entries[2].Name) == u"Y402.zip");
    // The path is split at its last separator, so a file directly under the root has an empty
    // directory.
    CHECK(ViewOf(entries[2].ROMPath) == u"");
    FreeIndexEntries(entries);

    std::string many;
    for (int i = 0; i < 25; ++i)
        many += "<version>" + std::to_string(500 + i) + "\n<release-date>1/2/2020\n<path>/r/" + std::to_string(i) +
                ".zip\r\n";
    entries = AnalyzeIdx(many, count);
    // The first 20 entries of the text are kept, 500 to 519. Later ones are left out even when
    // their version is higher, so the newest is 519 and not 524.
    CHECK(count == 20);
    CHECK(entries[0].Version == 519);
    FreeIndexEntries(entries);

    // Without a usable entry there is still an array with entry 0, which holds the base version
    // and no name and has to be freed like any other.
    entries = AnalyzeIdx("no tags at all", count);
    CHECK(count == 0);
    CHECK(entries[0].Version == IndexBaseVersion);
    CHECK(entries[0].Name == nullptr);
    FreeIndexEntries(entries);
}

TEST_CASE("an archive unpacks only when its entry lies in it, inflates to its length and passes its CRC-32")
{
    const std::vector<uint8_t> image = PseudoRandomBytes(70'000);
    const auto zip = MakeZip("dir/IMAGE.ROM", image);
    ZipEntry entry;
    REQUIRE(UnpackFirstZipEntry(Span(zip), entry) == EFI_SUCCESS);
    CHECK(entry.name == "dir/IMAGE.ROM");
    CHECK(std::vector<uint8_t>(entry.data.begin(), entry.data.end()) == image);

    struct Case {
        const char* what;
        std::vector<uint8_t> archive;
        EFI_STATUS expected;
    };
    auto longer = zip;
    // Offset 22 is the low byte of the full size. 70,000 is 0x11170, so the byte goes from 0x70 to
    // 0x71, or to 0x6F below, without a carry. The data and its CRC stay right, so the length
    // alone must give the error.
    longer[22] = static_cast<uint8_t>(longer[22] + 1);
    auto shorter = zip;
    shorter[22] = static_cast<uint8_t>(shorter[22] - 1);
    auto unnamed = MakeZip("", image);
    auto compressedBeyond = zip;
    // The top byte of the compressed size, which then claims more than two billion bytes.
    compressedBeyond[21] = 0x7F;
    for (const Case& each :
         {Case{"spoilt CRC", MakeZip("A", image, true), EFI_CRC_ERROR},
          Case{"declared longer", longer, EFI_VOLUME_CORRUPTED},
          Case{"declared shorter", shorter, EFI_VOLUME_CORRUPTED}, Case{"no name", unnamed, EFI_VOLUME_CORRUPTED},
          Case{"data beyond the body", compressedBeyond, EFI_VOLUME_CORRUPTED},
          Case{"cut short", {zip.begin(), zip.end() - 10}, EFI_VOLUME_CORRUPTED},
          Case{"header only", {zip.begin(), zip.begin() + 29}, EFI_VOLUME_CORRUPTED}}) {
        CAPTURE(each.what);
        ZipEntry failed;
        CHECK(UnpackFirstZipEntry(Span(each.archive), failed) == each.expected);
        // A failed unpacking hands out no data, not even the part that was inflated before the
        // error.
        CHECK(failed.data.empty());
    }
}

TEST_CASE("only the last part of an entry's name is written to a stick, and only a plain name")
{
    struct Case {
        const char16_t* entry;
        const char16_t* written;
    };
    // Both kinds of slash separate parts, so the path that climbs with ".." is reduced to
    // BOOTX64.EFI. An empty result means that the name is refused: nothing after the last slash, a
    // last part of "." or "..", or a control character such as the tab.
    for (const Case& each : {Case{u"IMAGE.ROM", u"IMAGE.ROM"}, Case{u"..\\..\\EFI\\BOOT\\BOOTX64.EFI", u"BOOTX64.EFI"},
                             Case{u"a/b/c.bin", u"c.bin"}, Case{u"dir/", u""}, Case{u"..", u""}, Case{u"x/.", u""},
                             Case{u"bad\tname", u""}})
        CHECK(UsbFileName(each.entry) == WideView{each.written});
}
