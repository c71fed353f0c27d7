// Toolkit time: milliseconds from the processor's time-stamp counter, whose frequency is measured once.
#pragma once

#include <cstdint>

uint64_t GetTscFrequency();
// Overflow-safe for any counter value.
uint64_t ConvertTscToMilliseconds(uint64_t ticks);
uint64_t ConvertTscToNanoseconds(uint64_t ticks);
// Now, in toolkit milliseconds.
uint64_t ToolkitMilliseconds();
