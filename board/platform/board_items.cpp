/*
 * Gives the item control variable its first value, a table with a single entry switched on.
 */
#include "board/platform/board_items.h"

#include "common/debug.h"
#include "common/variables.h"

namespace board {
namespace {

constexpr EFI_GUID BoardItemControlVendor = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr size_t ItemCount = 35;
constexpr size_t PostPrompt = 7;

} // namespace

void SeedBoardItemControl()
{
    uint8_t items[ItemCount] = {};
    // A table that can be read at this size is left alone, so earlier choices survive a restart.
    if (ReadVariableExactly(u"SIBoardItemControl", BoardItemControlVendor, items))
        return;
    items[PostPrompt] = 1;
    const EFI_STATUS status =
        WriteVariable(u"SIBoardItemControl", BoardItemControlVendor, StoredRuntimeVariable, ByteSpan{items, ItemCount});
    PrintDebugMessage("Board: item control: %r\n", status);
}

} // namespace board
