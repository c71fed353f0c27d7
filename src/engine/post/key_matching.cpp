#include "engine/post/key_matching.h"

#include "uefi/simple_text_input_ex.h"

#include <initializer_list>

bool MatchShiftState(uint32_t actual, uint32_t wanted)
{
    if (((actual ^ wanted) & ~EFI_SHIFT_STATE_VALID) == 0)
        return true;
    actual &= ~EFI_SHIFT_STATE_VALID;
    wanted &= ~EFI_SHIFT_STATE_VALID;
    for (const uint32_t pair : {0x03u, 0x0Cu, 0x30u}) {
        if ((wanted & pair) == pair) {
            if ((actual & pair) == 0)
                return false;
            actual &= ~pair;
            wanted &= ~pair;
        }
    }
    constexpr uint32_t logo = 0xC0;
    if ((wanted & logo) == logo)
        return (actual & logo) != 0 && (actual & ~logo) == (wanted & ~logo);
    return actual == wanted;
}
