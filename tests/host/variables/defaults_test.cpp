#include "common/variables.h"
#include "engine/variables/defaults.h"
#include "engine/variables/nvar_store.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"
#include "tests/host/variables/nvar_image.h"

#include <cstring>

namespace {

constexpr EFI_GUID Global = EFI_GLOBAL_VARIABLE;
constexpr EFI_GUID EngineGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;

using ByteList = std::vector<uint8_t>;

template <typename Seed>
void Start(Seed seed)
{
    sim::StartBoard();
    seed();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
}

ByteList Cached(uint32_t id)
{
    const auto& value = VariableCache->entries[id].value;
    return {value.begin(), value.end()};
}

ByteList Joined(std::initializer_list<ByteList> parts)
{
    ByteList joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

ByteList Record(uint32_t id, std::u16string_view name, const EFI_GUID& vendor, ByteList data)
{
    USER_DEFAULT_RECORD record{id, static_cast<uint16_t>(data.size()), vendor, {}};
    char16_t field[40]{};
    std::copy(name.begin(), name.end(), field);
    std::memcpy(record.name, field, sizeof(field));
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    return Joined({ByteList(bytes, bytes + sizeof(record)), data});
}

ByteList Count(uint32_t count)
{
    return {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), 0, 0};
}

} // namespace

TEST_CASE("an image default lays its bytes over the entry, never over the passwords")
{
    Start([] {});
    ByteList password(81, 0xAA);
    password[80] = 1;
    const auto image = NvarImageWriter{}
                           .Add({u"TyvUxeSetup", EngineGuid, password})
                           .Add({u"Timeout", Global, {9, 0, 9}})
                           .Add({u"PlatformLang", Global, {'x'}})
                           .Image();
    NVAR_STORE store;
    OpenNvarStore(store, image);

    VARIABLE_CACHE_ENTRY passwords;
    ByteList current(81, 0x11);
    REQUIRE(passwords.value.Assign(current));
    ReadImageDefault(PasswordVariable, store, passwords);
    current[80] = 1;
    CHECK(ByteList(passwords.value.begin(), passwords.value.end()) == current);

    VARIABLE_CACHE_ENTRY shorter;
    REQUIRE(shorter.value.Assign(ByteList{1}));
    ReadImageDefault(BootTimeoutVariable, store, shorter);
    CHECK(ByteList(shorter.value.begin(), shorter.value.end()) == ByteList{9, 0, 9});

    VARIABLE_CACHE_ENTRY longer;
    REQUIRE(longer.value.Assign(ByteList{'e', 'n', 0}));
    ReadImageDefault(LanguageVariable, store, longer);
    CHECK(ByteList(longer.value.begin(), longer.value.end()) == ByteList{'x', 'n', 0});

    VARIABLE_CACHE_ENTRY missing;
    ReadImageDefault(UserDefaultsVariable, store, missing);
    CHECK(!missing.IsLoaded());
}

TEST_CASE("a defaults image is read from its variable, and a malformed one changes nothing")
{
    Start([] {});
    auto table = VARIABLE_CACHE::Make(VariableCount());
    REQUIRE(table);
    fixture::SeedVariable(u"StdDefaults", DefaultsImageGuid,
                          NvarImageWriter{}.Add({u"Timeout", Global, {5, 0}}).Image());
    ReadDefaultsImage(u"StdDefaults", *table);
    CHECK(Cached(BootTimeoutVariable).empty());
    CHECK(ByteList(table->entries[BootTimeoutVariable].value.begin(),
                   table->entries[BootTimeoutVariable].value.end()) == ByteList{5, 0});

    auto image = NvarImageWriter{}.Add({u"Timeout", Global, {6, 0}}).Image();
    image[9] = 0x12; // an extension where the record has none
    fixture::SeedVariable(u"MfgDefaults", DefaultsImageGuid, image);
    ReadDefaultsImage(u"MfgDefaults", *table);
    ReadDefaultsImage(u"NoDefaults", *table);
    CHECK(ByteList(table->entries[BootTimeoutVariable].value.begin(),
                   table->entries[BootTimeoutVariable].value.end()) == ByteList{5, 0});
}

TEST_CASE("user defaults keep every value but the lists, and bring them back")
{
    // Without a user password POST asks for none.
    ByteList administratorOnly(81, 7);
    std::fill_n(administratorOnly.begin(), 40, 0);
    Start([&] {
        fixture::SeedVariable(u"Timeout", Global, {3, 0});
        fixture::SeedVariable(u"BootOrder", Global, {1, 0, 2, 0});
        fixture::SeedVariable(u"TyvUxeSetup", EngineGuid, administratorOnly);
    });
    CHECK(SaveUserDefaults() == EFI_SUCCESS);
    const ByteList blob = sim::FindVariable(u"UserDefaults", DefaultsImageGuid)->data;
    CHECK(Cached(UserDefaultsVariable) == blob);

    // Walk the records: one for each variable but the lists and counts, in id order.
    std::vector<uint32_t> ids;
    uint32_t count;
    std::memcpy(&count, blob.data(), sizeof(count));
    for (size_t at = sizeof(count); at < blob.size();) {
        USER_DEFAULT_RECORD record;
        std::memcpy(&record, &blob[at], sizeof(record));
        ids.push_back(record.variableId);
        at += sizeof(record) + record.size;
    }
    CHECK(ids.size() == count);
    for (const uint32_t left : {3, 4, 7, 8, 11, 12})
        CHECK(std::ranges::find(ids, left) == ids.end());
    CHECK(std::ranges::is_sorted(ids));
    CHECK(ids.size() == VariableCount() - 6);

    const uint8_t changed = 9;
    StoreControlValue(BootTimeoutVariable, 0, 1, &changed);
    StoreControlValue(PasswordVariable, 80, 1, &changed);
    ResetRequired = false;
    RestoreUserDefaults();
    CHECK(Cached(BootTimeoutVariable) == ByteList{3, 0});
    CHECK(Cached(PasswordVariable) == administratorOnly);
    CHECK(ResetRequired);
}

TEST_CASE("a user-default record finds its variable by vendor, name and size, and a short blob ends the walk")
{
    Start([] { fixture::SeedVariable(u"Timeout", Global, {3, 0}); });
    const ByteList moved = Record(99, u"Timeout", Global, {4, 2});
    const ByteList unknown = Record(BootTimeoutVariable, u"Timeout", EngineGuid, {5, 5});
    const ByteList resized = Record(BootTimeoutVariable, u"Timeout", Global, {6, 6, 6});
    REQUIRE(VariableCache->entries[UserDefaultsVariable].value.Assign(Joined({Count(3), moved, unknown, resized})));
    RestoreUserDefaults();
    CHECK(Cached(BootTimeoutVariable) == ByteList{4, 2});

    // A count beyond the records, and a record whose data leaves the blob.
    ByteList cut = Record(BootTimeoutVariable, u"Timeout", Global, {7, 7});
    cut.resize(cut.size() - 1);
    REQUIRE(VariableCache->entries[UserDefaultsVariable].value.Assign(Joined({Count(500), moved, cut})));
    StoreControlValue(BootTimeoutVariable, 0, 1, &moved[0]);
    RestoreUserDefaults();
    CHECK(Cached(BootTimeoutVariable) == ByteList{4, 2});
}

TEST_CASE("without a Legacy BIOS the legacy order keeps its working value and has no default")
{
    Start([] {});
    const ByteList order{2, 0, 0, 0, 4, 0, 1, 0};
    CHECK(OrderDefaultLegacyGroups(order).empty());
    VARIABLE_CACHE_ENTRY working, defaults;
    REQUIRE(working.value.Assign(order));
    REQUIRE(defaults.value.Assign(ByteList{2, 0, 0, 0, 4, 0, 7, 0}));
    CHECK(MergeDefaultLegacyDevOrder(working, defaults) == EFI_NOT_FOUND);
    CHECK(ByteList(working.value.begin(), working.value.end()) == order);
}
