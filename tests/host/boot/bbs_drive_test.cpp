// A BBS device that the compatibility support lists without a device path of its own: its disk is found among the
// Block I/O devices by the legacy drive node on the disk's path.
#include "engine/boot/boot_options.h"
#include "engine/boot/legacy_groups.h"
#include "tests/firmware/images.h"
#include "tests/firmware/legacy_bios.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <cstring>

using namespace fixture;

namespace {

constexpr EFI_GUID LegacyVendor = "A56074DB-65FE-45F7-BD21-2D2BDD8E9652"_guid;

std::vector<uint8_t> Node(uint8_t type, uint8_t subType, std::vector<uint8_t> data)
{
    std::vector<uint8_t> node{type, subType, static_cast<uint8_t>(4 + data.size()), 0};
    node.insert(node.end(), data.begin(), data.end());
    return node;
}

// The drive node: bus, device, function, and the drive number as 64 bits.
std::vector<uint8_t> DrivePath(uint8_t bus, uint8_t device, uint8_t function, uint8_t drive)
{
    return sim::MakePath({Node(HARDWARE_DEVICE_PATH, HW_PCI_DP, {function, device}),
                          Node(BBS_DEVICE_PATH, 9, {bus, device, function, drive, 0, 0, 0, 0, 0, 0, 0})});
}

std::vector<uint8_t> BbsPath(uint16_t type)
{
    return sim::MakePath({Node(BBS_DEVICE_PATH, BBS_BBS_DP, {static_cast<uint8_t>(type), 0, 0, 0})});
}

std::vector<uint8_t> Group(uint32_t type, std::vector<uint16_t> entries)
{
    std::vector<uint8_t> bytes(6);
    std::memcpy(bytes.data(), &type, 4);
    const auto length = static_cast<uint16_t>(2 + 2 * entries.size());
    std::memcpy(bytes.data() + 4, &length, 2);
    for (const uint16_t entry : entries) {
        bytes.push_back(static_cast<uint8_t>(entry));
        bytes.push_back(static_cast<uint8_t>(entry >> 8));
    }
    return bytes;
}

} // namespace

TEST_CASE("a BBS disk without a device path takes its size from the disk whose drive node names it")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    // Two disks on the same controller, told apart by their drive numbers; one on another function.
    sim::AddDisk(DrivePath(0, 0x11, 0, 0x80), false, false, 32);
    sim::AddDisk(DrivePath(0, 0x11, 0, 0x81), false, false, 128);
    sim::AddDisk(DrivePath(0, 0x11, 1, 0x82), false, false, 256);
    sim::AddBbsDevice(nullptr, "Second disk", {0, 0x11, 0, 0x81}, 2);
    sim::AddBbsDevice(nullptr, "First disk", {0, 0x11, 0, 0x80}, 2);
    sim::AddBbsDevice(nullptr, "No such disk", {0, 0x12, 0, 0x80}, 2);
    sim::AddBbsDevice(nullptr, "Optical", {0, 0x11, 1, 0x82}, 3);
    SeedVariable(u"Boot0001", EFI_GLOBAL_VARIABLE, LoadOption(1, u"Hard disks", BbsPath(2)));
    SeedVariable(u"Boot0002", EFI_GLOBAL_VARIABLE, LoadOption(1, u"Optical", BbsPath(3)));
    SeedOrder(u"BootOrder", {1, 2});
    SeedVariable(u"LegacyDevOrder", LegacyVendor, [] {
        std::vector<uint8_t> groups = Group(2, {0, 1, 2});
        const std::vector<uint8_t> optical = Group(3, {3});
        groups.insert(groups.end(), optical.begin(), optical.end());
        return groups;
    }());
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);

    const BOOT_OPTION* disks = FindBootOption(1);
    REQUIRE(disks);
    REQUIRE(disks->devices.size() == 3);
    CHECK(WideView{disks->devices[0].name} == u"Second disk (128MB) ");
    CHECK(WideView{disks->devices[1].name} == u"First disk (32MB) ");
    CHECK(WideView{disks->devices[2].name} == u"No such disk");
    // A CD shows no size, even when a disk's node names it.
    const BOOT_OPTION* optical = FindBootOption(2);
    REQUIRE(optical);
    REQUIRE(optical->devices.size() == 1);
    CHECK(WideView{optical->devices[0].name} == u"Optical");
}
