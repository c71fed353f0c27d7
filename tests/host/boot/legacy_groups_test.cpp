// Legacy boot options on a platform with a Legacy BIOS: each option's group of devices in "LegacyDevOrder", the
// device names, and the stored form that saving writes back.
#include "common/services.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/boot_order_edit.h"
#include "engine/boot/legacy_groups.h"
#include "engine/boot/setup_variables.h"
#include "tests/firmware/legacy_bios.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <cstring>
#include <list>

using namespace fixture;

namespace {

constexpr EFI_GUID LegacyVendor = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;
constexpr EFI_GUID DisabledDevsVendor = "B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"_guid;

std::vector<uint8_t> Node(uint8_t type, uint8_t subType, std::vector<uint8_t> data)
{
    std::vector<uint8_t> node{type, subType, static_cast<uint8_t>(4 + data.size()), 0};
    node.insert(node.end(), data.begin(), data.end());
    return node;
}

const std::vector<uint8_t> Pci = Node(HARDWARE_DEVICE_PATH, HW_PCI_DP, {0, 0x1F});

std::vector<uint8_t> BbsPath(uint16_t type)
{
    return sim::MakePath({Node(BBS_DEVICE_PATH, BBS_BBS_DP, {static_cast<uint8_t>(type), 0, 0, 0})});
}

// A device with a device path and nothing else.
EFI_HANDLE PathOnlyDevice(std::vector<uint8_t> path)
{
    static std::list<std::vector<uint8_t>> paths;
    EFI_HANDLE handle = nullptr;
    InstallProtocol(handle, DevicePath::Guid, paths.emplace_back(std::move(path)).data());
    return handle;
}

std::vector<uint8_t> Groups(std::initializer_list<std::pair<uint32_t, std::vector<uint16_t>>> groups)
{
    std::vector<uint8_t> bytes;
    for (const auto& [type, entries] : groups) {
        const auto put = [&bytes](const auto& value) {
            const auto* raw = reinterpret_cast<const uint8_t*>(&value);
            bytes.insert(bytes.end(), raw, raw + sizeof(value));
        };
        put(type);
        put(static_cast<uint16_t>(2 + 2 * entries.size()));
        for (const uint16_t entry : entries)
            put(entry);
    }
    return bytes;
}

std::vector<uint8_t> Stored(std::u16string_view name, const EFI_GUID& vendor)
{
    const auto* variable = sim::FindVariable(name, vendor);
    return variable ? variable->data : std::vector<uint8_t>{};
}

// BBS 0 a named disk, 1 a USB device, 2 the primary slave with a disk behind it, 3 a disk the user disabled.
struct LegacyMachine {
    std::vector<uint8_t> usbPath = sim::MakePath({Pci, Node(MESSAGING_DEVICE_PATH, MSG_USB_DP, {3, 0})});
    std::vector<uint8_t> atapiPath = sim::MakePath({Pci, Node(MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, {0, 1, 0, 0})});
    std::vector<uint8_t> disabledPath =
        sim::MakePath({Pci, Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, {4, 0, 0, 0, 0, 0})});
    std::vector<uint8_t> namedPath = sim::MakePath({Pci, Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, {1, 0, 0, 0, 0, 0})});

    LegacyMachine()
    {
        sim::StartDriver();
        sim::AddBbsDevice(PathOnlyDevice(namedPath), "Disk A");
        sim::AddBbsDevice(PathOnlyDevice(usbPath));
        sim::AddBbsDevice(sim::AddDisk(atapiPath, false, false, 64).handle);
        sim::AddBbsDevice(PathOnlyDevice(disabledPath));
        SeedVariable(u"DisabledDevs", DisabledDevsVendor, disabledPath, 3);
        SeedVariable(u"Boot0001", EFI_GLOBAL_VARIABLE, LoadOption(1, u"Hard disks", BbsPath(2)));
        AddBootOption(2);
        SeedVariable(u"Boot0003", EFI_GLOBAL_VARIABLE, LoadOption(1, u"Floppies", BbsPath(1)));
        SeedVariable(u"Boot0004", EFI_GLOBAL_VARIABLE, LoadOption(1, u"Optical", BbsPath(3)));
        SeedOrder(u"BootOrder", {1, 2, 3, 4});
    }
};

} // namespace

TEST_CASE("each legacy option takes its group, with names, re-enabled devices and disabled ones last")
{
    LegacyMachine machine;
    // Index 9 lies past the BBS table; 0xFF02 is not in "DisabledDevs", 0xFF03 is.
    SeedVariable(u"LegacyDevOrder", LegacyVendor, Groups({{3, {0x0001}}, {2, {0xFF03, 0x0009, 0xFF02, 0x0000}}}));
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);

    CHECK(StoredOrder() == std::vector<uint16_t>{1, 2, 4});
    CHECK(Stored(u"LegacyDevOrder", LegacyVendor) == Groups({{2, {0x0002, 0x0000, 0xFF03}}, {3, {0x0001}}}));
    CHECK(Stored(u"LegacyDev", LegacyVendor) == std::vector<uint8_t>{2, 0});
    CHECK(Stored(u"LegacyGroup", LegacyVendor) == std::vector<uint8_t>{0, 0});

    const BOOT_OPTION* disks = FindBootOption(1);
    REQUIRE(disks->devices.size() == 3);
    CHECK(disks->groupOffset == 0);
    CHECK(WideView{disks->devices[0].name} == u"Primary Slave HDD (64MB) ");
    CHECK(WideView{disks->devices[1].name} == u"Disk A");
    CHECK(WideView{disks->devices[2].name} == u"USB SATA Device 4 HDD");
    const BOOT_OPTION* optical = FindBootOption(4);
    CHECK(optical->groupOffset == 12);
    REQUIRE(optical->devices.size() == 1);
    CHECK(WideView{optical->devices[0].name} == u"USB 3 CD/DVD ROM");
    CHECK(FindBootOption(3)->deviceCount == 0);
    CHECK(CountBootEntries() == 5);
    CHECK(WideView{GetBootEntryName(1)} == u"Disk A");
}

TEST_CASE("deleting an option in front of the current legacy group keeps that group current")
{
    LegacyMachine machine;
    SeedVariable(u"LegacyDevOrder", LegacyVendor, Groups({{2, {0x0000}}, {3, {0x0001}}}));
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    SelectLegacyGroup(1);
    REQUIRE(CurrentLegacyGroup);
    const uint16_t current = CurrentLegacyGroup->number;
    REQUIRE(DeleteBootOption(2) == EFI_SUCCESS);
    REQUIRE(FindBootOption(2) == nullptr);
    REQUIRE(CurrentLegacyGroup);
    CHECK(CurrentLegacyGroup->number == current);
}

TEST_CASE("a stored legacy order that runs past its end leaves both orders as they were")
{
    LegacyMachine machine;
    std::vector<uint8_t> broken = Groups({{2, {0x0000}}, {3, {0x0001}}});
    broken[12] = 0x20; // the second group claims more than the variable holds
    SeedVariable(u"LegacyDevOrder", LegacyVendor, broken);
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    CHECK(StoredOrder() == std::vector<uint16_t>{1, 2, 3, 4});
    CHECK(Stored(u"LegacyDevOrder", LegacyVendor) == broken);
    CHECK(sim::FindVariable(u"LegacyDev", LegacyVendor) == nullptr);
}

TEST_CASE("saving writes devices taken out of a group as disabled entries and lists them in DisabledDevs")
{
    LegacyMachine machine;
    SeedVariable(u"LegacyDevOrder", LegacyVendor, Groups({{2, {0x0002, 0x0000, 0x0003}}, {3, {0x0001}}}));
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    const uint16_t M = BootDisabledMarker;

    SUBCASE("a device disabled in setup")
    {
        const std::vector<uint8_t> working = Groups({{2, {0x0002, M, M}}, {3, {0x0001}}});
        REQUIRE(SaveLegacyDevOrder(working) == EFI_SUCCESS);
        CHECK(Stored(u"LegacyDevOrder", LegacyVendor) == Groups({{2, {0x0002, 0xFF00, 0xFF03}}, {3, {0x0001}}}));
        std::vector<uint8_t> listed = machine.namedPath;
        listed.insert(listed.end(), machine.disabledPath.begin(), machine.disabledPath.end());
        CHECK(Stored(u"DisabledDevs", DisabledDevsVendor) == listed);
        Bytes cached;
        REQUIRE(ReadSetupVariable(VariableLegacyDevOrder, cached));
        CHECK(std::vector<uint8_t>(cached.begin(), cached.end()) == working);
    }
    SUBCASE("every device enabled deletes DisabledDevs")
    {
        REQUIRE(SaveLegacyDevOrder(Groups({{2, {0x0000, 0x0002, 0x0003}}, {3, {0x0001}}})) == EFI_SUCCESS);
        CHECK(Stored(u"LegacyDevOrder", LegacyVendor) == Groups({{2, {0x0000, 0x0002, 0x0003}}, {3, {0x0001}}}));
        CHECK(sim::FindVariable(u"DisabledDevs", DisabledDevsVendor) == nullptr);
    }
    SUBCASE("a walk that ends early changes and writes nothing")
    {
        const std::vector<uint8_t> before = Stored(u"LegacyDevOrder", LegacyVendor);
        std::vector<uint8_t> broken = Groups({{2, {0x0000, 0x0002, M}}, {3, {0x0001}}});
        broken.resize(broken.size() - 2); // the second group runs past the value
        FindBootOption(4)->groupOffset = 12;
        CHECK(SaveLegacyDevOrder(broken) == EFI_SUCCESS);
        CHECK(Stored(u"LegacyDevOrder", LegacyVendor) == before);
        CHECK(FindBootOption(1)->groupOffset == 0);
        CHECK(Stored(u"DisabledDevs", DisabledDevsVendor) == machine.disabledPath);
    }
}

TEST_CASE("in the platform's language a group that starts disabled says so, and its devices name their place")
{
    LegacyMachine machine;
    SeedVariable(u"PlatformLang", EFI_GLOBAL_VARIABLE, std::vector<uint8_t>{'d', 'e', '-', 'D', 'E', 0});
    SeedVariable(u"LegacyDevOrder", LegacyVendor, Groups({{2, {0x0002, 0x0000, 0x0003}}, {3, {0x0001}}}));
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    const BOOT_OPTION& disks = *FindBootOption(1);
    CHECK(WideView{disks.devices[0].name} == u"Primärer Slave HDD (64MB) ");
    CHECK(GetBootOptionName(disks) == u"Primärer Slave HDD (64MB) ");
    const uint16_t M = BootDisabledMarker;
    REQUIRE(SetSetupVariable(VariableLegacyDevOrder, Groups({{2, {M, M, M}}, {3, {0x0001}}})) == EFI_SUCCESS);
    CHECK(GetBootOptionName(disks) == u"In BBS-Reihenfolge deaktiviert");
}

TEST_CASE("a legacy device is described by its last messaging node")
{
    sim::StartDriver();
    std::vector<uint8_t> hddInfo(2 * 1045, 0);
    hddInfo[1045 + 21 + 512 + 152] = 0x04; // channel 1, second drive: serial ATA
    const std::vector<uint8_t> mac(33, 0);
    std::vector<uint8_t> macData = mac;
    for (uint8_t i = 0; i < 6; ++i)
        macData[i] = static_cast<uint8_t>(0x50 + i);
    struct Case {
        std::vector<uint8_t> node;
        uint16_t bbsIndex;
        const char16_t* text;
    };
    const Case cases[] = {
        {Node(MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, {1, 0, 0, 0}), 1, u"Secondary Master"},
        {Node(MESSAGING_DEVICE_PATH, MSG_ATAPI_DP, {1, 1, 0, 0}), 4, u"SATA 3"},
        {Node(MESSAGING_DEVICE_PATH, MSG_SCSI_DP, {2, 0, 5, 0}), 1, u"SCSI 2 LUN 5"},
        {Node(MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, {0, 0, 0, 0, 8, 6, 0x50}), 1, u"USB 8h - Mass Storage Device"},
        {Node(MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, macData), 1, u"Mac: 50:51:52:53:54:55"},
        {Node(MESSAGING_DEVICE_PATH, MSG_IPv4_DP, {0, 0, 0, 0, 0, 0, 0, 0, 0x39, 0x30}), 1,
         u"Network IPv4 Device 12345"},
        {Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, {2}), 1, nullptr}, // cut short
        {Node(MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, {1, 0, 0, 0}), 1, nullptr},
    };
    for (const Case& c : cases) {
        CAPTURE(c.text);
        const std::vector<uint8_t> path = sim::MakePath({Pci, c.node});
        const WideString text =
            DescribeLegacyDevicePath(reinterpret_cast<const DevicePath*>(path.data()), c.bbsIndex, hddInfo);
        if (c.text)
            CHECK(text == WideView{c.text});
        else
            CHECK(!text);
    }
}

TEST_CASE("a group matches an option by the device path the option keeps after its BBS node")
{
    sim::StartDriver();
    const std::vector<uint8_t> devicePath = sim::MakePath({Pci, Node(MESSAGING_DEVICE_PATH, MSG_USB_DP, {1, 0})});
    const EFI_HANDLE device = PathOnlyDevice(devicePath);
    const auto optionWith = [](std::vector<uint8_t> second) {
        std::vector<uint8_t> path = BbsPath(2);
        path[path.size() - 3] = END_INSTANCE_DEVICE_PATH_SUBTYPE;
        path.insert(path.end(), second.begin(), second.end());
        return *ParseLoadOption(1, LoadOption(1, u"Disks", path));
    };
    const std::vector<uint8_t> other = sim::MakePath({Node(ACPI_DEVICE_PATH, ACPI_DP, std::vector<uint8_t>(8, 0))});
    const BOOT_OPTION single = *ParseLoadOption(1, LoadOption(1, u"Disks", BbsPath(2)));
    CHECK(MatchLegacyGroup(single, 2, device));
    CHECK(MatchLegacyGroup(optionWith(devicePath), 2, device));
    CHECK(MatchLegacyGroup(optionWith(other), 2, nullptr));
    // The device's path differs, and its first node is of neither BBS type.
    CHECK(!MatchLegacyGroup(optionWith(other), 2, device));
    CHECK(MatchLegacyGroup(optionWith(other), HARDWARE_DEVICE_PATH, device));
}

TEST_CASE("booting a legacy entry puts its device first and numbers the other groups' devices in order")
{
    LegacyMachine machine;
    SeedVariable(u"LegacyDevOrder", LegacyVendor, Groups({{2, {0x0002, 0x0000, 0xFF03}}, {3, {0x0001}}}));
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    // Entry 1 is the second device of the hard-disk group, BBS index 0.
    CHECK(LaunchBootEntry(1) == EFI_DEVICE_ERROR);
    const sim::LegacyBios& bios = sim::TheLegacyBios();
    std::vector<uint16_t> priorities;
    for (const BBS_TABLE& entry : bios.bbs)
        priorities.push_back(static_cast<uint16_t>(entry.BootPriority));
    CHECK(priorities == std::vector<uint16_t>{0, 2, 1, BBS_DO_NOT_BOOT_FROM});
    // When the boot returns, the board's hook boots the option again once for each further device of its group.
    REQUIRE(bios.booted.size() == 3);
    // The simulated Legacy BIOS keeps the path's first node, the BBS node of the option.
    const std::vector<uint8_t> path = BbsPath(2);
    for (const auto& booted : bios.booted)
        CHECK(booted == std::vector<uint8_t>(path.begin(), path.begin() + 8));
}
