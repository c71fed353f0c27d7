// The board's form sets and the variables behind them, as tools/pack_forms.py packs them from board/forms.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"

namespace board {

struct BoardFormSet {
    EFI_GUID guid;
    ByteSpan packageList; // the forms package and its strings
};

struct BoardVarStore {
    const char16_t* name;
    EFI_GUID guid;
    bool direct; // the browser reads and writes it itself, not through our configuration access
    ByteSpan defaults;
    bool nameValue = false; // one named value of a name/value store, kept as a variable of its name
    bool made = false;      // a direct variable that the board writes with its defaults when it is missing
};

} // namespace board
