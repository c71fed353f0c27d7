/*
 * Checks the fan page's code from the arithmetic up to the programmed controller. The low-level
 * cases hand a Recorder to the register writers and look at the values and at how often a register
 * was written. The others build a Board, edit the cached settings bytes through its pointers, call
 * BuildFanPresets to turn them into preset blocks, and then ApplyFanSettings to program the
 * simulated controller and write the choice back to the cache. That order matters: the bytes must
 * be in place before the presets are built, because the blocks are filled from them.
 */
#include "board/devices/board_devices.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/hooks.h"
#include "engine/variables/variable_cache.h"
#include "frontend/board_data/board_data.h"
#include "frontend/fan/fan_page.h"
#include "frontend/fan/fan_presets.h"
#include "frontend/fan/fan_registers.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/host/support/cached_variables.h"
#include "tests/host/support/test.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID CalibrationGuid = "948343AC-A700-4FAB-91C1-AC27C16A0CC3"_guid;

// A controller that records every write and can refuse its reads.
struct Recorder {
    // Static because the protocol takes plain function pointers, which carry no object. Looking up
    // a register that was never written inserts it with the value 0, so a check for 0 cannot tell
    // an untouched register from one written with 0; WritesTo can.
    static inline std::map<std::pair<uint8_t, uint8_t>, uint8_t> registers;
    static inline std::vector<std::pair<uint8_t, uint8_t>> writes; // bank, register
    static inline bool readsFail = false;

    static EFI_STATUS Read(uint8_t bank, uint8_t reg, uint8_t* value)
    {
        // The failure leaves *value untouched, so a caller that ignores the status works with
        // whatever its variable held before.
        if (readsFail)
            return EFI_DEVICE_ERROR;
        *value = registers[{bank, reg}];
        return EFI_SUCCESS;
    }
    static EFI_STATUS Write(uint8_t bank, uint8_t reg, uint8_t value)
    {
        registers[{bank, reg}] = value;
        writes.emplace_back(bank, reg);
        return EFI_SUCCESS;
    }
    // Counts the writes to one register whatever their values, which shows a strobe (two writes
    // that end at 0) or the absence of any write.
    static size_t WritesTo(uint8_t bank, uint8_t reg)
    {
        size_t count = 0;
        for (const auto& each : writes)
            count += each == std::pair{bank, reg};
        return count;
    }
    HWM_REGISTER_PROTOCOL protocol{{}, Read, Write};

    // The state outlives the object, so each new Recorder clears what an earlier case left behind.
    // Registers have to be preset after this constructor has run.
    Recorder()
    {
        registers.clear();
        writes.clear();
        readsFail = false;
    }
};

// Appends to the simulated store directly, without going through the firmware's variable services.
// It does not replace an entry of the same name, which is why Board removes the calibration and
// feature variables first.
void Store(std::u16string name, const EFI_GUID& guid, std::vector<uint8_t> data)
{
    sim::Variables().push_back({std::move(name), guid, StoredVariable, std::move(data)});
}

// A started board with the driver running and both settings variables cached. The two pointers
// lead into the variable cache, so a test's edit counts as an unsaved change, not as a stored one.
struct Board {
    uint8_t* ventu;
    uint8_t* config;
    const HWM_REGISTER_PROTOCOL* hwm;

    // The sizes are those given to the two cached variables; a smaller ventuSize stands for
    // settings too short to use.
    explicit Board(size_t ventuSize = 40, size_t configSize = 56)
    {
        sim::StartBoard();
        // The cases of one table share a process: each starts with no calibration and no detected fan types.
        std::erase_if(sim::Variables(), [](const sim::Variable& each) {
            return each.name == u"FanCalibrateData" || each.name == u"FanCalibrateFlag" ||
                   each.name == u"SetupHWMFeatures";
        });
        // The driver starts after the leftovers are erased, and the cache is loaded before its
        // bytes are fetched and zeroed. A test that calls Store afterwards still reaches
        // BuildFanPresets, which therefore sees variables added after the cache was loaded.
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        // Readings have to hold still, since the cases compare duties and registers with fixed
        // values or with an earlier reading.
        board::Readings().drifting = false;
        RunHook(HOOK_SETUP_ENTERED);
        REQUIRE(LoadVariableCache() == EFI_SUCCESS);
        ventu = fixture::CachedBytes(u"Ventu", ventuSize);
        config = fixture::CachedBytes(u"VentuConfig", configSize);
        std::memset(ventu, 0, ventuSize);
        std::memset(config, 0, configSize);
        hwm = LocateProtocol<HWM_REGISTER_PROTOCOL>();
        REQUIRE(hwm);
    }
    uint8_t Register(uint8_t bank, uint8_t reg) const
    {
        uint8_t value = 0;
        REQUIRE(hwm->ReadRegister(bank, reg, &value) == EFI_SUCCESS);
        return value;
    }
    // Copies without a bounds check: `at` plus the number of bytes must stay within the configSize
    // given to the constructor.
    void SetConfig(size_t at, std::initializer_list<uint8_t> bytes)
    {
        std::copy(bytes.begin(), bytes.end(), config + at);
    }
};

// Flattens a record into the layout ApplyFanSettings takes: five temperatures at 0 to 4, then the
// five duties that belong to them at 5 to 9.
void CurveOf(const FAN_CURVE_RECORD& record, uint32_t (&curve)[10])
{
    std::memcpy(curve, record.Temperature, sizeof(record.Temperature));
    std::memcpy(curve + 5, record.Duty, sizeof(record.Duty));
}

} // namespace

TEST_CASE("slopes are eighths of a duty step per degree, kept inside the register's seven bits")
{
    // The result is 8 * rise / run, cut down to a whole number: 10 over 3 is 26.7 and gives 26. A
    // falling curve gives 0, and a run of 0 gives the steepest slope instead of a division by
    // zero. 200 over 5 would be 320 and stops at 0x7F.
    const struct {
        int32_t rise, run;
        uint8_t slope;
    } cases[] = {
        {50, 20, 20}, {10, 3, 26}, {100, 30, 26}, {160, 30, 42}, {200, 5, 0x7F}, {-10, 3, 0}, {40, 0, 0x7F},
    };
    for (const auto& each : cases) {
        CAPTURE(each.rise);
        CAPTURE(each.run);
        CHECK(FanSlope(each.rise, each.run) == each.slope);
    }
}

TEST_CASE("a manual curve that flattens after its middle point is written as one segment")
{
    Recorder recorder;
    Recorder::registers[{0, 0x64}] = 0x80;
    // The points are 30 degrees at 60, 50 at 200 and 60 at 220. The first part climbs 7 steps per
    // degree and the second 2, so a single line from the first point to the last is used: 160
    // steps over 30 degrees, slope 42.
    WriteFanStepRegisters(recorder.protocol, 1, 220, 60, 200, 50, 60, 30);
    CHECK(Recorder::registers[{0, 0x61}] == 30);
    CHECK(Recorder::registers[{0, 0x62}] == 60);
    CHECK(Recorder::registers[{0, 0x63}] == 60);
    CHECK(Recorder::registers[{0, 0x64}] == (0x80 | 42)); // bit 7 kept
    CHECK(Recorder::registers[{2, 0x10}] == 50);
    // Bit 7 set with a change of 0 in the low bits: the second segment continues at the first
    // one's slope.
    CHECK(Recorder::registers[{2, 0x11}] == 0x80);
    CHECK(Recorder::WritesTo(0, 0x60) == 0); // the caller owns the control register
    // Marked, then loaded with a strobe that ends low.
    CHECK(Recorder::registers[{0, 0x15}] == 0x80);
    CHECK(Recorder::WritesTo(0, 0x0A) == 2);
    CHECK(Recorder::registers[{0, 0x0A}] == 0);
}

TEST_CASE("a steep preset keeps its steepness instead of wrapping to a flat slope")
{
    Recorder recorder;
    // 200 duty steps over 5 degrees: far steeper than the register holds.
    WriteFanCurveRegisters(recorder.protocol, 2, 30, 35, 60, 20, 220);
    CHECK(Recorder::registers[{0, 0x6C}] == 0x7F);
    CHECK(Recorder::registers[{0, 0x68}] == 0x80);
    CHECK(Recorder::registers[{2, 0x20}] == 35);
    // The second segment: Slope(35, 25) = 11, a change of 11 - 127 modulo 128.
    CHECK(Recorder::registers[{2, 0x21}] == (0x80 | ((11 - 0x7F) & 0x7F)));
}

TEST_CASE("a register that cannot be read is not rewritten from a guess")
{
    Recorder recorder;
    Recorder::readsFail = true;
    WriteFanStepRegisters(recorder.protocol, 1, 220, 60, 200, 50, 60, 30);
    // Registers changed by read-modify-write are skipped when the read fails, because writing them
    // would lose the bits that should be kept. The test counts writes, since a skipped register
    // and one written with 0 read alike here.
    CHECK(Recorder::WritesTo(0, 0x64) == 0);
    CHECK(Recorder::WritesTo(0, 0x15) == 0);
    CHECK(Recorder::WritesTo(0, 0x0A) == 0);
    CHECK(Recorder::registers[{0, 0x61}] == 30); // plain writes still happen
}

TEST_CASE("full speed drives the fan at 255 and switches the second segment off without a strobe")
{
    Recorder recorder;
    FAN_PRESET_BLOCK block{};
    // The zeroed block shows that full speed takes neither a temperature nor a duty from the
    // presets.
    ProgramFanCurveB(recorder.protocol, block, FanFullSpeed, 0);
    CHECK(Recorder::registers[{0, 0x6B}] == 0xFF);
    CHECK(Recorder::registers[{0, 0x68}] == 0x80);
    CHECK(Recorder::registers[{2, 0x21}] == 0);
    CHECK(Recorder::WritesTo(0, 0x0A) == 0);
    CHECK(Recorder::WritesTo(0, 0x16) == 0);
}

TEST_CASE("the manual curve's start temperatures are spread and capped")
{
    // The first temperature is forced to 0 and the last capped at 75, while the three between are
    // kept at least 5 degrees apart. In the second row 64 stays and its neighbours move down to 59
    // and 54; in the first there is no room below 0, so they move up to 5 and 10.
    const struct {
        uint32_t in[5], out[5];
    } cases[] = {
        {{0, 0, 0, 0, 90}, {0, 0, 5, 10, 75}},
        {{0, 60, 62, 64, 70}, {0, 54, 59, 64, 70}},
        {{9, 30, 50, 60, 75}, {0, 30, 50, 60, 75}},
    };
    for (const auto& each : cases) {
        uint32_t t[5];
        std::memcpy(t, each.in, sizeof(t));
        ClampFanCurve(t, 0);
        CHECK(std::equal(t, t + 5, each.out));
    }
}

TEST_CASE("the fan control byte and the detected fan type choose the variant and the mode")
{
    // Control 0 means full speed whatever the profile says. Control 1 takes the variant from the
    // first byte of SetupHWMFeatures, or variant 0 when that is not stored. Controls 2 and 3 name
    // variant 1 and variant 0 themselves, so the detected 1 in the last row is ignored.
    const struct {
        uint8_t control, profile;
        bool featuresStored;
        uint8_t detected;
        uint32_t variant, mode;
    } cases[] = {
        {0, 2, false, 0, 0, FanFullSpeed}, {1, 1, true, 1, 1, FanSilent}, {1, 1, false, 0, 0, FanSilent},
        {2, 0, false, 0, 1, FanStandard},  {3, 2, true, 1, 0, FanTurbo},
    };
    for (const auto& each : cases) {
        CAPTURE(each.control);
        CAPTURE(each.featuresStored);
        Board board;
        board.ventu[VentuControl] = each.control;
        board.ventu[VentuProfile] = each.profile;
        if (each.featuresStored)
            Store(u"SetupHWMFeatures", SetupGuid, {each.detected, 0, 0, 0, 0, 0, 0});
        REQUIRE(BuildFanPresets() == EFI_SUCCESS);
        const FAN_PRESET_BLOCK* block = CurrentFanBlock(0);
        CHECK(block->Mode == each.mode);
        // 60 percent of 255 in variant 1 and 20 percent in variant 0.
        CHECK(block->MinimumDuty == (each.variant ? 153u : 51u));
        CHECK(block->CurveForm == 2);
        CHECK(block->FanId == ProcessorFanId);
        CHECK(CurrentFanBlock(1)->FanId == ChassisFanId);
        void* interface = nullptr;
        REQUIRE(BootServices->LocateProtocol(&FAN_PRESET_PROTOCOL::Guid, nullptr, &interface) == EFI_SUCCESS);
        CHECK(static_cast<FAN_PRESET_BLOCK*>(interface) == CurrentFanBlock(0));
    }
}

TEST_CASE("a calibrated fan starts at its calibrated duty, only in the variant it was calibrated for")
{
    // The calibrated 40 percent is a duty of 102. Flag 1 belongs to variant 1 (control 2) and flag
    // 2 to variant 0 (control 3). When flag and variant differ, or the flag is 0, the variant's
    // own minimum of 51 or 153 applies.
    const struct {
        uint32_t flag;
        uint8_t control;
        uint32_t minimum;
    } cases[] = {{1, 2, 102}, {2, 3, 102}, {1, 3, 51}, {0, 2, 153}};
    for (const auto& each : cases) {
        CAPTURE(each.flag);
        Board board;
        board.ventu[VentuControl] = each.control;
        Store(u"FanCalibrateData", CalibrationGuid, {40, 30});
        std::vector<uint8_t> flags(8, 0);
        flags[0] = static_cast<uint8_t>(each.flag);
        Store(u"FanCalibrateFlag", SetupGuid, flags);
        BuildFanPresets();
        CHECK(CurrentFanBlock(0)->MinimumDuty == each.minimum);
        CHECK(CurrentFanBlock(0)->Curves[ManualCurve].Duty[0] == each.minimum);
    }
}

TEST_CASE("a Turbo offset above the standard temperature stops at 0 instead of wrapping")
{
    Board board;
    board.ventu[VentuControl] = FanControlVariant0;
    // The standard temperatures start at 0, what Turbo subtracts at 36 and what Silent adds at 46.
    // The first point is 3, so Turbo's 3 - 5 must end at 0 while Silent's 3 + 2 gives 5; the
    // second point shows the plain case, 40 - 5 = 35.
    board.SetConfig(0, {3, 40, 50, 60, 70});
    board.SetConfig(36, {5, 5, 5, 5, 5});
    board.SetConfig(46, {2, 2, 2, 2, 2});
    BuildFanPresets();
    const FAN_PRESET_BLOCK* block = CurrentFanBlock(0);
    CHECK(block->Curves[TurboCurve].Temperature[0] == 0);
    CHECK(block->Curves[TurboCurve].Temperature[1] == 35);
    CHECK(block->Curves[SilentCurve].Temperature[0] == 5);
    CHECK(block->Curves[FullSpeedCurve].Duty[0] == 255);
}

TEST_CASE("Standard programs the processor fan's three-point curve and marks the setting changed")
{
    Board board;
    board.SetConfig(0, {20, 50, 70, 75, 75, 51, 151, 255, 255});
    board.ventu[VentuControl] = FanControlAuto;
    board.ventu[VentuProfile] = FanTurbo;
    BuildFanPresets();
    uint32_t curve[10];
    CurveOf(CurrentFanBlock(0)->Curves[StandardCurve], curve);
    ApplyFanSettings(ProcessorFanId, FanStandard, curve, VariantOfBlock, 0);
    // Start at 20 degrees with duty 51, and full at 70. The first segment rises 100 steps over 30
    // degrees, slope 26. The second rises 104 over 20, slope 41, and is held as the change 41 - 26
    // = 15 with bit 7 set, hence 0x8F in bank 2.
    const uint8_t expected[] = {0x80, 20, 70, 51, 26, 0};
    for (uint8_t i = 0; i < std::size(expected); ++i)
        CHECK(board.Register(0, static_cast<uint8_t>(0x60 + i)) == expected[i]);
    CHECK(board.Register(2, 0x10) == 50);
    CHECK(board.Register(2, 0x11) == 0x8F);
    CHECK(board.Register(0, 0x15) == 0x80);
    // The fan follows the curve: the start duty below 20 degrees, about 203 at 60, full at 70.
    CHECK(board::FanDutyAt(1, 15) == 51);
    // A range, because both slopes were cut to whole eighths: 51 + 30 * 26 / 8 + 10 * 41 / 8 is
    // just under 200, a little below the exact line.
    CHECK(board::FanDutyAt(1, 60) >= 195);
    CHECK(board::FanDutyAt(1, 60) <= 210);
    CHECK(board::FanDutyAt(1, 70) == 255);
    // Auto is replaced by the variant it resolved to, here variant 0 because no detected type is
    // stored.
    CHECK(board.ventu[VentuControl] == FanControlVariant0);
    CHECK(board.ventu[VentuProfile] == FanStandard);
    CHECK(CurrentFanBlock(0)->Mode == FanStandard);
    // The stored copy waits for the save.
    const sim::Variable* stored = sim::FindVariable(u"Ventu", SetupGuid);
    CHECK((!stored || stored->data.empty() || stored->data[0] != FanControlVariant0));
}

TEST_CASE("Manual programs the stored manual curve and gives back the same settings bytes")
{
    for (const uint32_t chassis : {0u, 1u}) {
        CAPTURE(chassis);
        Board board;
        const size_t b = chassis ? VentuChassisBase : 0;
        board.ventu[b + VentuControl] = FanControlVariant0;
        board.ventu[b + VentuProfile] = FanManual;
        board.ventu[b + VentuLowerTemperature] = 30;
        board.ventu[b + VentuMiddleTemperature] = 50;
        board.ventu[b + VentuUpperTemperature] = 60;
        board.ventu[b + VentuLowerDuty] = 24;
        board.ventu[b + VentuMiddleDuty] = 78;
        board.ventu[b + VentuUpperDuty] = 86;
        // Set in both passes, since the call below asks for fan-off and the whole block must come
        // back unchanged, this byte included.
        board.ventu[VentuChassisFanOff] = 1;
        uint8_t before[40];
        std::memcpy(before, board.ventu, sizeof(before));
        BuildFanPresets();
        uint32_t curve[10];
        CurveOf(CurrentFanBlock(chassis)->Curves[ManualCurve], curve);
        ApplyFanSettings(chassis ? ChassisFanId : ProcessorFanId, FanManual, curve, VariantOfBlock, 1);
        const uint8_t r = chassis ? 0x68 : 0x60;
        CHECK(board.Register(0, r) == 0x80); // variant 0 has no fan-off
        CHECK(board.Register(0, r + 1) == 30);
        CHECK(board.Register(0, r + 2) == 60);
        // 24 percent of 255 is 61.2, held as 61. On the way back 61 is 23.9 percent, so the
        // conversion has to round to the nearest percent; cutting it off would store 23 and fail
        // the comparison of the bytes below.
        CHECK(board.Register(0, r + 3) == 61);
        CHECK(board.Register(0, r + 4) == 42);
        CHECK(board.Register(2, chassis ? 0x21 : 0x11) == 0x80);
        CHECK(std::memcmp(before, board.ventu, sizeof(before)) == 0);
    }
}

TEST_CASE("a manual upper duty below the fan's minimum is stored as 100 percent")
{
    Board board;
    board.ventu[VentuControl] = FanControlVariant0;
    BuildFanPresets();
    // The movable points are entries 1 to 3; the upper one has duty 40, below the minimum of 51
    // for variant 0. The middle duty of 120 is 47 percent and is stored as it is.
    const uint32_t curve[10] = {0, 30, 50, 60, 75, 51, 80, 120, 40, 255};
    ApplyFanSettings(ProcessorFanId, FanManual, curve, VariantOfBlock, 0);
    CHECK(board.ventu[VentuUpperDuty] == 100);
    CHECK(board.ventu[VentuUpperTemperature] == 60);
    CHECK(board.ventu[VentuMiddleDuty] == 47);
    CHECK(CurrentFanBlock(0)->Curves[ManualCurve].Duty[2] == 120);
}

TEST_CASE("the chassis fan may stop below its lower manual temperature only in variant 1")
{
    Board board;
    board.ventu[VentuChassisBase + VentuControl] = FanControlVariant1;
    BuildFanPresets();
    CHECK(CurrentFanBlock(1)->FanOffAvailable == 1);
    CHECK(CurrentFanBlock(0)->FanOffAvailable == 0);
    const uint32_t curve[10] = {0, 35, 50, 60, 75, 153, 160, 200, 230, 255};
    ApplyFanSettings(ChassisFanId, FanManual, curve, FanVariant1, 1);
    // With fan-off in use this register holds the lower temperature, 35, instead of the 0x80 that
    // variant 0 writes. The fan stands still at 34 degrees and runs at 36.
    CHECK(board.Register(0, 0x68) == 35);
    CHECK(board::FanDutyAt(2, 34) == 0);
    CHECK(board::FanDutyAt(2, 36) > 150);
    CHECK(board.ventu[VentuChassisFanOff] == 1);
    CHECK(CurrentFanBlock(1)->FanOff == 1);
    // Variant 1 keeps its lower temperature one byte after variant 0's, so the two variants'
    // manual curves do not overwrite each other's value.
    CHECK(board.ventu[VentuChassisBase + VentuLowerTemperature + 1] == 35);
}

TEST_CASE("Full Speed turns the fan control off and leaves the profile")
{
    Board board;
    board.ventu[VentuControl] = FanControlAuto;
    board.ventu[VentuProfile] = FanSilent;
    BuildFanPresets();
    // All zeros, as full speed must not depend on the curve it is handed.
    const uint32_t curve[10] = {};
    ApplyFanSettings(ProcessorFanId, FanFullSpeed, curve, VariantOfBlock, 0);
    CHECK(board.Register(0, 0x63) == 0xFF);
    CHECK(board::FanDutyAt(1, 25) == 255);
    CHECK(board.ventu[VentuControl] == FanControlOff);
    CHECK(board.ventu[VentuProfile] == FanSilent);
}

TEST_CASE("without its settings, or for an unknown fan, nothing is written")
{
    // The 40 byte pass is refused for its unknown fan 16, the 20 byte pass for its short settings
    // although the fan is a known one.
    for (const size_t ventuSize : {40u, 20u}) {
        CAPTURE(ventuSize);
        Board board(ventuSize);
        // Filled with 30 so that presets built from these bytes by mistake would differ from the
        // copy taken next.
        std::memset(board.config, 30, 56);
        const FAN_PRESET_BLOCK before = *FanPresetBlock(0, 0);
        CHECK(BuildFanPresets() == EFI_SUCCESS);
        uint8_t registers[2][256];
        // Banks 0 and 2 go to rows 0 and 1. Every register of both is compared, so a stray write
        // anywhere in them shows up.
        for (uint8_t bank : {0, 2})
            for (int reg = 0; reg < 256; ++reg)
                registers[bank / 2][reg] = board.Register(bank, static_cast<uint8_t>(reg));
        const uint32_t curve[10] = {0, 30, 50, 60, 75, 51, 80, 120, 200, 255};
        ApplyFanSettings(ventuSize < VentuSize ? ProcessorFanId : 16, FanManual, curve, VariantOfBlock, 0);
        for (uint8_t bank : {0, 2})
            for (int reg = 0; reg < 256; ++reg)
                CHECK(registers[bank / 2][reg] == board.Register(bank, static_cast<uint8_t>(reg)));
        if (ventuSize < VentuSize)
            CHECK(std::memcmp(&before, FanPresetBlock(0, 0), sizeof(before)) == 0);
        CHECK(board.ventu[VentuProfile] == 0);
    }
}

TEST_CASE("a curve placed in the chart and read back from it is the curve it was, on any screen")
{
    // The manual curve from "Ventu" bytes 30, 50, 60 degrees at 24, 78, 86 percent.
    const uint32_t curve[10] = {0, 30, 50, 60, 75, 51, 61, 199, 219, 255};
    // The chart of 192 rows has fewer rows than there are duty steps, so not every duty could
    // survive the trip. The ones used here are whole percents, such as 61 for 24 percent.
    for (const FanChart chart : {FanChart{495, 246}, FanChart{386, 192}, FanChart{742, 369}}) {
        CAPTURE(chart.width);
        uint32_t values[10];
        std::memcpy(values, curve, sizeof(values));
        MapFanCurveToScreen(values, chart.width, chart.height);
        MapScreenToFanCurve(values, chart);
        CHECK(std::equal(values, values + 10, curve));
    }
    uint32_t values[10] = {50, 0, 0, 0, 0, 255, 0, 0, 0, 0};
    MapFanCurveToScreen(values, 495, 246);
    // Half of 495 is 247.5, rounded up. The vertical axis runs downward: duty 255 is row 0 and
    // duty 0 is the bottom row, 246.
    CHECK(values[0] == 248);
    CHECK(values[5] == 0);
    CHECK(values[6] == 246);
}
