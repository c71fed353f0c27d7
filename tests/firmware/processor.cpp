/*
 * Runs the code under test on a second thread in strict alternation with the test, using two
 * semaphores as turns. RunFor sets the end of a time slice and hands over; the code hands back
 * when the clock reaches that end, when it returns or when it resets. The plain shared variables
 * need no lock, because only the side whose turn it is touches them.
 */
#include "tests/firmware/processor.h"

#include "common/services.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/firmware.h"

#include <semaphore.h>
#include <thread>

namespace sim {
namespace {

// One side waits for its turn while the other runs.
struct Turn {
    // Starts at zero, so Await blocks until a Give; a Give that comes first is remembered.
    Turn() { sem_init(&semaphore, 0, 0); }
    void Give() { sem_post(&semaphore); }

    void Await()
    {
        // sem_wait also returns when a signal interrupts it, which is no turn.
        while (sem_wait(&semaphore) != 0)
            continue;
    }

    sem_t semaphore{};
};

Turn CodeTurn;
Turn TestTurn;
bool Running;
uint64_t SliceEnd;
std::optional<EFI_RESET_TYPE> Reset;
thread_local bool OnProcessor;

void ResetSystem(EFI_RESET_TYPE type, EFI_STATUS, size_t, const void*)
{
    Reset = type;
    if (!OnProcessor)
        return;
    Running = false;
    TestTurn.Give();
    // Nobody can post this new semaphore, so the caller never sees ResetSystem return.
    Turn{}.Await();
}

} // namespace

void InstallResetService()
{
    RuntimeServices->ResetSystem = ResetSystem;
}

void Start(std::function<void()> code)
{
    if (std::exchange(Running, true))
        Fatal("started code while the code before still runs");
    // Detached, because a thread stopped by a reset never ends and could not be joined.
    std::thread{[code = std::move(code)] {
        OnProcessor = true;
        CodeTurn.Await();
        code();
        Running = false;
        TestTurn.Give();
    }}.detach();
}

bool IsRunning()
{
    return Running;
}

void RunFor(uint64_t milliseconds)
{
    SliceEnd = Microseconds() + milliseconds * 1000;
    if (Running) {
        CodeTurn.Give();
        TestTurn.Await();
    }
    // Covers the rest of the slice: if the code returns after 200 of 500 ms, the test's thread
    // advances the other 300. After a reset, time stands still.
    if (!Reset && Microseconds() < SliceEnd)
        AdvanceMicroseconds(SliceEnd - Microseconds());
}

bool RunUntil(const std::function<bool()>& condition, uint64_t milliseconds)
{
    // The condition is checked before any time passes and once more after the last millisecond.
    for (; !condition(); --milliseconds) {
        if (milliseconds == 0)
            return false;
        RunFor(1);
    }
    return true;
}

bool RunToEnd(uint64_t milliseconds)
{
    return RunUntil([] { return !Running; }, milliseconds);
}

std::optional<EFI_RESET_TYPE> RequestedReset()
{
    return Reset;
}

uint64_t EndOfTimeSlice()
{
    // The test's own thread has no limit, so it never pauses when it advances the clock.
    return OnProcessor ? SliceEnd : UINT64_MAX;
}

void PauseAtEndOfTimeSlice()
{
    if (Microseconds() >= EndOfTimeSlice()) {
        TestTurn.Give();
        CodeTurn.Await();
    }
}

} // namespace sim
