#include "board/devices/board_devices.h"

#include "common/debug.h"
#include "common/services.h"
#include "protocols/board_platform_register.h"
#include "protocols/chipset_link.h"
#include "protocols/cpu_name.h"
#include "protocols/hwm_register.h"
#include "protocols/hwm_sensor.h"
#include "protocols/memory_module_info.h"
#include "protocols/memory_profile.h"
#include "protocols/system_clock_info.h"
#include "protocols/voltage_readout.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace board {
namespace {

// The nominal value of each of the nine rails, in the rail table's order.
constexpr uint64_t RailNominal[] = {1050, 1800, 1350, 1000, 950, 1100, 2500, 1200, 1500};
static_assert(std::size(RailNominal) == std::size(VoltageRails));

DeviceReadings readings{
    3625, 1000, 36250, 1600, 16384, 412,   318,
    1180, 760,  1212,  3344, 5040,  12096, {1050, 1800, 1350, 1000, 950, 1100, 2500, 1200, 1500},
    true,
};

SYSTEM_CLOCK_INFO_PROTOCOL clockInfo{};
EFI_EVENT driftTimer = nullptr;
uint32_t seconds = 0;

// A slow triangle of the given period and height around zero.
int32_t Wave(uint32_t second, uint32_t period, int32_t height)
{
    const uint32_t phase = second % period;
    const int32_t half = static_cast<int32_t>(period / 2);
    const int32_t position = static_cast<int32_t>(phase);
    const int32_t rise = position < half ? position : 2 * half - position;
    return (rise * 2 * height) / (half ? half : 1) - height;
}

void PublishClocks()
{
    clockInfo = {readings.processorMhz, readings.referenceClock, readings.ratio, readings.memoryMhz, readings.memoryMb};
}

void OnDriftTick(EFI_EVENT, void*)
{
    if (readings.drifting)
        DriftReadings(++seconds);
}

int32_t ReadTemperature(uint16_t sensor)
{
    switch (sensor) {
    case SensorProcessorTemperature:
        return readings.processorTenths;
    case SensorBoardTemperature:
        return readings.boardTenths;
    default:
        return 0;
    }
}

int32_t ReadVoltage(uint16_t sensor)
{
    switch (sensor) {
    case SensorCoreVoltage:
        return readings.coreMv;
    case Sensor3V3:
        return readings.rail3v3Mv;
    case Sensor5V:
        return readings.rail5vMv;
    case Sensor12V:
        return readings.rail12vMv;
    default:
        return 0;
    }
}

int32_t ReadFanSpeed(uint16_t sensor)
{
    switch (sensor) {
    case SensorProcessorFan:
        return readings.processorFanRpm;
    case SensorChassisFan:
        return readings.chassisFanRpm;
    default:
        return 0;
    }
}

HWM_SENSOR_PROTOCOL sensors{ReadTemperature, ReadVoltage, ReadFanSpeed};

template <size_t Rail>
EFI_STATUS ReadRail(uint64_t* millivolts)
{
    if (!millivolts)
        return EFI_INVALID_PARAMETER;
    *millivolts = readings.railMv[Rail];
    return EFI_SUCCESS;
}

template <size_t... Rails>
constexpr auto MakeRails(std::index_sequence<Rails...>)
{
    return std::array<VOLTAGE_READOUT_PROTOCOL, sizeof...(Rails)>{VOLTAGE_READOUT_PROTOCOL{ReadRail<Rails>}...};
}
auto rails = MakeRails(std::make_index_sequence<std::size(VoltageRails)>{});

// The processor's own brand text where it has one.
char processorName[49] = "Velk Virtual Processor";

void ReadBrandString()
{
#if defined(__x86_64__)
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
    __asm__ volatile("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0x80000000u), "c"(0u));
    if (eax < 0x80000004u)
        return;
    char brand[49] = {};
    for (uint32_t leaf = 0; leaf < 3; ++leaf) {
        __asm__ volatile("cpuid" : "=a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx) : "a"(0x80000002u + leaf), "c"(0u));
        const uint32_t words[] = {eax, ebx, ecx, edx};
        std::memcpy(brand + 16 * leaf, words, sizeof(words));
    }
    const char* start = brand;
    while (*start == ' ')
        ++start;
    if (*start)
        std::memmove(processorName, start, std::strlen(start) + 1);
#endif
}

CPU_NAME_RECORD nameRecord{{0, 0}, processorName};

EFI_STATUS GetName(CPU_NAME_PROTOCOL*, uint64_t, CPU_NAME_RECORD** record)
{
    if (!record)
        return EFI_INVALID_PARAMETER;
    *record = &nameRecord;
    return EFI_SUCCESS;
}

CPU_NAME_PROTOCOL cpuName{GetName};

EFI_STATUS GetModule(uint8_t slot, MEMORY_MODULE_RECORD* record)
{
    if (!record)
        return EFI_INVALID_PARAMETER;
    if (slot > 1)
        return EFI_NOT_FOUND;
    *record = {};
    constexpr char16_t name[] = u"DDR4-3200 UDIMM";
    std::memcpy(record->Name, name, sizeof(name));
    record->SizeMb = readings.memoryMb / 2;
    record->SpeedMhz = readings.memoryMhz;
    return EFI_SUCCESS;
}

MEMORY_MODULE_INFO_PROTOCOL modules{GetModule};

uint8_t activeProfile = 0xFF;
MEMORY_PROFILE_PROTOCOL profiles{};

uint8_t GetProfileKind()
{
    return BothProfiles;
}

// The option index is that of the selector's list for two profiles: 0 and 1 the profiles, 2 "Disabled".
void SelectProfile(uint8_t option)
{
    activeProfile = option < 2 ? option : 0xFF;
    constexpr const char16_t* names[] = {u"DDR4-3200 CL16-18-18-38", u"DDR4-3000 CL15-17-17-35"};
    const char16_t* name = activeProfile == 0xFF ? u"" : names[activeProfile];
    std::memset(profiles.ActiveName, 0, sizeof(profiles.ActiveName));
    for (size_t i = 0; name[i] && i + 1 < std::size(profiles.ActiveName); ++i)
        profiles.ActiveName[i] = name[i];
}

void GetActiveProfile(uint8_t* option)
{
    if (option)
        *option = activeProfile;
}

// Eight banks of the fan controller, each of 256 byte registers.
uint8_t hwmBanks[8][256];

// The fans' top speeds, reached at full duty.
constexpr int32_t FanTopRpm[2] = {2400, 1600};

void FollowFanCurves();

EFI_STATUS ReadHwmRegister(uint8_t bank, uint8_t reg, uint8_t* value)
{
    if (!value || bank >= std::size(hwmBanks))
        return EFI_INVALID_PARAMETER;
    *value = hwmBanks[bank][reg];
    return EFI_SUCCESS;
}

constexpr uint8_t LoadRegister = 0x0A;
constexpr uint8_t LoadBit = 0x80;
constexpr uint8_t FirstMarkRegister = 0x15;

// What a fan's curve registers hold, and how fast it turns with them: the chip's trace, for whoever reads the log.
void TraceFanCurve(uint8_t fan, const char* what)
{
    const uint8_t* curve = &hwmBanks[0][0x60 + 8 * (fan - 1)];
    const uint8_t* segment = &hwmBanks[2][0x10 + 16 * (fan - 1)];
    const int32_t rpm = fan == 1 ? readings.processorFanRpm : readings.chassisFanRpm;
    const int32_t degrees = (fan == 1 ? readings.processorTenths : readings.boardTenths) / 10;
    PrintDebugMessage("Board: fan %d %a: %02x %02x %02x %02x %02x %02x, %02x %02x; %d rpm at %d C\n", uint32_t{fan},
                      what, uint32_t{curve[0]}, uint32_t{curve[1]}, uint32_t{curve[2]}, uint32_t{curve[3]},
                      uint32_t{curve[4]}, uint32_t{curve[5]}, uint32_t{segment[0]}, uint32_t{segment[1]},
                      static_cast<uint32_t>(rpm), static_cast<uint32_t>(degrees));
}

EFI_STATUS WriteHwmRegister(uint8_t bank, uint8_t reg, uint8_t value)
{
    if (bank >= std::size(hwmBanks))
        return EFI_INVALID_PARAMETER;
    const uint8_t old = hwmBanks[bank][reg];
    hwmBanks[bank][reg] = value;
    FollowFanCurves();
    // The load strobe takes the curves of the marked fans; a start duty of full runs the fan flat out at once.
    if (bank == 0 && reg == LoadRegister && (value & LoadBit) && !(old & LoadBit)) {
        for (uint8_t fan = 1; fan <= 2; ++fan) {
            if (hwmBanks[0][FirstMarkRegister + fan - 1] & LoadBit)
                TraceFanCurve(fan, "curve loaded");
        }
    } else if (bank == 0 && (reg == 0x63 || reg == 0x6B) && value == 0xFF && old != 0xFF) {
        TraceFanCurve(reg == 0x63 ? 1 : 2, "at full duty");
    }
    return EFI_SUCCESS;
}

// The chip starts with a gentle two-point curve on both fans until the firmware programs its own.
void ResetFanController()
{
    std::memset(hwmBanks, 0, sizeof(hwmBanks));
    for (uint8_t m = 0; m < 2; ++m) {
        uint8_t* curve = &hwmBanks[0][0x60 + 8 * m];
        curve[0] = 0x80;
        curve[1] = 30;
        curve[2] = 75;
        curve[3] = 90;
        curve[4] = 28; // 3.5 duty steps a degree
    }
}

// The fans spin up or down with their duty; the wave is the bearing's small unrest.
void FollowFanCurves()
{
    if (!readings.drifting)
        return;
    const int32_t wave = Wave(seconds, 24, 15);
    readings.processorFanRpm = FanTopRpm[0] * static_cast<int32_t>(FanDutyAt(1, readings.processorTenths / 10)) / 255;
    readings.chassisFanRpm = FanTopRpm[1] * static_cast<int32_t>(FanDutyAt(2, readings.boardTenths / 10)) / 255;
    if (readings.processorFanRpm)
        readings.processorFanRpm += wave;
    if (readings.chassisFanRpm)
        readings.chassisFanRpm += wave / 2;
}

HWM_REGISTER_PROTOCOL hwmRegisters{{}, ReadHwmRegister, WriteHwmRegister};

// The virtual machine's disks hang off the root complex itself: no root port leads to a chipset.
CHIPSET_LINK_RECORD chipsetRecord{{}, 0xFF};
CHIPSET_LINK_PROTOCOL chipsetLink{{}, &chipsetRecord};

// Variant 0 by default: a memory controller that shows no timing registers, as in the virtual machine.
uint8_t platformVariantRegister = 0x00;
constexpr uint16_t PlatformVariantRegister = 0x83B0;

EFI_STATUS ReadPlatformRegister(BOARD_PLATFORM_REGISTER_PROTOCOL*, uint16_t reg, uint8_t* value)
{
    if (!value)
        return EFI_INVALID_PARAMETER;
    if (reg != PlatformVariantRegister)
        return EFI_NOT_FOUND;
    *value = platformVariantRegister;
    return EFI_SUCCESS;
}

BOARD_PLATFORM_REGISTER_PROTOCOL platformRegisters{nullptr, ReadPlatformRegister};

} // namespace

DeviceReadings& Readings()
{
    return readings;
}

void DriftReadings(uint32_t second)
{
    readings.referenceClock = static_cast<uint32_t>(1000 + Wave(second, 7, 1));
    // The multiplier in thousandths times the reference clock in tenths of a MHz.
    readings.processorMhz = static_cast<uint32_t>(uint64_t{readings.ratio} * readings.referenceClock / 10000);
    readings.processorTenths = 412 + Wave(second, 40, 35);
    readings.boardTenths = 318 + Wave(second, 90, 12);
    readings.coreMv = 1212 + Wave(second, 5, 12);
    readings.rail3v3Mv = 3344 + Wave(second, 11, 16);
    readings.rail5vMv = 5040 + Wave(second, 13, 20);
    readings.rail12vMv = 12096 + Wave(second, 17, 48);
    for (size_t i = 0; i < std::size(readings.railMv); ++i)
        readings.railMv[i] = RailNominal[i] + static_cast<uint64_t>(Wave(second + static_cast<uint32_t>(i), 6, 6) + 6);
    PublishClocks();
    FollowFanCurves();
}

void SetPlatformVariantRegister(uint8_t value)
{
    platformVariantRegister = value;
}

uint32_t FanDutyAt(uint8_t fan, int32_t degrees)
{
    if (fan < 1 || fan > 2)
        return 0;
    const uint8_t* curve = &hwmBanks[0][0x60 + 8 * (fan - 1)];
    const uint8_t* segment = &hwmBanks[2][0x10 + 16 * (fan - 1)];
    // A control value other than 0x80 is the temperature below which the fan stands still.
    if (curve[0] != 0x80 && degrees < curve[0])
        return 0;
    const int32_t first = curve[1], last = curve[2], start = curve[3];
    const int32_t slope = curve[4] & 0x7F;
    if (start == 0xFF || degrees >= last)
        return 255;
    if (degrees <= first)
        return start;
    int32_t eighths = slope * (degrees - first);
    if ((segment[1] & 0x80) && degrees > segment[0]) {
        // The second segment's change is a seven-bit two's complement number.
        const int32_t change = (segment[1] & 0x40) ? (segment[1] & 0x7F) - 128 : segment[1] & 0x7F;
        eighths += change * (degrees - segment[0]);
    }
    return static_cast<uint32_t>(std::clamp(start + eighths / 8, 0, 255));
}

void InstallBoardDevices()
{
    ReadBrandString();
    profiles = {GetProfileKind, SelectProfile, GetActiveProfile, {}};
    SelectProfile(2);
    ResetFanController();
    DriftReadings(0);
    struct Install {
        const EFI_GUID& guid;
        const void* interface;
    };
    const Install installs[] = {
        {SYSTEM_CLOCK_INFO_PROTOCOL::Guid, &clockInfo},
        {HWM_SENSOR_PROTOCOL::Guid, &sensors},
        {CPU_NAME_PROTOCOL::Guid, &cpuName},
        {MEMORY_MODULE_INFO_PROTOCOL::Guid, &modules},
        {MEMORY_PROFILE_PROTOCOL::Guid, &profiles},
        {HWM_REGISTER_PROTOCOL::Guid, &hwmRegisters},
        {CHIPSET_LINK_PROTOCOL::Guid, &chipsetLink},
        {BOARD_PLATFORM_REGISTER_PROTOCOL::Guid, &platformRegisters},
    };
    for (const Install& each : installs)
        InstallProtocolOnNewHandle(each.guid, each.interface);
    for (size_t i = 0; i < std::size(VoltageRails); ++i)
        InstallProtocolOnNewHandle(VoltageRails[i].guid, &rails[i]);
    // The timer stays for the life of the platform, as the monitor chip's own sampling does.
    if (!driftTimer && !EFI_ERROR(BootServices->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnDriftTick,
                                                            nullptr, &driftTimer)))
        BootServices->SetTimer(driftTimer, TimerPeriodic, 10'000'000);
}

} // namespace board
