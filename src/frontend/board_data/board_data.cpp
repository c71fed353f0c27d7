#include "frontend/board_data/board_data.h"

#include "common/format.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "frontend/fan/fan_presets.h"
#include "frontend/readouts/memory_timings.h"
#include "frontend/readouts/storage_ports.h"
#include "protocols/cpu_name.h"
#include "protocols/hwm_sensor.h"
#include "protocols/memory_module_info.h"
#include "protocols/system_clock_info.h"
#include "protocols/voltage_readout.h"
#include "toolkit/widgets/item_text.h"
#include "uefi/hob.h"
#include "uefi/system_table.h"

#include <cstring>

SETUP_SERVICES_PROTOCOL* BoardSetupServices = nullptr;
MEMORY_PROFILE_PROTOCOL* MemoryProfiles = nullptr;
BoardDataBuilders BoardBuilders{[] { BuildFanPresets(); }, BuildStoragePortTexts};
char16_t** StoragePortTexts = nullptr;

namespace {

constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID OcStoreGuid = "C05FBA7D-7A92-49E0-BCEE-233B14DCA803"_guid;
constexpr EFI_GUID CapsuleGuidVendor = "8E99C26B-2C18-44CE-9F89-1D934857CEA2"_guid;
constexpr EFI_GUID DefaultCapsuleGuid = "0A77A6AA-6371-55A2-A9A3-8E4E314E45F6"_guid;
constexpr EFI_GUID UpdateImageGuid = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"_guid;

constexpr size_t TuningModeByte = 452;
constexpr size_t SimpleModeFirstByte = 451;
constexpr size_t AnimationByte = 453;
constexpr size_t ProcessorFanLimitByte = 4;
constexpr size_t ChassisFanLimitByte = 22;
constexpr size_t OcSwitchA = 20;
constexpr size_t OcSwitchB = 15;
constexpr size_t NameWrapColumn = 38;

constexpr char16_t Grey[] = u"\x1b[;37;m";
constexpr char16_t White[] = u"\x1b[;45;m";
constexpr char16_t Red[] = u"\x1b[;42;m";

constexpr const char16_t* SlotNames[] = {u"DIMM_A1", u"DIMM_B1"};

// The overclocking store's two switches as seen at entry; 0xFF until known.
uint8_t rememberedA = 0xFF;
uint8_t rememberedB = 0xFF;

SETUP_SERVICES_PROTOCOL* Services()
{
    if (!BoardSetupServices)
        BoardSetupServices = LocateProtocol<SETUP_SERVICES_PROTOCOL>();
    return BoardSetupServices;
}

// The cached working bytes of a variable; null when there is no protocol, no such variable, or fewer bytes than
// the caller reads.
uint8_t* Cached(SETUP_SERVICES_PROTOCOL* services, const char16_t* name, const EFI_GUID& guid, size_t needed)
{
    if (!services || !services->FindCachedVariable)
        return nullptr;
    void* buffer = nullptr;
    size_t size = 0;
    if (EFI_ERROR(services->FindCachedVariable(name, &guid, &buffer, &size)) || !buffer || size < needed)
        return nullptr;
    return static_cast<uint8_t*>(buffer);
}

uint8_t* CachedSetup(SETUP_SERVICES_PROTOCOL* services)
{
    return Cached(services, u"Setup", SetupGuid, AnimationByte + 1);
}

uint8_t* CachedOcStore(SETUP_SERVICES_PROTOCOL* services)
{
    return Cached(services, u"VARSTORE_OCMR_SETTINGS_NAME", OcStoreGuid, OcSwitchA + 1);
}

uint64_t Signed(int32_t value)
{
    return static_cast<uint64_t>(static_cast<int64_t>(value));
}

uint64_t Value(uint32_t index)
{
    uint64_t value = 0;
    GetBoardValue(index, &value);
    return value;
}

// A temperature in whole degrees, truncated toward zero.
int64_t Degrees(uint32_t index)
{
    return static_cast<int64_t>(Value(index));
}

// Appends to the text, cut at its room.
struct TextWriter {
    char16_t* text;
    size_t length = 0;

    template <typename... Arguments>
    void Add(WideView format, const Arguments&... arguments)
    {
        if (length >= InfoTextLength)
            return;
        length += FormatWideString({text + length, InfoTextLength + 1 - length}, format, arguments...);
    }
};

void Volts(TextWriter& out, uint64_t millivolts, bool red)
{
    if (red)
        out.Add(Red);
    out.Add(u"%d.%03d V", static_cast<uint32_t>(millivolts / 1000), static_cast<uint32_t>(millivolts % 1000));
}

void FanText(TextWriter& out, uint64_t speed, uint8_t limitByte, uint64_t* raw)
{
    if (raw)
        *raw = speed;
    const uint64_t limit = (uint64_t{limitByte} + 1) * 100;
    if (speed == 0) {
        out.Add(Grey);
        out.Add(u"%s", ItemText(Str::ReadoutMissing, u"N/A"));
        return;
    }
    if (limit != 100 && speed <= limit)
        out.Add(Red);
    out.Add(u"%d RPM", static_cast<uint32_t>(speed));
}

void ProcessorNameText(TextWriter& out)
{
    auto* cpu = LocateProtocol<CPU_NAME_PROTOCOL>();
    CPU_NAME_RECORD* record = nullptr;
    if (!cpu || !cpu->GetName || EFI_ERROR(cpu->GetName(cpu, 0, &record)) || !record || !record->Name) {
        out.Add(u" ");
        return;
    }
    char name[InfoTextLength + 1] = {};
    std::strncpy(name, record->Name, InfoTextLength);
    WrapProcessorName(name);
    out.Add(u"%a", name);
}

uint32_t Scan(const EFI_HOB_GENERIC_HEADER* hob)
{
    return hob->HobType;
}

} // namespace

BOARD_DATA_PROVIDER_TABLE BoardDataProviders{
    5,
    3,
    3,
    GetBoardValue,
    2,
    2,
    FormatDimmSlotText,
    FormatInfoText,
    2,
    GetSystemTuningMode,
    SetSystemTuningMode,
    5,
    GetInfoRecord,
    0,
    [] { return uint8_t{0}; },
    [](uint8_t) { return EFI_SUCCESS; },
    IsDramTimingItem,
    FormatTuningValue,
};

EFI_STATUS GetBoardValue(uint32_t index, uint64_t* value)
{
    if (!value)
        return EFI_SUCCESS;
    *value = 0;
    const auto clock = [](size_t field) -> uint64_t {
        const auto* block = LocateProtocol<SYSTEM_CLOCK_INFO_PROTOCOL>();
        if (!block)
            return 0;
        uint32_t reading = 0;
        std::memcpy(&reading, reinterpret_cast<const uint8_t*>(block) + field, sizeof(reading));
        return reading;
    };
    const auto sensor = [](int member, uint16_t id) -> uint64_t {
        auto* hwm = LocateProtocol<HWM_SENSOR_PROTOCOL>();
        if (!hwm)
            return 0;
        int32_t (*read)(uint16_t) = member == 0   ? hwm->ReadTemperature
                                    : member == 1 ? hwm->ReadVoltage
                                                  : hwm->ReadFanSpeed;
        return read ? Signed(read(id)) : 0;
    };
    const auto tenths = [&](uint16_t id) -> uint64_t {
        const auto* hwm = LocateProtocol<HWM_SENSOR_PROTOCOL>();
        if (!hwm || !hwm->ReadTemperature)
            return 0;
        return Signed(hwm->ReadTemperature(id) / 10);
    };
    switch (index) {
    case 0:
        *value = clock(0);
        break;
    case 1:
        *value = clock(4);
        break;
    case 2:
        *value = clock(8);
        break;
    case 3:
        *value = sensor(1, SensorCoreVoltage);
        break;
    case 4:
        *value = tenths(SensorProcessorTemperature);
        break;
    case 5:
        *value = tenths(SensorBoardTemperature);
        break;
    case 7:
        *value = clock(12);
        break;
    case 8:
        if (auto* rail = LocateProtocol<VOLTAGE_READOUT_PROTOCOL>(MemoryVoltageRail); rail && rail->ReadMillivolts) {
            uint64_t millivolts = 0;
            if (!EFI_ERROR(rail->ReadMillivolts(&millivolts)))
                *value = millivolts;
        }
        break;
    case 10:
        *value = clock(16);
        break;
    case 11:
        *value = sensor(1, Sensor12V);
        break;
    case 12:
        *value = sensor(1, Sensor5V);
        break;
    case 13:
        *value = sensor(1, Sensor3V3);
        break;
    case 14:
        *value = sensor(2, SensorProcessorFan);
        break;
    case 15:
        *value = sensor(2, SensorChassisFan);
        break;
    case 16:
    case 17:
    case 18:
    case 19:
        *value = sensor(2, 0);
        break;
    default:
        break;
    }
    return EFI_SUCCESS;
}

void WrapProcessorName(char* name)
{
    if (!name || std::strlen(name) < NameWrapColumn)
        return;
    for (size_t i = NameWrapColumn; i-- > 0;) {
        if (name[i] == ' ') {
            name[i] = '\n';
            return;
        }
    }
}

void FormatRatio(uint32_t thousandths, char16_t* text, size_t capacity)
{
    const uint32_t whole = thousandths / 1000;
    const uint32_t fraction = thousandths % 1000;
    if (fraction == 0)
        FormatWideString({text, capacity}, u"%dx", whole);
    else if (fraction % 100 == 0)
        FormatWideString({text, capacity}, u"%d.%dx", whole, fraction / 100);
    else if (fraction % 10 == 0)
        FormatWideString({text, capacity}, u"%d.%02dx", whole, fraction / 10);
    else
        FormatWideString({text, capacity}, u"%d.%03dx", whole, fraction);
}

EFI_STATUS FormatInfoText(uint32_t id, char16_t** text, uint64_t* raw)
{
    if (!text)
        return EFI_SUCCESS;
    SETUP_SERVICES_PROTOCOL* services = Services();
    const uint8_t* setup = CachedSetup(services);
    const uint8_t* ventu = Cached(services, u"Ventu", SetupGuid, ChassisFanLimitByte + 1);
    if (!setup || !ventu)
        return EFI_SUCCESS;
    FreePoolAndNull(*text);
    const bool hasText = id <= 17 || id == 21;
    if (!hasText)
        return EFI_SUCCESS;
    *text = static_cast<char16_t*>(AllocZeroedPool((InfoTextLength + 1) * sizeof(char16_t)));
    if (!*text)
        return EFI_SUCCESS;
    TextWriter out{*text};
    switch (id) {
    case 0:
        out.Add(ItemText(Str::SimpleBoardFacts, u"%a    BIOS Ver. %a%a"), BoardModelName, FirmwareVersionMajor,
                FirmwareVersionMinor);
        break;
    case 1:
        ProcessorNameText(out);
        break;
    case 2:
        out.Add(u"%d MHz", static_cast<uint32_t>(Value(0)));
        break;
    case 3: {
        const uint64_t clock = Value(1);
        out.Add(u"%d.%d MHz", static_cast<uint32_t>(clock / 10), static_cast<uint32_t>(clock % 10));
        break;
    }
    case 4: {
        char16_t ratio[24] = {};
        FormatRatio(static_cast<uint32_t>(Value(2)), ratio, std::size(ratio));
        out.Add(u"%s", ratio);
        break;
    }
    case 5: {
        const uint64_t core = Value(3);
        Volts(out, core, core > 1630);
        break;
    }
    case 6:
    case 7: {
        const int64_t degrees = Degrees(id == 6 ? 4 : 5);
        if (degrees >= (id == 6 ? 85 : 60))
            out.Add(Red);
        out.Add(u"%ld\u00b0C", degrees);
        break;
    }
    case 8:
        out.Add(u"%d MB (DDR4 %dMHz)", static_cast<uint32_t>(Value(10)), static_cast<uint32_t>(Value(7)));
        break;
    case 9:
        out.Add(u"%d MHz", static_cast<uint32_t>(Value(7)));
        break;
    case 10: {
        const uint64_t memory = Value(8);
        Volts(out, memory, memory > 2000);
        break;
    }
    case 11:
        Volts(out, 0, false);
        break;
    case 12:
        out.Add(u"%d MB", static_cast<uint32_t>(Value(10)));
        break;
    case 13:
    case 14:
    case 15: {
        struct Rail {
            uint32_t index;
            uint64_t low;
            uint64_t high;
        };
        constexpr Rail rails[] = {{13, 2970, 3630}, {12, 4500, 5500}, {11, 10800, 13200}};
        const Rail& rail = rails[id - 13];
        const uint64_t millivolts = Value(rail.index);
        Volts(out, millivolts, millivolts < rail.low || millivolts > rail.high);
        break;
    }
    case 16:
        FanText(out, Value(14), ventu[ProcessorFanLimitByte], raw);
        break;
    case 17:
        FanText(out, Value(15), ventu[ChassisFanLimitByte], raw);
        break;
    case 21:
        FanText(out, Value(19), ventu[ProcessorFanLimitByte], raw);
        break;
    default:
        break;
    }
    return EFI_SUCCESS;
}

void FormatDimmSlotText(uint8_t slot, char16_t** text)
{
    if (!text || *text)
        return;
    *text = static_cast<char16_t*>(AllocZeroedPool((InfoTextLength + 1) * sizeof(char16_t)));
    if (!*text)
        return;
    TextWriter out{*text};
    out.Add(Grey);
    out.Add(u"%s: ", slot < std::size(SlotNames) ? SlotNames[slot] : u"DIMM");
    out.Add(White);
    auto* modules = LocateProtocol<MEMORY_MODULE_INFO_PROTOCOL>();
    if (!modules || !modules->GetModule)
        return;
    auto* record = static_cast<MEMORY_MODULE_RECORD*>(AllocZeroedPool(sizeof(MEMORY_MODULE_RECORD)));
    if (record && !EFI_ERROR(modules->GetModule(slot, record)))
        out.Add(u"%s %ldMB %ldMHz", ViewOf(record->Name, std::size(record->Name)), record->SizeMb, record->SpeedMhz);
    else
        out.Add(u"%s", ItemText(Str::ReadoutMissing, u"N/A"));
    FreePoolBuffer(record);
}

EFI_STATUS GetInfoRecord(uint8_t port, char16_t** text)
{
    if (text)
        *text = StoragePortTexts && port < BoardDataProviders.storagePortCount ? StoragePortTexts[port] : nullptr;
    return EFI_SUCCESS;
}

EFI_STATUS GetSystemTuningMode(uint8_t* mode, uint8_t* count)
{
    SETUP_SERVICES_PROTOCOL* services = Services();
    if (!services)
        return EFI_NOT_FOUND;
    const uint8_t* setup = CachedSetup(services);
    if (!setup)
        return EFI_NOT_FOUND;
    if (mode)
        *mode = setup[TuningModeByte];
    if (count)
        *count = 4;
    return EFI_SUCCESS;
}

void SetSystemTuningMode(uint8_t mode)
{
    uint8_t* setup = CachedSetup(Services());
    if (!setup || setup[TuningModeByte] == mode)
        return;
    setup[TuningModeByte] = mode;
    ApplyTuningModeToOc();
    ResetRequired = true;
}

void ApplyTuningModeToOc()
{
    const uint8_t* setup = CachedSetup(BoardSetupServices);
    uint8_t* store = CachedOcStore(BoardSetupServices);
    if (!setup || !store)
        return;
    uint8_t a = 0;
    uint8_t b = 0;
    switch (setup[TuningModeByte]) {
    case 0:
        a = 1, b = 0;
        break;
    case 1:
        a = 0, b = 0;
        break;
    case 2:
        a = 0, b = 1;
        break;
    default:
        return;
    }
    store[OcSwitchA] = rememberedA = a;
    store[OcSwitchB] = rememberedB = b;
}

void RememberOcSettings()
{
    const uint8_t* store = CachedOcStore(BoardSetupServices);
    if (!store || !CachedSetup(BoardSetupServices))
        return;
    rememberedA = store[OcSwitchA];
    rememberedB = store[OcSwitchB];
}

void SyncOcSettings()
{
    uint8_t* setup = CachedSetup(BoardSetupServices);
    const uint8_t* store = CachedOcStore(BoardSetupServices);
    if (!setup || !store)
        return;
    if (rememberedA == 0xFF || rememberedB == 0xFF) {
        rememberedA = store[OcSwitchA];
        rememberedB = store[OcSwitchB];
    }
    if (store[OcSwitchA] != rememberedA || store[OcSwitchB] != rememberedB)
        setup[TuningModeByte] = 3;
}

void InitBoardData()
{
    if (!BoardSetupServices && !(BoardSetupServices = LocateProtocol<SETUP_SERVICES_PROTOCOL>()))
        return;
    MemoryProfiles = LocateProtocol<MEMORY_PROFILE_PROTOCOL>();
    if (BoardBuilders.buildFanPresets)
        BoardBuilders.buildFanPresets();
    if (BoardBuilders.buildStoragePortTexts)
        BoardBuilders.buildStoragePortTexts();
    uint64_t discarded = 0;
    GetBoardValue(1, &discarded);
    GetBoardValue(2, &discarded);
}

bool IsSimpleModeFirst()
{
    const uint8_t* setup = CachedSetup(BoardSetupServices);
    return setup && setup[SimpleModeFirstByte] == 1;
}

bool IsPageAnimationEnabled()
{
    const uint8_t* setup = CachedSetup(BoardSetupServices);
    return setup && setup[AnimationByte] == 0;
}

EFI_STATUS GetHiiStringGrowing(EFI_HII_HANDLE handle, EFI_STRING_ID id, size_t* size, char16_t** buffer)
{
    if (!size || !buffer)
        return EFI_INVALID_PARAMETER;
    if (!*buffer)
        *size = 0;
    EFI_STATUS status = GetStringCurrentLanguage(handle, id, size, *buffer);
    if (status != EFI_BUFFER_TOO_SMALL)
        return status;
    FreePoolAndNull(*buffer);
    *buffer = static_cast<char16_t*>(AllocPoolBuffer(*size));
    if (!*buffer)
        return EFI_OUT_OF_RESOURCES;
    return GetStringCurrentLanguage(handle, id, size, *buffer);
}

void FindUpdateCapsule(void** image, uint64_t* size)
{
    if (!image || !size)
        return;
    EFI_GUID capsuleGuid = DefaultCapsuleGuid;
    Bytes stored = ReadVariableToPool(u"FwUpdCapGuid", CapsuleGuidVendor);
    if (stored.size() == sizeof(EFI_GUID))
        std::memcpy(&capsuleGuid, stored.data(), sizeof(capsuleGuid));
    const auto* hob = static_cast<const EFI_HOB_GENERIC_HEADER*>(FindConfigurationTable(EFI_HOB_LIST_GUID));
    if (!hob)
        return;
    // A capsule's header: its GUID, the header size, flags and the image size that follows.
    constexpr uint64_t HeaderBytes = 28;
    for (; Scan(hob) != EFI_HOB_TYPE_END_OF_HOB_LIST && hob->HobLength >= sizeof(EFI_HOB_GENERIC_HEADER);
         hob =
             reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(reinterpret_cast<const uint8_t*>(hob) + hob->HobLength)) {
        if (Scan(hob) != EFI_HOB_TYPE_UEFI_CAPSULE || hob->HobLength < sizeof(EFI_HOB_UEFI_CAPSULE))
            continue;
        const auto* capsule = reinterpret_cast<const EFI_HOB_UEFI_CAPSULE*>(hob);
        auto* base = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(capsule->BaseAddress));
        uint64_t length = capsule->Length;
        if (!base || length < HeaderBytes)
            continue;
        if (std::memcmp(base, &capsuleGuid, sizeof(EFI_GUID)) == 0) {
            uint32_t headerSize = 0;
            std::memcpy(&headerSize, base + 16, sizeof(headerSize));
            if (headerSize > length)
                continue;
            length -= headerSize;
            base += headerSize;
            if (length < HeaderBytes)
                continue;
        }
        uint32_t imageSize = 0;
        std::memcpy(&imageSize, base + 24, sizeof(imageSize));
        if (length == 0 || imageSize > length || std::memcmp(base, &UpdateImageGuid, sizeof(EFI_GUID)) != 0)
            continue;
        *image = base;
        *size = length;
        return;
    }
}
