/*
 * Simulates the legacy BIOS protocol over tables that the test fills. TheLegacyBios installs the
 * protocol once and gives access to the tables, and AddBbsDevice appends a boot entry and writes
 * its name into simulated memory.
 */
#include "tests/firmware/legacy_bios.h"

#include "common/services.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/hardware.h"

namespace sim {
namespace {

struct State {
    LegacyBios bios;
    EFI_LEGACY_BIOS_PROTOCOL protocol{};
    bool installed = false;
    uint64_t nextName = 0x9F000; // the option ROMs' names, below 1 MB
};

State& TheState()
{
    return Lasting<State>();
}

// Hands out pointers into the vectors themselves, so a device added later can leave an earlier
// caller's table pointer dangling.
EFI_STATUS GetBbsInfo(EFI_LEGACY_BIOS_PROTOCOL*, uint16_t* hddCount, void** hddInfo, uint16_t* bbsCount,
                      BBS_TABLE** bbsTable)
{
    LegacyBios& bios = TheState().bios;
    *hddCount = static_cast<uint16_t>(bios.hddInfo.size() / 1045);
    *hddInfo = bios.hddInfo.data();
    *bbsCount = static_cast<uint16_t>(bios.bbs.size());
    *bbsTable = bios.bbs.data();
    return EFI_SUCCESS;
}

EFI_STATUS LegacyBoot(EFI_LEGACY_BIOS_PROTOCOL*, const EFI_DEVICE_PATH_PROTOCOL* path, uint32_t, void*)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(path);
    // Length is that of the path's first node, so that node alone is recorded.
    TheState().bios.booted.emplace_back(bytes, bytes + path->Length);
    return EFI_DEVICE_ERROR;
}

} // namespace

LegacyBios& TheLegacyBios()
{
    State& state = TheState();
    if (!state.installed) {
        state.installed = true;
        state.protocol.GetBbsInfo = GetBbsInfo;
        state.protocol.LegacyBoot = LegacyBoot;
        EFI_HANDLE handle = nullptr;
        InstallProtocol(handle, EFI_LEGACY_BIOS_PROTOCOL::Guid, &state.protocol);
    }
    return state.bios;
}

void AddBbsDevice(EFI_HANDLE device, std::string_view name, BbsDriveLocation location, uint16_t deviceType)
{
    LegacyBios& bios = TheLegacyBios();
    BBS_TABLE entry{};
    entry.IBV1 = reinterpret_cast<uintptr_t>(device);
    entry.Bus = location.bus;
    entry.Device = location.device;
    entry.Function = location.function;
    entry.AssignedDriveNumber = location.driveNumber;
    entry.DeviceType = deviceType;
    if (!name.empty()) {
        // A reference, so each name begins where the last one ended. The first, "HDD", is at
        // 9F00:0 and takes four bytes with its terminator, which puts the next at 9F00:4.
        uint64_t& address = TheState().nextName;
        entry.DescStringSegment = static_cast<uint16_t>(address >> 4);
        entry.DescStringOffset = static_cast<uint16_t>(address & 0xF);
        for (const char c : name)
            TheHardware().memory[address++] = static_cast<uint8_t>(c);
        TheHardware().memory[address++] = 0;
    }
    bios.bbs.push_back(entry);
}

} // namespace sim
