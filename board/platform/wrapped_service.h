// Standing in for a service of the stock firmware. The board's code is gone once an operating system runs, so every
// wrapped service is put back at ExitBootServices.
#pragma once

#include <type_traits>

namespace board {

void UnwrapServicesAtExitBoot();

void* WrapServiceSlot(void** slot, void* replacement);

// Puts `replacement` into a member of a service table or protocol, and returns the function that was there.
template <typename Function>
Function* WrapService(Function*& member, std::type_identity_t<Function>* replacement)
{
    return reinterpret_cast<Function*>(
        WrapServiceSlot(reinterpret_cast<void**>(&member), reinterpret_cast<void*>(replacement)));
}

} // namespace board
