#include "frontend/boot_lock.h"

#include "engine/post/post_state.h"

bool BootLockedInSetup()
{
    return StayInSetup != 0;
}
