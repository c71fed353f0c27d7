// The values in force beside the tuning form's memory-timing and voltage questions: timings read from the memory
// controller, the PHY's drive strengths and terminations as impedances, and the voltage rails in volts.
#pragma once

#include "uefi/base.h"

// The column of a voltage readout; timings have the columns 0 (channel A) and 1 (channel B).
constexpr uint8_t VoltageColumn = 0xFF;
constexpr size_t TuningValueLength = 80;

// True for a readout, with the last column number in *columns (1 for timings, 0xFF for voltages). It also finds out
// which memory channels are present, so it runs before the page's first FormatTuningValue.
bool IsDramTimingItem(uint16_t key, uint8_t* columns);
// Replaces *text by a new text of the readout's column; empty for a channel that is not there.
void FormatTuningValue(uint16_t key, uint8_t column, char16_t** text);

uint32_t ReadDramTimingValue(uint16_t key, uint8_t channel, uint8_t* found);
// Writes the impedance text into the existing *text when the key is a PHY setting; returns the raw setting.
uint32_t FormatDramPhyValue(uint16_t key, uint8_t channel, char16_t** text);
