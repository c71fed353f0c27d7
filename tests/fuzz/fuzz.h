// What a fuzz target defines. The simulated firmware is installed before the first input.
#pragma once

#include "common/bytes.h"

void FuzzOneInput(ByteSpan input);
