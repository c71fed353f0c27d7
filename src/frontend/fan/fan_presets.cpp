/*
 * Turns the stored fan settings and a table of standard curves into curve blocks for two fans,
 * publishes them as a protocol and programs the fan controller. BuildFanBlocks fills presets for
 * both variants of each fan, then copies the variant in use into current, the object the protocol
 * exposes. ApplyFanSettings works the other way: it writes a chosen profile into the cached
 * settings, updates the blocks and programs the fan. ApplyStoredFanSettings programs both fans
 * directly from the stored variables, without the cache. These paths share presets and current, so
 * a rebuild replaces whatever current held.
 */
#include "frontend/fan/fan_presets.h"

#include "common/debug.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/setup_entry.h"
#include "frontend/board_data/board_data.h"
#include "frontend/fan/fan_registers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID CalibrationGuid = "948343AC-A700-4FAB-91C1-AC27C16A0CC3"_guid;

constexpr size_t FanTableSize = 56;
constexpr uint32_t FullDuty = 255;
// As percentages these are 20 and 60: 20 * 255 / 100 = 51 and 60 * 255 / 100 = 153.
constexpr uint32_t DefaultMinimum[2] = {51, 153}; // by variant

// Where one fan's rows lie in the fan table: its standard curve per variant, and the shared offsets.
struct FanTableLayout {
    size_t standard[2];
};
// A standard curve takes nine bytes, five temperatures and then four duties, so the four curves
// start at 0, 9, 18 and 27 and end where the turbo offsets begin at 36. The fifth duty is not in
// the table; BuildFan sets it to FullDuty.
constexpr FanTableLayout FanTable[FanCount] = {{{0, 9}}, {{18, 27}}};
constexpr size_t TurboOffsets[2] = {36, 41};
// Five bytes per variant, like the turbo offsets; the last set fills bytes 51 to 55, which is why
// FanTableSize is 56.
constexpr size_t SilentOffsets[2] = {46, 51};

// The numbers run opposite to the variants, and 0 matches neither, so a cleared flag means not
// calibrated.
enum CalibrationFlag : uint32_t {
    CalibratedVariant1 = 1,
    CalibratedVariant0 = 2,
};

constexpr FAN_CURVE_RECORD FullSpeedRecord{{0, 100, 100, 100, 100}, {255, 255, 255, 255, 255}};

// The state of a block before any settings are read. CurveForm starts as the variant and stays so
// until BuildFan sets it to 2.
constexpr FAN_PRESET_BLOCK Preset(FanId fan, uint32_t variant)
{
    FAN_PRESET_BLOCK block{};
    block.FanId = fan;
    block.CurveForm = variant;
    block.FanOffAvailable = fan == ChassisFanId && variant == 1;
    block.Curves[FullSpeedCurve] = FullSpeedRecord;
    block.MinimumDuty = DefaultMinimum[variant];
    return block;
}

// The preset blocks by fan and variant, and the variant each fan uses now.
FAN_PRESET_BLOCK presets[FanCount][2] = {
    {Preset(ProcessorFanId, 0), Preset(ProcessorFanId, 1)},
    {Preset(ChassisFanId, 0), Preset(ChassisFanId, 1)},
};
uint32_t chosenVariant[FanCount] = {0, 0};

// The installed protocol points at this object itself, so it must outlive every user, and changes
// made here are visible to them without a new installation.
FAN_PRESET_PROTOCOL current{};

// Returns a pointer into the cached variable, not a copy: ApplyFanSettings changes the settings by
// writing through it. Null stands for no service, a failed lookup or fewer than the needed bytes,
// so callers may index up to needed after one null check.
uint8_t* CachedBytes(SETUP_SERVICES_PROTOCOL* services, const char16_t* name, size_t needed)
{
    if (!services || !services->FindCachedVariable)
        return nullptr;
    void* buffer = nullptr;
    size_t size = 0;
    if (EFI_ERROR(services->FindCachedVariable(name, &SetupGuid, &buffer, &size)) || !buffer || size < needed)
        return nullptr;
    return static_cast<uint8_t*>(buffer);
}

// A failed lookup is not remembered, so the next call tries again; CachedBytes accepts the null.
SETUP_SERVICES_PROTOCOL* SetupServices()
{
    if (!BoardSetupServices)
        BoardSetupServices = LocateProtocol<SETUP_SERVICES_PROTOCOL>();
    return BoardSetupServices;
}

// A difference of temperatures that stops at 0 rather than wrapping to a reading the controller cannot mean.
uint32_t Lower(uint32_t temperature, uint32_t offset)
{
    return temperature > offset ? temperature - offset : 0;
}

struct Calibration {
    bool dataRead;
    uint8_t percent[2];
    uint32_t flag[2];
};

// The percentages and the flags are read separately, and BuildFan needs both. Flags that can't be
// read become 0, which selects the default minimum duty.
Calibration ReadCalibration()
{
    Calibration result{};
    result.dataRead = ReadVariableExactly(u"FanCalibrateData", CalibrationGuid, WritableBytesOf(result.percent));
    if (!ReadVariableExactly(u"FanCalibrateFlag", SetupGuid, WritableBytesOf(result.flag)))
        std::memset(result.flag, 0, sizeof(result.flag));
    return result;
}

// Fills the blocks of both variants, although only one is in use, so that switching variant later
// needs no new read of the settings.
void BuildFan(size_t fan, const uint8_t* v, const uint8_t* c, uint32_t variant, const Calibration& calibration)
{
    const size_t base = fan == 0 ? size_t{0} : size_t{VentuChassisBase};
    for (uint32_t each = 0; each < 2; ++each) {
        FAN_PRESET_BLOCK& block = presets[fan][each];
        block.Mode =
            v[base + VentuControl] != FanControlOff ? uint32_t{v[base + VentuProfile]} : uint32_t{FanFullSpeed};
        block.CurveForm = 2;
        block.FanOff = fan == 1 && each == 1 ? v[VentuChassisFanOff] : 0;
    }
    const uint32_t calibratedFlag = variant == 1 ? CalibratedVariant1 : CalibratedVariant0;
    // Calibration belongs to one variant, so only the chosen one takes it; 30 percent gives 76.5,
    // rounded to 77. This must come before the curve loop, which uses MinimumDuty as the first
    // duty of the manual curve.
    presets[fan][variant].MinimumDuty = calibration.flag[fan] == calibratedFlag && calibration.dataRead
                                            ? DutyOfPercent(calibration.percent[fan])
                                            : DefaultMinimum[variant];

    for (uint32_t each = 0; each < 2; ++each) {
        FAN_PRESET_BLOCK& block = presets[fan][each];
        const uint8_t* standard = c + FanTable[fan].standard[each];
        FAN_CURVE_RECORD& r0 = block.Curves[StandardCurve];
        for (size_t i = 0; i < 5; ++i) {
            r0.Temperature[i] = standard[i];
            r0.Duty[i] = i < 4 ? standard[5 + i] : FullDuty;
            // Turbo and silent keep the standard duties and move only the temperatures: with a
            // standard point of 50 and offsets of 10, turbo reaches that duty at 40 and silent at
            // 60.
            block.Curves[TurboCurve].Temperature[i] = Lower(standard[i], c[TurboOffsets[each] + i]);
            block.Curves[SilentCurve].Temperature[i] = standard[i] + c[SilentOffsets[each] + i];
        }
        std::memcpy(block.Curves[TurboCurve].Duty, r0.Duty, sizeof(r0.Duty));
        std::memcpy(block.Curves[SilentCurve].Duty, r0.Duty, sizeof(r0.Duty));
        FAN_CURVE_RECORD& r4 = block.Curves[ManualCurve];
        // Only the three inner points are stored. The lower and middle ones have a byte per
        // variant, hence the added index, while the upper one is shared by both variants. The end
        // points come from the block and the fixed limits.
        const uint32_t temperatures[5] = {block.ManualStart, v[base + VentuLowerTemperature + each],
                                          v[base + VentuMiddleTemperature + each], v[base + VentuUpperTemperature],
                                          FanTemperatureLimit};
        const uint32_t duties[5] = {block.MinimumDuty, DutyOfPercent(v[base + VentuLowerDuty + each]),
                                    DutyOfPercent(v[base + VentuMiddleDuty + each]),
                                    DutyOfPercent(v[base + VentuUpperDuty]), FullDuty};
        std::memcpy(r4.Temperature, temperatures, sizeof(temperatures));
        std::memcpy(r4.Duty, duties, sizeof(duties));
        ClampFanCurve(r4.Temperature, static_cast<uint8_t>(block.ManualStart));
    }
}

// An explicit variant 1 wins. Off and auto follow the detected value, but only if the features
// could be read; everything else is variant 0.
uint32_t VariantOf(uint8_t control, bool featuresRead, uint8_t detected)
{
    if (control == FanControlVariant1)
        return 1;
    return (control == FanControlOff || control == FanControlAuto) && featuresRead && detected == 1 ? 1 : 0;
}

} // namespace

uint32_t DutyOfPercent(uint32_t percent)
{
    // Halves round away from zero: 50 percent is 127.5 and becomes 128. Whole percentages up to
    // 100 survive the trip to a duty and back, as 128 gives 50.2 and so 50; duties need not, since
    // 127 also gives 50 and returns as 128.
    return static_cast<uint32_t>(std::lround(static_cast<float>(percent) * 255.0f / 100.0f));
}

uint32_t PercentOfDuty(uint32_t duty)
{
    return static_cast<uint32_t>(std::lround(static_cast<float>(duty) * 100.0f / 255.0f));
}

FAN_PRESET_BLOCK* CurrentFanBlock(size_t fan)
{
    return fan < FanCount ? &current.Fans[fan] : nullptr;
}

FAN_PRESET_BLOCK* FanPresetBlock(size_t fan, uint32_t variant)
{
    return fan < FanCount && variant < 2 ? &presets[fan][variant] : nullptr;
}

size_t FanIndexOf(uint32_t fanId)
{
    // FanCount is the answer for an unknown id; callers must check for it before indexing.
    return fanId == ProcessorFanId ? 0 : fanId == ChassisFanId ? 1 : FanCount;
}

void ClampFanCurve(uint32_t (&t)[5], uint8_t start)
{
    t[0] = start;
    // The first pass raises the points to at least start, start + 5, start + 10 and start + 15.
    // That leaves room for the unsigned subtractions below, which could otherwise wrap.
    for (uint32_t i = 1; i < 5; ++i)
        t[i] = std::max(t[i], start + 5 * (i - 1));
    t[4] = std::min(t[4], FanTemperatureLimit);
    // Going down from the limit, each point is fitted under the one already settled, so the order
    // matters. With start 20 and inner points 60, 58 and 70, the middle stays 58 and the lower
    // drops to 53. The upper point may equal the last; the others keep a gap of 5.
    t[3] = std::min(t[3], t[4]);
    t[2] = std::min(t[2], t[3] - 5);
    t[1] = std::min(t[1], t[2] - 5);
}

namespace {

// The blocks of both fans from the stored settings; false when the settings are not there, which leaves the blocks
// as they were.
bool BuildFanBlocks(const uint8_t* v, const uint8_t* c)
{
    const Calibration calibration = ReadCalibration();
    uint8_t features[7] = {};
    const bool featuresRead = ReadVariableExactly(u"SetupHWMFeatures", SetupGuid, WritableBytesOf(features));

    BoardDataProviders.fanCount = FanCount;
    if (v && c) {
        for (size_t fan = 0; fan < FanCount; ++fan) {
            const uint8_t control = v[fan == 0 ? size_t{VentuControl} : size_t{VentuChassisBase + VentuControl}];
            chosenVariant[fan] = VariantOf(control, featuresRead, features[fan == 0 ? 0 : 2]);
            BuildFan(fan, v, c, chosenVariant[fan], calibration);
        }
    }
    // Runs even when no settings were found, so current then holds the presets as they stand.
    for (size_t fan = 0; fan < FanCount; ++fan)
        current.Fans[fan] = presets[fan][chosenVariant[fan]];
    return v && c;
}

// A fan's curve into the monitor: the CPU fan's registers, or the chassis fan's, whose fan-off holds in variant 1 only.
void ProgramFan(const HWM_REGISTER_PROTOCOL& hwm, size_t fan, const FAN_PRESET_BLOCK& block, uint32_t mode,
                uint32_t variant, uint8_t fanOff)
{
    if (fan == 0)
        ProgramFanCurveA(hwm, block, mode);
    else
        ProgramFanCurveB(hwm, block, mode, variant == 1 ? fanOff : 0);
}

} // namespace

EFI_STATUS BuildFanPresets()
{
    SETUP_SERVICES_PROTOCOL* services = SetupServices();
    // Missing settings are not an error here: the blocks keep their earlier contents and are
    // published anyway, and the status is that of the installation alone.
    BuildFanBlocks(CachedBytes(services, u"Ventu", VentuSize), CachedBytes(services, u"VentuConfig", FanTableSize));
    // Each build is announced on a handle of its own: the drivers that watch for it count the installations.
    return InstallProtocolOnNewHandle(FAN_PRESET_PROTOCOL::Guid, &current);
}

// Copies the whole block, with its mode and minimum duty, not just a curve. Any variant other than
// 1 means 0, and an unknown fan is ignored.
void CopyFanPresetCurve(uint32_t fanId, uint32_t variant)
{
    const size_t fan = FanIndexOf(fanId);
    if (fan < FanCount)
        current.Fans[fan] = presets[fan][variant == 1 ? 1 : 0];
}

// The curve holds temperatures in 0-4 and duties in 5-9. Without cached settings or a known fan
// nothing changes, not even the controller.
void ApplyFanSettings(uint32_t fanId, uint32_t mode, const uint32_t (&curve)[10], uint32_t variant, uint8_t fanOff)
{
    const auto* hwm = LocateProtocol<HWM_REGISTER_PROTOCOL>();
    uint8_t* v = CachedBytes(SetupServices(), u"Ventu", VentuSize);
    const size_t fan = FanIndexOf(fanId);
    if (!v || fan == FanCount)
        return;
    const size_t b = fan == 0 ? size_t{0} : size_t{VentuChassisBase};
    if (variant == VariantOfBlock) {
        presets[fan][0].CurveForm = 0;
        variant = FanVariant0;
    }
    variant = variant == FanVariant1 ? 1 : 0;
    FAN_PRESET_BLOCK& preset = presets[fan][variant];
    FAN_PRESET_BLOCK& block = current.Fans[fan];
    // Full speed is recorded as control off further down, and leaves the stored profile byte
    // alone.
    if (mode != FanFullSpeed)
        v[b + VentuControl] = variant == 1 ? FanControlVariant1 : FanControlVariant0;
    block.Mode = mode;

    if (mode == FanManual) {
        if (fan == 1 && variant == 1) {
            v[VentuChassisFanOff] = fanOff;
            block.FanOff = fanOff;
        }
        FAN_CURVE_RECORD record{};
        std::memcpy(record.Temperature, curve, sizeof(record.Temperature));
        std::memcpy(record.Duty, curve + 5, sizeof(record.Duty));
        // Both copies are needed: the controller is programmed from preset, while users of the
        // protocol read current.
        preset.Curves[ManualCurve] = record;
        block.Curves[ManualCurve] = record;
        v[b + VentuProfile] = FanManual;
        const uint32_t* t = record.Temperature;
        const uint32_t* d = record.Duty;
        const uint32_t minimum = block.MinimumDuty;
        const auto byte = [](uint32_t value) { return static_cast<uint8_t>(value); };
        v[b + VentuUpperTemperature] = byte(std::min(t[3], FanTemperatureLimit));
        v[b + VentuLowerTemperature + variant] = byte(t[1]);
        v[b + VentuMiddleTemperature + variant] = byte(t[2]);
        // The limits apply to the stored bytes, not to the record. With a minimum of 51, a lower
        // duty of 40 is stored as 20 percent.
        v[b + VentuLowerDuty + variant] = byte(PercentOfDuty(std::max(d[1], minimum)));
        v[b + VentuMiddleDuty + variant] = byte(PercentOfDuty(d[2]));
        const uint32_t upper = PercentOfDuty(d[3]);
        // An upper duty below the minimum is stored as 100 percent: with a minimum of 51, 204 is
        // stored as 80 but 40 as 100.
        v[b + VentuUpperDuty] = byte(d[3] >= minimum && upper <= 100 ? upper : 100);
    } else if (mode == FanFullSpeed) {
        v[b + VentuControl] = FanControlOff;
    } else if (mode <= FanTurbo) {
        v[b + VentuProfile] = static_cast<uint8_t>(mode);
    }

    // A missing controller skips only this step; the settings and blocks are already updated. The
    // mode is passed separately because preset.Mode is not changed here.
    if (hwm)
        ProgramFan(*hwm, fan, preset, mode, variant, fanOff);
}

void ApplyStoredFanSettings()
{
    // Before setup the settings are read as they are stored; the variable cache is filled when setup is entered.
    const Bytes ventu = ReadVariableToPool(u"Ventu", SetupGuid);
    const Bytes config = ReadVariableToPool(u"VentuConfig", SetupGuid);
    const auto* hwm = LocateProtocol<HWM_REGISTER_PROTOCOL>();
    // BuildFanBlocks comes last in the condition, so the blocks are touched only when the
    // controller is present and both variables are long enough to index.
    if (!hwm || ventu.size() < VentuSize || config.size() < FanTableSize ||
        !BuildFanBlocks(ventu.data(), config.data()))
        return;
    for (size_t fan = 0; fan < FanCount; ++fan) {
        // The fan page programs variant 0 in the three-point form; a fan left in variant 1 keeps its own form.
        FAN_PRESET_BLOCK block = presets[fan][chosenVariant[fan]];
        if (chosenVariant[fan] == 0)
            block.CurveForm = 0;
        ProgramFan(*hwm, fan, block, block.Mode, chosenVariant[fan], block.FanOff);
    }
    PrintDebugMessage("Setup: fans programmed from the stored settings\n");
}
