// Programs the fan controller from a fan's curve block. The controller runs each fan from a start temperature, a
// start duty and a slope in eighths of a duty step per degree, with a second segment of its own slope in bank 2.
#pragma once

#include "protocols/fan_preset.h"
#include "protocols/hwm_register.h"

// A slope in eighths of a duty step per degree, computed wide: negative rises, a zero run and anything steeper than
// the register holds all end inside 0..0x7F.
uint8_t FanSlope(int32_t rise, int32_t run);

// Fan 1 is the processor fan, fan 2 the chassis fan.
void WriteFanModeRegisters(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan);
void WriteFanCurveRegisters(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan, uint8_t t1, uint8_t t2, uint8_t t3,
                            uint8_t d1, uint8_t d2);
void WriteFanCurveRegistersAlt(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan, uint8_t t1, uint8_t t2, uint8_t d1);
void WriteFanStepRegisters(const HWM_REGISTER_PROTOCOL& hwm, uint8_t fan, uint8_t d3, uint8_t t3, uint8_t d2,
                           uint8_t t2, uint8_t d1, uint8_t t1);

void ProgramFanCurveA(const HWM_REGISTER_PROTOCOL& hwm, const FAN_PRESET_BLOCK& block, uint32_t mode);
void ProgramFanCurveB(const HWM_REGISTER_PROTOCOL& hwm, const FAN_PRESET_BLOCK& block, uint32_t mode, uint8_t fanOff);
