// The setup's hot keys: a key that no widget used runs every row of the engine's table that it matches.
#pragma once

#include "protocols/key_code.h"

void DispatchHotKey(const KEY_CODE_DATA& key);
