// The entry point of an image, and what the compiler expects of a C++ runtime.
#include "runtime/entry.h"

#include "common/debug.h"
#include "common/services.h"

using Routine = void (*)();

// Made by the linker: a first word that is no routine, then the constructors, then null.
extern "C" Routine __CTOR_LIST__[];

namespace {

// One for each global with a destructor. Registering cannot be allowed to fail, so the room is fixed.
Routine Destructors[512];
size_t DestructorCount;

void RunConstructors()
{
    size_t last = 0;
    while (__CTOR_LIST__[last + 1])
        ++last;
    for (; last > 0; --last)
        __CTOR_LIST__[last]();
}

} // namespace

extern "C" {

EFI_STATUS ImageEntry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system)
{
    KeepServiceTables(image, system);
    RunConstructors();
    const EFI_STATUS status = ImageMain(image, system);
    while (EFI_ERROR(status) && DestructorCount > 0)
        Destructors[--DestructorCount]();
    return status;
}

[[noreturn]] void abort()
{
    PrintDebugMessage("Fatal error near %p\n", __builtin_return_address(0));
    RuntimeServices->ResetSystem(EfiResetCold, EFI_ABORTED, 0, nullptr);
    __builtin_trap();
}

int atexit(Routine destructor)
{
    if (DestructorCount == std::size(Destructors))
        abort();
    Destructors[DestructorCount++] = destructor;
    return 0;
}

void __cxa_pure_virtual()
{
    abort();
}

} // extern "C"

// Named by the virtual destructors of classes that are never made with `new`.
void operator delete(void*) noexcept
{
    abort();
}

void operator delete(void*, size_t) noexcept
{
    abort();
}

// The checked accessors of the standard library end here, as there are no exceptions.
void std::__throw_out_of_range_fmt(const char*, ...)
{
    abort();
}
