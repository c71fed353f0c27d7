#include "common/variables.h"
#include "engine/boot/boot_options.h"
#include "engine/forms/form_set_parser.h"
#include "engine/text/languages.h"
#include "engine/variables/cache_neighbours.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"
#include "uefi/runtime_services.h"

namespace {

constexpr EFI_GUID Global = EFI_GLOBAL_VARIABLE;
constexpr EFI_GUID EngineGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;

using ByteList = std::vector<uint8_t>;

// The board's setup data with the engine started on it; the variables seeded before start-up are cached.
template <typename Seed>
void Start(Seed seed)
{
    sim::StartBoard();
    // The engine's own variables start out missing here, whatever defaults the board gave them.
    std::erase_if(sim::Variables(),
                  [](const sim::Variable& each) { return each.name == u"Timeout" || each.name == u"TyvUxeSetup"; });
    seed();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
}

void Start()
{
    Start([] {});
}

ByteList Cached(uint32_t id)
{
    const auto* entry = VariableCache->Entry(id);
    return entry ? ByteList(entry->value.begin(), entry->value.end()) : ByteList{};
}

ByteList Stored(std::u16string_view name, const EFI_GUID& vendor = Global)
{
    const auto* variable = sim::FindVariable(name, vendor);
    return variable ? variable->data : ByteList{};
}

} // namespace

TEST_CASE("a read zero-fills what lies past the cached value")
{
    Start([] { fixture::SeedVariable(u"Timeout", Global, {5, 0, 7}); });
    uint8_t value[4];
    std::fill(std::begin(value), std::end(value), 0xAA);
    CHECK(GetControlValue(BootTimeoutVariable, 3, 2, value) == EFI_SUCCESS);
    CHECK(ByteList(value, value + 4) == ByteList{0, 0, 0xAA, 0xAA});
    CHECK(GetControlValue(BootTimeoutVariable, 1, 4, value) == EFI_SUCCESS);
    CHECK(ByteList(value, value + 4) == ByteList{0, 7, 0, 0});

    CHECK(GetControlValue(BootTimeoutVariable, 0, 0, value) == EFI_INVALID_PARAMETER);
    CHECK(GetControlValue(BootTimeoutVariable, 0, 1, nullptr) == EFI_INVALID_PARAMETER);
    CHECK(GetControlValue(static_cast<uint32_t>(VariableCount()), 0, 1, value) == EFI_INVALID_PARAMETER);
    // Nothing stored, nothing cached.
    CHECK(GetControlValue(DriverOrderVariable, 0, 2, value) == EFI_INVALID_PARAMETER);
}

TEST_CASE("a write grows the value with zeros, and keeps what was stored before it")
{
    Start([] { fixture::SeedVariable(u"Timeout", Global, {1, 2, 3, 4}); });
    const uint8_t two[] = {9, 9};
    CHECK(StoreControlValue(BootTimeoutVariable, 10, 2, two) == EFI_SUCCESS);
    CHECK(Cached(BootTimeoutVariable) == ByteList{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 9, 9});
    CHECK(Stored(u"Timeout") == ByteList{1, 2, 3, 4});

    // Stored after the cache was built: a write of one byte must not cut the rest away.
    fixture::SeedVariable(u"TyvUxeSetup", EngineGuid, ByteList(81, 0x11));
    CHECK(StoreControlValue(PasswordVariable, 80, 1, two) == EFI_SUCCESS);
    CHECK(Cached(PasswordVariable).size() == 81);
    CHECK((Cached(PasswordVariable)[0] == 0x11 && Cached(PasswordVariable)[80] == 9));
}

TEST_CASE("a write to a variable that is stored nowhere starts from zeros of its full size")
{
    Start();
    const uint8_t value = 3;
    CHECK(StoreControlValue(PasswordVariable, 2, 1, &value) == EFI_SUCCESS);
    ByteList expected(81);
    expected[2] = 3;
    CHECK(Cached(PasswordVariable) == expected);
}

TEST_CASE("the language is edited as an index of the language table and written at once")
{
    Start([] {
        fixture::SeedVariable(u"PlatformLangCodes", Global,
                              {'e', 'n', '-', 'U', 'S', ';', 'z', 'h', '-', 'c', 'h', 't', ';', 'd', 'e', 0});
        fixture::SeedVariable(u"PlatformLang", Global, {'e', 'n', '-', 'U', 'S', 0});
    });
    InitLanguageTable();
    REQUIRE(LanguageTable.size() == 3);

    uint8_t index[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    CHECK(GetControlValue(LanguageVariable, 0, 2, index) == EFI_SUCCESS);
    CHECK(ByteList(index, index + 4) == ByteList{0, 0, 0xAA, 0xAA});

    for (const uint16_t choice : {1, 2}) {
        CHECK(SetControlValue(LanguageVariable, 0, sizeof(choice), &choice) == EFI_SUCCESS);
        const std::string_view code = LanguageTable[choice].code;
        ByteList expected(code.begin(), code.end());
        expected.push_back(0);
        CHECK(Cached(LanguageVariable) == expected);
        CHECK(Stored(u"PlatformLang") == expected);
        uint16_t read = 0;
        CHECK(GetControlValue(LanguageVariable, 0, sizeof(read), &read) == EFI_SUCCESS);
        CHECK(read == choice);
    }

    // An index that names no language reaches neither the cache nor NVRAM.
    const size_t writes = sim::VariableWrites().size();
    const uint16_t beyond = 3;
    CHECK(SetControlValue(LanguageVariable, 0, sizeof(beyond), &beyond) == EFI_INVALID_PARAMETER);
    CHECK(Stored(u"PlatformLang") == ByteList{'d', 'e', 0});
    CHECK(sim::VariableWrites().size() == writes);
}

TEST_CASE("edits of most variables are reported, of counts and lists not")
{
    Start();
    const std::pair<uint32_t, bool> cases[] = {{0, true},   {2, true},   {3, true},   {4, false},  {5, true},
                                               {9, false},  {12, false}, {15, false}, {16, true},  {17, false},
                                               {18, false}, {21, true},  {22, false}, {24, false}, {25, false}};
    for (const auto& [id, reported] : cases) {
        const uint32_t variable = id;
        CAPTURE(variable);
        ValuesEdited = false;
        const uint8_t value = 1;
        SetControlValue(id, 0, 1, &value);
        CHECK(ValuesEdited == reported);
        CHECK(!ResetRequired);
    }
}

TEST_CASE("writing a variable goes to its storage, except for one held in the cache only")
{
    Start();
    const uint8_t timeout[] = {7, 0};
    CHECK(WriteVariableById(BootTimeoutVariable, timeout) == EFI_SUCCESS);
    CHECK(Stored(u"Timeout") == ByteList{7, 0});
    CHECK(Cached(BootTimeoutVariable) == ByteList{7, 0});
    CHECK(sim::FindVariable(u"Timeout", Global)->attributes == StoredRuntimeVariable);

    const size_t writes = sim::VariableWrites().size();
    const uint8_t list[] = {1, 0, 0, 0};
    CHECK(WriteVariableById(FormSetCallbackVariable, list) == EFI_SUCCESS);
    CHECK(Cached(FormSetCallbackVariable) == ByteList{1, 0, 0, 0});
    CHECK(sim::VariableWrites().size() == writes);

    // A refused write is reported, and the cache keeps what is stored.
    sim::FailVariableWrites(0);
    const uint8_t other[] = {9, 0};
    CHECK(WriteVariableById(BootTimeoutVariable, other) == EFI_DEVICE_ERROR);
    CHECK(Cached(BootTimeoutVariable) == ByteList{7, 0});
    CHECK(WriteVariableById(BootTimeoutVariable, {}) == EFI_INVALID_PARAMETER);
}

TEST_CASE("a rebuilt cache takes a missing variable from the fallback table")
{
    Start([] { fixture::SeedVariable(u"Timeout", Global, {3, 0}); });
    auto fallback = VARIABLE_CACHE::Make(VariableCount());
    REQUIRE(fallback);
    REQUIRE(fallback->entries[BootTimeoutVariable].value.Assign(ByteList{8, 0}));
    REQUIRE(fallback->entries[PasswordVariable].value.Assign(ByteList(81, 5)));
    CHECK(LoadVariableCache(fallback.get()) == EFI_SUCCESS);
    CHECK(Cached(BootTimeoutVariable) == ByteList{3, 0});
    CHECK(Cached(PasswordVariable) == ByteList(81, 5));
    CHECK(Cached(DriverOrderVariable).empty());
}

TEST_CASE("a cached variable is found by its exact name and vendor")
{
    Start([] { fixture::SeedVariable(u"Timeout", Global, {4, 0}); });
    void* buffer = nullptr;
    size_t size = 0;
    CHECK(FindCachedVariable(u"Timeout", Global, &buffer, &size) == EFI_SUCCESS);
    CHECK((buffer == VariableCache->entries[BootTimeoutVariable].value.data() && size == 2));
    CHECK(FindCachedVariable(u"timeout", Global, &buffer, &size) == EFI_NOT_FOUND);
    CHECK(FindCachedVariable(u"Timeout", EngineGuid, &buffer, &size) == EFI_NOT_FOUND);
    CHECK(FindCachedVariable(u"Time", Global, &buffer, &size) == EFI_NOT_FOUND);
}

TEST_CASE("a cached order marks the options that are listed and inactive")
{
    Start([] {
        fixture::AddBootOption(1);
        fixture::AddBootOption(2, EFI_NOT_FOUND, 0);
        fixture::AddBootOption(3);
        fixture::AddBootOption(4, EFI_NOT_FOUND, LOAD_OPTION_HIDDEN);
        fixture::SeedOrder(u"BootOrder", {1, 2, 3, 4, 9});
    });
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    std::vector<uint16_t> expected = fixture::StoredOrder();
    std::ranges::replace(expected, uint16_t{2}, BootDisabledMarker);
    CHECK(ByteList(Cached(BootOrderVariable)) ==
          ByteList(reinterpret_cast<const uint8_t*>(expected.data()),
                   reinterpret_cast<const uint8_t*>(expected.data() + expected.size())));
    CHECK(std::ranges::count(expected, BootDisabledMarker) == 1);
}

TEST_CASE("a default order is fitted to the options there are now, one entry for each")
{
    Start([] {
        fixture::AddBootOption(1);
        fixture::AddBootOption(2, EFI_NOT_FOUND, 0);
        fixture::AddBootOption(3);
        fixture::AddBootOption(4, EFI_NOT_FOUND, LOAD_OPTION_HIDDEN);
        fixture::AddBootOption(5);
        fixture::SeedOrder(u"BootOrder", {1, 2, 3, 4, 5});
    });
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    const uint16_t marker = BootDisabledMarker;
    struct Case {
        std::vector<uint16_t> stale, fitted;
    };
    // Option 9 is gone, a number listed twice counts once, and the options the default lacks follow in the list's
    // order (the inactive ones last), an inactive one as the marker.
    for (const Case& each : {Case{{3, 9, 1, 3}, {3, 1, 5, marker, 4}}, Case{{5, marker, 2, 1, 4, 3}, {5, 2, 1, 4, 3}},
                             Case{{}, {1, 3, 5, marker, 4}}}) {
        Bytes order;
        REQUIRE(order.AppendRange(BytesOfRange(each.stale)));
        CHECK(FitDefaultOrder(BootOrderVariable, order) == EFI_SUCCESS);
        std::vector<uint16_t> fitted(order.size() / 2);
        std::memcpy(fitted.data(), order.data(), order.size());
        CHECK(fitted == each.fitted);
    }
    // The driver list is empty, so its order stays as it is.
    Bytes drivers;
    REQUIRE(drivers.AppendRange(BytesOf(uint16_t{7})));
    CHECK(FitDefaultOrder(DriverOrderVariable, drivers) == EFI_UNSUPPORTED);
    CHECK(drivers.size() == 2);
}

TEST_CASE("loading defaults takes a stale default boot order as one entry for each option there is")
{
    Start([] {
        fixture::AddBootOption(1);
        fixture::AddBootOption(2, EFI_NOT_FOUND, 0);
        fixture::AddBootOption(3);
        fixture::SeedOrder(u"BootOrder", {1, 2, 3});
        fixture::SeedVariable(u"DefaultBootOrder", "45CF35F6-0D6E-4D04-856A-0370A5B16F53"_guid, {3, 0, 8, 0});
    });
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    REQUIRE(LoadDefaultVariables() == EFI_SUCCESS);
    LoadDefaults(StandardDefaults.get(), nullptr);
    const std::vector<uint16_t> expected{3, 1, BootDisabledMarker};
    CHECK(Cached(BootOrderVariable) == ByteList(BytesOfRange(expected).begin(), BytesOfRange(expected).end()));
}

TEST_CASE("a cached legacy order marks each device whose index has a high byte")
{
    const EFI_GUID vendor = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;
    // Two groups of two devices: type, length 2 + 2 x devices, then the indexes.
    const ByteList stored{2, 0, 0, 0, 6, 0, 3, 0, 5, 1, 5, 0, 0, 0, 6, 0, 0, 0xFF, 4, 0};
    Start([&] { fixture::SeedVariable(u"LegacyDevOrder", vendor, stored); });
    const ByteList marker{static_cast<uint8_t>(BootDisabledMarker), static_cast<uint8_t>(BootDisabledMarker >> 8)};
    const ByteList expected{2, 0, 0, 0, 6, 0, 3, 0, marker[0], marker[1], 5, 0, 0, 0, 6, 0, marker[0], marker[1], 4, 0};
    CHECK(Cached(LegacyDevOrderVariable) == expected);
}
