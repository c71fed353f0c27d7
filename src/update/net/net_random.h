// The client's source of identifiers and magic numbers: the real-time clock, mixed.
#pragma once

#include <cstdint>

uint32_t NetRandomFromTime();
