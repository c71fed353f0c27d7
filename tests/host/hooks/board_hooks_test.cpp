// The board's handlers for saving, defaults and the secure-boot keys, and the ones around the boot.
#include "common/services.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/variable_commit.h"
#include "engine/hooks.h"
#include "engine/hooks/board_hooks.h"
#include "engine/hooks/boot_hooks.h"
#include "engine/variables/variable_cache.h"
#include "protocols/board_legacy_copy.h"
#include "protocols/board_reset_request.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <cstring>

namespace {

constexpr EFI_GUID SetupVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID SecureBootVendor = "7B59104A-C00D-4158-87FF-F04D6396A915"_guid;
constexpr EFI_GUID ImageSecurity = "D719B2CB-3D3A-4596-A3BC-DAD00E67656F"_guid;
constexpr EFI_GUID X509 = "A5C059A1-94E4-4AA7-87B5-AB155C2BF072"_guid;
constexpr EFI_GUID Sha256Type = "C1C41626-504C-4092-ACA9-41F936934328"_guid;

using ByteList = std::vector<uint8_t>;

// One signature list of `count` signatures of `size` bytes each.
ByteList SignatureList(const EFI_GUID& type, uint32_t count, uint32_t size, uint8_t fill, uint32_t headerSize = 0)
{
    ByteList list(28 + headerSize + count * size, fill);
    const uint32_t total = static_cast<uint32_t>(list.size());
    std::memcpy(list.data(), &type, 16);
    std::memcpy(list.data() + 16, &total, 4);
    std::memcpy(list.data() + 20, &headerSize, 4);
    std::memcpy(list.data() + 24, &size, 4);
    return list;
}

ByteList Joined(std::initializer_list<ByteList> parts)
{
    ByteList all;
    for (const ByteList& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

void Fire(const EFI_GUID& protocol)
{
    EFI_HANDLE handle = nullptr;
    REQUIRE(InstallProtocol(handle, protocol, nullptr) == EFI_SUCCESS);
}

} // namespace

TEST_CASE("signature lists pass only when every list is whole and well formed")
{
    const ByteList good = SignatureList(Sha256Type, 2, 48, 1);
    uint32_t count = 0;
    CHECK(CheckSignatureLists(good.data(), good.size(), &count) == EFI_SUCCESS);
    CHECK(count == 2);
    const ByteList two = Joined({good, SignatureList(X509, 1, 300, 2)});
    CHECK(CheckSignatureLists(two.data(), two.size(), &count) == EFI_SUCCESS);
    CHECK(count == 3);

    ByteList cut = two;
    cut.resize(two.size() - 1);
    ByteList zeroSize = SignatureList(Sha256Type, 1, 48, 1);
    std::memset(zeroSize.data() + 24, 0, 4);
    ByteList unknown = SignatureList("00000000-0000-0000-0000-000000000001"_guid, 1, 48, 1);
    ByteList tail = Joined({good, ByteList(10, 0)});
    const ByteList bad[] = {cut,
                            zeroSize,
                            unknown,
                            tail,
                            SignatureList(Sha256Type, 1, 48, 1, 4),
                            SignatureList(Sha256Type, 1, 16, 1),
                            SignatureList(Sha256Type, 1, 8, 1)};
    for (const ByteList& each : bad)
        CHECK(CheckSignatureLists(each.data(), each.size(), nullptr) == EFI_SECURITY_VIOLATION);
    CHECK(CheckSignatureLists(nullptr, 10, nullptr) == EFI_SECURITY_VIOLATION);
    CHECK(CheckSignatureLists(good.data(), 0, nullptr) == EFI_SECURITY_VIOLATION);
}

TEST_CASE("loading defaults reports each key as absent, its own, its default or its default and more")
{
    sim::StartBoard();
    const ByteList db = SignatureList(X509, 1, 100, 3);
    const ByteList kek = SignatureList(Sha256Type, 1, 48, 4);
    fixture::SeedVariable(u"db", ImageSecurity, db);
    fixture::SeedVariable(u"dbDefault", EFI_GLOBAL_VARIABLE, db);
    fixture::SeedVariable(u"KEK", EFI_GLOBAL_VARIABLE, Joined({kek, SignatureList(Sha256Type, 1, 48, 5)}));
    fixture::SeedVariable(u"KEKDefault", EFI_GLOBAL_VARIABLE, kek);
    fixture::SeedVariable(u"PK", EFI_GLOBAL_VARIABLE, SignatureList(X509, 1, 100, 6));
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    RunHook(HOOK_DEFAULTS_APPLIED);
    const auto* present = sim::FindVariable(u"SecureVarPresent", SecureBootVendor);
    REQUIRE(present);
    CHECK(present->data == ByteList{0, 0, 0, 2, 3, 1});
    CHECK(present->attributes == EFI_VARIABLE_BOOTSERVICE_ACCESS);

    // A malformed key stops the report before it is written.
    sim::Variables().erase(std::ranges::find(sim::Variables(), u"SecureVarPresent", &sim::Variable::name));
    fixture::SeedVariable(u"dbx", ImageSecurity, SignatureList(Sha256Type, 1, 48, 1, 4));
    RunHook(HOOK_CHANGES_DISCARDED);
    CHECK(!sim::FindVariable(u"SecureVarPresent", SecureBootVendor));
}

TEST_CASE("saving in the automatic boot mode follows secure boot, and each save is counted")
{
    sim::StartBoard();
    fixture::SeedVariable(u"SecureBootSetup", SecureBootVendor, {1});
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    void* buffer = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(u"Setup", SetupVendor, &buffer, &size) == EFI_SUCCESS);
    REQUIRE(size >= 455);
    static_cast<uint8_t*>(buffer)[437] = 0;
    RunHook(HOOK_SETUP_ENTERED);
    Fire(SIGNAL_BEFORE_SAVE);
    const auto* setup = static_cast<const uint8_t*>(buffer);
    CHECK(setup[438] == 2);
    CHECK(ByteList(setup + 443, setup + 448) == ByteList{0, 5, 5, 2, 5});

    // The handler runs once per registration.
    static_cast<uint8_t*>(buffer)[438] = 7;
    Fire(SIGNAL_BEFORE_SAVE);
    CHECK(setup[438] == 7);

    for (int i = 0; i < 3; i++)
        RunHook(HOOK_CHANGES_SAVED);
    const auto* count = sim::FindVariable(u"SetUpdateCountVar", "81C76078-BFDE-4368-9790-570914C01A65"_guid);
    REQUIRE(count);
    CHECK(count->data == ByteList{3, 0, 0, 0});
}

TEST_CASE("a forced legacy mode wins, and leaving secure boot drops the default boot orders")
{
    sim::StartBoard();
    fixture::SeedVariable(u"ForceCsmEnable", SetupVendor, {1});
    fixture::SeedVariable(u"DefaultBootOrder", "45CF35F6-0D6E-4D04-856A-0370A5B16F53"_guid, {1, 0});
    auto& setup = sim::FindVariable(u"Setup", SetupVendor)->data;
    REQUIRE(setup.size() >= 455);
    setup[437] = 0;
    setup[438] = 2;
    fixture::SeedVariable(u"SecureBootSetup", SecureBootVendor, {1});
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    RunHook(HOOK_SETUP_ENTERED);
    Fire(SIGNAL_BEFORE_SAVE);
    void* buffer = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(u"Setup", SetupVendor, &buffer, &size) == EFI_SUCCESS);
    CHECK(static_cast<uint8_t*>(buffer)[438] == 1);
    CHECK(!sim::FindVariable(u"DefaultBootOrder", "45CF35F6-0D6E-4D04-856A-0370A5B16F53"_guid));
}

TEST_CASE("a reset that a board driver asks for comes as soon as the POST screen is drawn")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    static BOARD_RESET_REQUEST_PROTOCOL request{1, EfiResetWarm};
    REQUIRE(InstallProtocolOnNewHandle(BOARD_RESET_REQUEST_PROTOCOL::Guid, &request) == EFI_SUCCESS);
    ResetOnPendingRequest();
    CHECK(sim::RequestedReset() == EfiResetWarm);
    CHECK(request.pending == 0);
}

TEST_CASE("with Exitflag present nothing goes into the legacy region")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    static std::vector<size_t> copies;
    static BOARD_LEGACY_COPY_PROTOCOL legacy{
        nullptr, [](const void*, size_t, size_t size, BOARD_LEGACY_COPY_PROTOCOL::Placed* placed) {
            copies.push_back(size);
            if (placed)
                *placed = {0xE0000, size};
            return EFI_SUCCESS;
        }};
    REQUIRE(InstallProtocolOnNewHandle(BOARD_LEGACY_COPY_PROTOCOL::Guid, &legacy) == EFI_SUCCESS);
    if (PrepareAcpiBeforeBoot() == EFI_NOT_FOUND)
        return; // a machine without ACPI tables copies nothing either
    CHECK(copies.size() >= 2);
    CHECK(copies[0] == 36);
    CHECK(copies[1] == 5);

    copies.clear();
    fixture::SeedVariable(u"Exitflag", "01FA319E-C36C-4F19-9D9D-D0290DBEE928"_guid, {1});
    CHECK(PrepareAcpiBeforeBoot() == EFI_SUCCESS);
    CHECK(copies.empty());
}
