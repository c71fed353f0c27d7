#include "engine/variables/nvar_store.h"
#include "tests/host/support/test.h"
#include "tests/host/variables/nvar_image.h"

namespace {

constexpr EFI_GUID Vendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID Other = "C05FBA7D-7A92-49E0-BCEE-233B14DCA803"_guid;

// The variable's data, or the status of the lookup.
struct Lookup {
    EFI_STATUS status;
    std::vector<uint8_t> data;
};

Lookup Find(const std::vector<uint8_t>& image, const char16_t* name, const EFI_GUID& vendor = Vendor)
{
    NVAR_STORE store;
    OpenNvarStore(store, image);
    size_t size = 0;
    EFI_STATUS status = GetNvarVariable(name, &vendor, nullptr, &size, nullptr, store);
    if (status != EFI_BUFFER_TOO_SMALL)
        return {status, {}};
    std::vector<uint8_t> data(size);
    status = GetNvarVariable(name, &vendor, nullptr, &size, data.data(), store);
    data.resize(size);
    return {status, data};
}

} // namespace

TEST_CASE("a variable is found by name and vendor, in either name form and GUID place")
{
    const auto image = NvarImageWriter{}
                           .Add({u"Setup", Vendor, {1, 2, 3}})
                           .Add({u"Setup", Other, {4}, true})
                           .Add({u"Ventu", Vendor, {5, 6}, false, true})
                           .Add({u"Gone", Vendor, {7}, false, false, true, false, true})
                           .Image();
    CHECK(Find(image, u"Setup").data == std::vector<uint8_t>{1, 2, 3});
    CHECK(Find(image, u"Setup", Other).data == std::vector<uint8_t>{4});
    CHECK(Find(image, u"Ventu").data == std::vector<uint8_t>{5, 6});
    CHECK(Find(image, u"Gone").status == EFI_NOT_FOUND);
    CHECK(Find(image, u"Setu").status == EFI_NOT_FOUND);
    CHECK(Find(image, u"SetupX").status == EFI_NOT_FOUND);
}

TEST_CASE("the newest valid record of a chain of updates gives the data")
{
    NvarRecord variable{u"Setup", Vendor, {1}};
    variable.updates = {{u"", {}, {2, 2}}, {u"", {}, {3, 3, 3}}};
    CHECK(Find(NvarImageWriter{}.Add(variable).Image(), u"Setup").data == std::vector<uint8_t>{3, 3, 3});

    variable.updates.back().wrongChecksum = true;
    const auto image = NvarImageWriter{}.Add(variable).Add({u"After", Vendor, {9}}).Image();
    CHECK(Find(image, u"Setup").data == std::vector<uint8_t>{2, 2});
    CHECK(Find(image, u"After").data == std::vector<uint8_t>{9});
}

TEST_CASE("a lookup answers as GetVariable does")
{
    const auto image = NvarImageWriter{}.Add({u"Setup", Vendor, {1, 2, 3, 4}}).Image();
    NVAR_STORE store;
    OpenNvarStore(store, image);
    size_t size = 0;
    CHECK(GetNvarVariable(u"Setup", &Vendor, nullptr, &size, nullptr, store) == EFI_BUFFER_TOO_SMALL);
    CHECK(size == 4);
    uint8_t buffer[8]{};
    size = 3;
    CHECK(GetNvarVariable(u"Setup", &Vendor, nullptr, &size, buffer, store) == EFI_BUFFER_TOO_SMALL);
    CHECK((size == 4 && buffer[0] == 0));
    size = sizeof(buffer);
    CHECK(GetNvarVariable(u"Setup", &Vendor, nullptr, &size, buffer, store) == EFI_SUCCESS);
    CHECK((size == 4 && buffer[3] == 4));

    size = 1;
    CHECK(GetNvarVariable(u"Setup", &Vendor, nullptr, &size, nullptr, store) == EFI_INVALID_PARAMETER);
    CHECK(GetNvarVariable(nullptr, &Vendor, nullptr, &size, buffer, store) == EFI_INVALID_PARAMETER);
    CHECK(GetNvarVariable(u"Setup", nullptr, nullptr, &size, buffer, store) == EFI_INVALID_PARAMETER);
    CHECK(GetNvarVariable(u"Setup", &Vendor, nullptr, nullptr, buffer, store) == EFI_INVALID_PARAMETER);
}

TEST_CASE("an erased or unwritten store is empty")
{
    CHECK(Find(std::vector<uint8_t>(4096, 0xFF), u"Setup").status == EFI_NOT_FOUND);
    CHECK(Find(std::vector<uint8_t>(4096, 0), u"Setup").status == EFI_NOT_FOUND);
    CHECK(Find({}, u"Setup").status == EFI_NOT_FOUND);
    CHECK(Find({'N', 'V', 'A', 'R'}, u"Setup").status == EFI_NOT_FOUND);
}

// Each of these records lies about where its parts end; the reader must skip it, stay inside the image and still
// find the variable behind it.
TEST_CASE("a record whose name, GUID or extension leaves it is skipped")
{
    const auto record = [](uint8_t flags, std::vector<uint8_t> rest) {
        std::vector<uint8_t> bytes{'N', 'V', 'A', 'R', 0, 0, 0xFF, 0xFF, 0xFF, flags};
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        bytes[4] = static_cast<uint8_t>(bytes.size());
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> liars{
        record(0x80, {0, 'A', 0, 'B', 0}),                    // UCS-2 name without terminator
        record(0x82, {0, 'S', 'e', 't', 'u', 'p'}),           // 8-bit name without terminator
        record(0x80, {200, 'S', 0, 0, 0}),                    // GUID index beyond the image
        record(0x84, {1, 2, 3}),                              // GUID cut short
        record(0x90, {0, 'S', 0, 0, 0, 1, 0, 0xFF, 0x00}),    // extension larger than the record
        record(0x90, {0, 'S', 0, 0, 0, 1, 1, 0}),             // extension without room for its size
        record(0x90, {0, 'S', 0, 0, 0, 7, 7, 7, 7, 7, 9, 0}), // extension reaching into the name
    };
    for (const auto& liar : liars) {
        CAPTURE(liar.size());
        const auto image =
            NvarImageWriter{}.Add({u"First", Vendor, {1}}).AddBytes(liar).Add({u"S", Vendor, {4, 2}}).Image();
        CHECK(Find(image, u"S").data == std::vector<uint8_t>{4, 2});
        CHECK(Find(image, u"AB").status == EFI_NOT_FOUND);
    }
}

TEST_CASE("a record whose chain link leaves the records is skipped, and a bad first record empties the store")
{
    const std::vector<uint8_t> first{'N', 'V', 'A', 'R', 13, 0, 0xFF, 0xFF, 0xFF, 0x82, 0, 'F', 0};
    auto image = NvarImageWriter{128}.AddBytes(first).Add({u"S", Vendor, {1}}).Add({u"T", Vendor, {2}}).Image();
    CHECK(Find(image, u"F").status == EFI_SUCCESS);
    image[13 + 8] = 0x10; // the link of "S" points far beyond the image
    CHECK(Find(image, u"S").status == EFI_NOT_FOUND);
    CHECK(Find(image, u"T").data == std::vector<uint8_t>{2});
    image[0] = 'X';
    CHECK(Find(image, u"T").status == EFI_NOT_FOUND);
}
