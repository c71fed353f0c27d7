/*
 * Turns a fan's curve block into writes to the fan controller's registers. The two entry functions
 * at the end fix the fan number and hand over to ProgramFanCurve, which picks the curve for the
 * mode and the writer that fits it. The writers turn temperatures and duties into a start point, a
 * first slope and, where there is a middle point, a second slope stored as a difference. The curve
 * and step writers finish with MarkAndLoad, once their points are in place.
 */
#include "frontend/fan/fan_registers.h"

#include <algorithm>

namespace {

enum Bank : uint8_t {
    CurveBank = 0,
    SegmentBank = 2,
};

constexpr uint8_t CurveControl = 0x80;
constexpr uint8_t FullDuty = 0xFF;
constexpr uint8_t SegmentOn = 0x80;
constexpr uint8_t KeepBit = 0x80;
constexpr uint8_t SlopeLimit = 0x7F;
constexpr uint8_t LoadRegister = 0x0A;
constexpr uint8_t MarkRegisterBase = 0x14;

// The registers of one fan: bank 0 eight apart, bank 2 sixteen apart.
struct FanRegisters {
    uint8_t base0;
    uint8_t base2;

    // Fan numbers start at 1: fan 1 gets 0x60 in bank 0 and 0x10 in bank 2, fan 2 gets 0x68 and
    // 0x20.
    explicit FanRegisters(uint8_t fan)
        : base0(static_cast<uint8_t>(0x60 + 8 * (fan - 1))), base2(static_cast<uint8_t>(0x10 + 16 * (fan - 1)))
    {
    }
    uint8_t Control() const { return base0; }
    uint8_t FirstTemperature() const { return base0 + 1; }
    uint8_t LastTemperature() const { return base0 + 2; }
    uint8_t StartDuty() const { return base0 + 3; }
    uint8_t FirstSlope() const { return base0 + 4; }
    uint8_t Reserved0() const { return base0 + 5; }
    uint8_t SegmentTemperature() const { return base2; }
    uint8_t Segment() const { return base2 + 1; }
    uint8_t Reserved3() const { return base2 + 3; }
    uint8_t Reserved5() const { return base2 + 5; }
    uint8_t Reserved9() const { return base2 + 9; }
};

void Write(const HWM_REGISTER_PROTOCOL& hwm, uint8_t bank, uint8_t reg, uint8_t value)
{
    hwm.WriteRegister(bank, reg, value);
}

// A read-modify-write that leaves the register alone when it cannot be read.
template <typename Change>
void Modify(const HWM_REGISTER_PROTOCOL& hwm, uint8_t bank, uint8_t reg, Change change)
{
    uint8_t value = 0;
    if (!EFI_ERROR(hwm.ReadRegister(bank, reg, &value)))
        hwm.WriteRegister(bank, reg, change(value));
}

// Sets bit 7 of the fan's mark register, 0x15 for fan 1 and 0x16 for fan 2, then raises and drops
// bit 7 of the load register that both fans share. The other bits survive, because Modify writes
// back what it read.
void MarkAndLoad(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan)
{
    Modify(hwm, CurveBank, static_cast<uint8_t>(MarkRegisterBase + fan), [](uint8_t v) { return v | 0x80; });
    Modify(hwm, CurveBank, LoadRegister, [](uint8_t v) { return static_cast<uint8_t>(v | 0x80); });
    Modify(hwm, CurveBank, LoadRegister, [](uint8_t v) { return static_cast<uint8_t>(v & 0x7F); });
}

void ClearSegmentTail(const HWM_REGISTER_PROTOCOL& hwm, const FanRegisters& r)
{
    Write(hwm, SegmentBank, r.Reserved5(), 0);
    Write(hwm, SegmentBank, r.Reserved9(), 0);
}

// The register holds the second slope as its difference from the first, in seven bits of two's
// complement under the on bit. Slopes 16 and 24 give 0x88; slopes 24 and 16 differ by -8 and give
// 0xF8.
uint8_t SegmentByte(uint8_t firstSlope, uint8_t secondSlope)
{
    return static_cast<uint8_t>(SegmentOn | ((secondSlope - firstSlope) & 0x7F));
}

void ProgramFanCurve(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan, const FAN_PRESET_BLOCK& block, uint32_t mode,
                     uint8_t fanOff)
{
    const auto byte = [](uint32_t value) { return static_cast<uint8_t>(value); };
    switch (mode) {
    case FanStandard:
    case FanSilent:
    case FanTurbo: {
        const FAN_CURVE_RECORD& c = block.Curves[mode == FanStandard ? StandardCurve
                                                 : mode == FanSilent ? SilentCurve
                                                                     : TurboCurve];
        // Form 0 has a middle point and so uses three temperatures and two duties; other forms run
        // straight from the first point to full duty at the second temperature.
        if (block.CurveForm == 0)
            WriteFanCurveRegisters(hwm, fan, byte(c.Temperature[0]), byte(c.Temperature[1]), byte(c.Temperature[2]),
                                   byte(c.Duty[0]), byte(c.Duty[1]));
        else
            WriteFanCurveRegistersAlt(hwm, fan, byte(c.Temperature[0]), byte(c.Temperature[1]), byte(c.Duty[0]));
        break;
    }
    case FanManual: {
        const FAN_CURVE_RECORD& c = block.Curves[ManualCurve];
        WriteFanStepRegisters(hwm, fan, byte(c.Duty[3]), byte(c.Temperature[3]), byte(c.Duty[2]),
                              byte(c.Temperature[2]), byte(c.Duty[1]), byte(c.Temperature[1]));
        // With the fan allowed to stop, the control register holds the temperature below which it stands.
        Write(hwm, CurveBank, FanRegisters(fan).Control(),
              fan == 2 && fanOff == 1 ? byte(c.Temperature[1]) : CurveControl);
        break;
    }
    case FanFullSpeed:
        WriteFanModeRegisters(hwm, fan);
        break;
    default:
        break;
    }
}

} // namespace

uint8_t FanSlope(int32_t rise, int32_t run)
{
    if (run == 0)
        return SlopeLimit;
    // The whole part counts eight per unit and the thousandths add one per 125, so a fraction is
    // cut off, not rounded. A rise of 25 over 10 degrees gives 2500, then 16 + 4 = 20; 10 over 3
    // gives 3333, then 24 + 2 = 26.
    const int64_t wide = int64_t{rise} * 1000 / run;
    const int64_t eighths = 8 * (int64_t{rise} / run) + (wide % 1000) / 125;
    return static_cast<uint8_t>(std::clamp<int64_t>(eighths, 0, SlopeLimit));
}

void WriteFanModeRegisters(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan)
{
    const FanRegisters r(fan);
    Write(hwm, CurveBank, r.Control(), CurveControl);
    Write(hwm, CurveBank, r.StartDuty(), FullDuty);
    Write(hwm, SegmentBank, r.Segment(), 0);
    ClearSegmentTail(hwm, r);
}

void WriteFanCurveRegisters(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan, uint8_t t1, uint8_t t2, uint8_t t3,
                            uint8_t d1, uint8_t d2)
{
    const FanRegisters r(fan);
    // Clearing the segment byte first takes the second segment out while the points change; the
    // byte is written again below, once both slopes are known.
    Write(hwm, SegmentBank, r.Segment(), 0);
    Write(hwm, CurveBank, r.Control(), CurveControl);
    Write(hwm, CurveBank, r.FirstTemperature(), t1);
    Write(hwm, CurveBank, r.LastTemperature(), t3);
    Write(hwm, CurveBank, r.StartDuty(), d1);
    const uint8_t s1 = FanSlope(d2 - d1, t2 - t1);
    Write(hwm, CurveBank, r.FirstSlope(), s1);
    Write(hwm, CurveBank, r.Reserved0(), 0);
    Write(hwm, SegmentBank, r.SegmentTemperature(), t2);
    Write(hwm, SegmentBank, r.Reserved3(), 0);
    const uint8_t s2 = FanSlope(FullDuty - d2, t3 - t2);
    Write(hwm, SegmentBank, r.Segment(), SegmentByte(s1, s2));
    ClearSegmentTail(hwm, r);
    MarkAndLoad(hwm, fan);
}

void WriteFanCurveRegistersAlt(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan, uint8_t t1, uint8_t t2, uint8_t d1)
{
    const FanRegisters r(fan);
    Write(hwm, CurveBank, r.Control(), CurveControl);
    Write(hwm, CurveBank, r.FirstTemperature(), t1);
    Write(hwm, CurveBank, r.LastTemperature(), t2);
    Write(hwm, CurveBank, r.StartDuty(), d1);
    Write(hwm, CurveBank, r.FirstSlope(), FanSlope(FullDuty - d1, t2 - t1));
    Write(hwm, CurveBank, r.Reserved0(), 0);
    Write(hwm, SegmentBank, r.Segment(), 0);
    ClearSegmentTail(hwm, r);
    MarkAndLoad(hwm, fan);
}

void WriteFanStepRegisters(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan, uint8_t d3, uint8_t t3, uint8_t d2,
                           uint8_t t2, uint8_t d1, uint8_t t1)
{
    const FanRegisters r(fan);
    // A temperature that does not lie above the one before it gets the steepest slope, so FanSlope
    // sees no zero or negative run here.
    uint8_t s1 = t2 > t1 ? FanSlope(d2 - d1, t2 - t1) : SlopeLimit;
    const uint8_t s2 = t3 > t2 ? FanSlope(d3 - d2, t3 - t2) : SlopeLimit;
    // Stays 0 for the single straight segment. Temperature/duty points 40/60, 50/160 and 70/200
    // give slopes 80 and 16; the fan then gets one slope, 140 over 30 degrees = 37.
    uint8_t change = 0;
    // A curve that flattens after its middle point is drawn as one straight segment.
    if (s1 > s2 && t3 > t1)
        s1 = FanSlope(d3 - d1, t3 - t1);
    else
        change = static_cast<uint8_t>(s2 - s1);
    Write(hwm, SegmentBank, r.Segment(), 0);
    Write(hwm, CurveBank, r.FirstTemperature(), t1);
    Write(hwm, CurveBank, r.LastTemperature(), t3);
    Write(hwm, CurveBank, r.StartDuty(), d1);
    // Bit 7 keeps what the controller holds, while the curve writers replace the whole byte. If
    // the register cannot be read, the old slope stays.
    Modify(hwm, CurveBank, r.FirstSlope(), [s1](uint8_t v) { return static_cast<uint8_t>((v & KeepBit) | s1); });
    Write(hwm, SegmentBank, r.SegmentTemperature(), t2);
    Write(hwm, SegmentBank, r.Reserved3(), 0);
    Write(hwm, SegmentBank, r.Segment(), static_cast<uint8_t>(SegmentOn | (change & 0x7F)));
    ClearSegmentTail(hwm, r);
    MarkAndLoad(hwm, fan);
}

void ProgramFanCurveA(const HWM_REGISTER_PROTOCOL& hwm, const FAN_PRESET_BLOCK& block, uint32_t mode)
{
    ProgramFanCurve(hwm, 1, block, mode, 0);
}

void ProgramFanCurveB(const HWM_REGISTER_PROTOCOL& hwm, const FAN_PRESET_BLOCK& block, uint32_t mode, uint8_t fanOff)
{
    ProgramFanCurve(hwm, 2, block, mode, fanOff);
}
