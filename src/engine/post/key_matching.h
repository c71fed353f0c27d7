// Whether a key's shift state is the one a table row wants. A row that wants both keys of a modifier pair takes
// either of them.
#pragma once

#include <cstdint>

bool MatchShiftState(uint32_t actual, uint32_t wanted);
