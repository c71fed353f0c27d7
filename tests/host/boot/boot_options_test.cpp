// Load options as the firmware stores them, the orders built from them, and their editing.
#include "common/services.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/boot_order_edit.h"
#include "engine/boot/hot_key_boot.h"
#include "engine/boot/variable_names.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <cstring>

using namespace fixture;

TEST_CASE("a load option is taken only when description, path length and nodes fit in its variable")
{
    const std::vector<uint8_t> path = OptionPath(1);
    const std::vector<uint8_t> good = LoadOption(1, u"Disk", path, std::vector<uint8_t>{1, 2});
    const auto option = ParseLoadOption(1, good);
    REQUIRE(option);
    CHECK(option->description == u"Disk");
    CHECK(option->devicePath.size() == path.size());
    CHECK(option->optionalData.size() == 2);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> unterminated(good.begin(), good.begin() + 10);
    std::vector<uint8_t> longPath = good;
    longPath[4] = static_cast<uint8_t>(good.size());
    std::vector<uint8_t> shortPath = good;
    shortPath[4] = 2;
    std::vector<uint8_t> brokenNode = good;
    brokenNode[6 + 10 + 2] = 0xFF; // the file node's length runs past the path
    std::vector<uint8_t> noEnd = LoadOption(1, u"Disk", sim::FileNode(u"\\a.efi"));
    for (const Case& bad :
         {Case{"empty", {}}, Case{"cut in the description", unterminated},
          Case{"path longer than the variable", longPath}, Case{"path shorter than a node", shortPath},
          Case{"a node past the path", brokenNode}, Case{"no end node", noEnd}}) {
        CAPTURE(bad.what);
        CHECK(!ParseLoadOption(1, bad.bytes));
    }
}

TEST_CASE("option names are Boot, Driver or Key and four hexadecimal digits, in any case")
{
    CHECK(NumberedOptionName(u"BOOT000A", u"Boot") == 0x000A);
    CHECK(NumberedOptionName(u"boot0001", u"Boot") == 1);
    CHECK(NumberedOptionName(u"Driver00fF", u"Driver") == 0xFF);
    for (const WideView name : {u"Boot01", u"Boot00001", u"Boot00G1", u"BootOrder", u"Key0001"})
        CHECK(!NumberedOptionName(name, u"Boot"));
}

TEST_CASE("the option lists take global options once, and keep the disabled markers free")
{
    sim::StartDriver();
    AddBootOption(0xFFFF);
    AddBootOption(0xFFFE);
    AddBootOption(2);
    // The same number in another case, and one under another vendor.
    SeedVariable(u"BOOT0002", EFI_GLOBAL_VARIABLE, LoadOption(1, u"Twice", OptionPath(2)));
    SeedVariable(u"Boot0003", "3D9A1E3D-45CB-4ABB-853B-E5387FDB2E2D"_guid, LoadOption(1, u"Vendor", OptionPath(3)));
    SeedVariable(u"Boot0004", EFI_GLOBAL_VARIABLE, {1, 0, 0, 0, 0xFF, 0});
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    CHECK(BootOptions.size() == 3);
    CHECK(BootDisabledMarker == 0xFFFD);
    CHECK(DriverDisabledMarker == 0xFFFF);
    CHECK(FindBootOption(3) == nullptr);
    CHECK(StoredOrder().size() == 3);
}

TEST_CASE("a list that cannot grow fails the build and leaves the stored orders as they are")
{
    sim::StartDriver();
    AddBootOption(1);
    AddBootOption(2);
    AddBootOption(3);
    SeedOrder(u"BootOrder", {3, 1, 2});
    const size_t before = sim::AllocationCount();
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    const size_t allocations = sim::AllocationCount() - before;
    // Each allocation of the build fails in turn: one that the list needs to grow fails the build, which then writes
    // no order.
    size_t refused = 0;
    for (size_t skip = 0; skip < allocations; ++skip) {
        SeedOrder(u"BootOrder", {3, 1, 2});
        sim::FailAllocations(skip);
        const EFI_STATUS status = BuildBootOptionList();
        sim::StopFailingAllocations();
        CAPTURE(skip);
        if (status == EFI_UNSUPPORTED) {
            ++refused;
            CHECK(StoredOrder() == std::vector<uint16_t>{3, 1, 2});
        } else {
            CHECK(status == EFI_SUCCESS);
        }
    }
    CHECK(refused > 0);
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    CHECK(StoredOrder() == std::vector<uint16_t>{3, 1, 2});
}

TEST_CASE("writing a position makes a whole new order in which no option stands twice")
{
    constexpr uint16_t M = 0xFFFF;
    struct Case {
        std::vector<uint16_t> order;
        size_t position;
        uint16_t value;
        std::vector<uint16_t> result;
    };
    for (const Case& edit : {
             Case{{1, 2, 3}, 0, 3, {3, 2, 1}},
             Case{{1, 2, 3}, 0, M, {2, 3, M}},
             Case{{1, M, M}, 2, 3, {1, 3, M}},
             Case{{1, M, M}, 1, 1, {1, M, M}},
             Case{{1, 2, M}, 2, 1, {2, 1, M}},
             Case{{1, 2, 3}, 1, 2, {1, 2, 3}},
             Case{{1, 2, M}, 0, 4, {4, 2, M}},
         }) {
        std::vector<uint16_t> order = edit.order;
        CHECK(EditOrderPosition(order, edit.position, edit.value, M) == EFI_SUCCESS);
        CHECK(order == edit.result);
    }
    std::vector<uint16_t> order{1, 2};
    CHECK(EditOrderPosition(order, 2, 1, M) == EFI_INVALID_PARAMETER);
    CHECK(order == std::vector<uint16_t>{1, 2});
}

TEST_CASE("a deleted option is gone from list and order, saving deletes its variable, discarding brings it back")
{
    sim::StartDriver();
    AddBootOption(1);
    AddBootOption(2);
    SeedOrder(u"BootOrder", {1, 2});
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    CHECK(DeleteBootOption(1) == EFI_SUCCESS);
    CHECK(FindBootOption(1) == nullptr);
    const Vector<uint16_t> order = CachedOrder(7);
    CHECK((order.size() == 1 && order[0] == 2));
    RestoreRemovedOptions();
    CHECK(FindBootOption(1) != nullptr);
    // Back in its place: the lists follow the stored order, which the boot menu's entries rely on.
    REQUIRE(BootOptions.size() == 2);
    CHECK((BootOptions[0].number == 1 && BootOptions[1].number == 2));

    CHECK(DeleteBootOption(2) == EFI_SUCCESS);
    DeleteRemovedOptionVariables();
    CHECK(sim::FindVariable(u"Boot0002", EFI_GLOBAL_VARIABLE) == nullptr);
    CHECK(sim::FindVariable(u"Boot0001", EFI_GLOBAL_VARIABLE) != nullptr);
}

TEST_CASE("a key option's row ORs its keys, and one shorter than its keys is skipped")
{
    sim::StartDriver();
    AddBootOption(5);
    const auto& boot = sim::FindVariable(u"Boot0005", EFI_GLOBAL_VARIABLE)->data;
    uint32_t crc = 0;
    BootServices->CalculateCrc32(boot.data(), boot.size(), &crc);
    const auto keyOption = [crc](uint32_t keyData, std::vector<uint16_t> keys) {
        std::vector<uint8_t> bytes(10 + 2 * keys.size());
        std::memcpy(bytes.data(), &keyData, 4);
        std::memcpy(bytes.data() + 4, &crc, 4);
        bytes[8] = 5;
        if (!keys.empty())
            std::memcpy(bytes.data() + 10, keys.data(), 2 * keys.size());
        return bytes;
    };
    SeedVariable(u"Key0000", EFI_GLOBAL_VARIABLE, keyOption(0x40000100, {SCAN_F1, 0}));
    SeedVariable(u"Key0001", EFI_GLOBAL_VARIABLE, keyOption(0x00000000, {}));
    SeedVariable(u"Key0002", EFI_GLOBAL_VARIABLE, keyOption(0x80000000, {SCAN_F2, 0}));
    ScanHotKeyBootOptions();
    REQUIRE(HotKeyBootTable.size() == 2);
    CHECK(HotKeyBootTable[0].scanCode == SCAN_F1);
    CHECK(HotKeyBootTable[0].shiftState == 0x80000003);
    CHECK(HotKeyBootTable[1].scanCode == 0);
    CHECK(HotKeyBootTable[1].shiftState == 0x80000000);
    CHECK(sim::FindVariable(u"BootOptionSupport", EFI_GLOBAL_VARIABLE)->data == std::vector<uint8_t>{1, 0, 0, 0});
}

TEST_CASE("hidden options move behind the shown ones, which keep their order")
{
    Vector<BOOT_OPTION> list;
    for (uint16_t number = 1; number <= 5; ++number) {
        BOOT_OPTION option;
        option.number = number;
        option.attributes = LOAD_OPTION_ACTIVE | (number == 1 || number == 3 ? LOAD_OPTION_HIDDEN : 0);
        REQUIRE(list.Append(std::move(option)));
    }
    Vector<uint16_t> order;
    for (const uint16_t number : {1, 2, 3, 4, 5, 9})
        REQUIRE(order.Append(number));
    MoveHiddenOptionsLast(list, order);
    // 9 has no option, so it counts as shown.
    CHECK(std::vector(order.begin(), order.end()) == std::vector<uint16_t>{2, 4, 5, 9, 3, 1});
}
