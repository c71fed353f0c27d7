// One allocation fails on the road from the driver's start through POST to a boot: the machine boots, stops or shows
// setup, with no sanitizer report, no hang, and no variable written but those the road writes anyway.
// VELK_FAILING_ALLOCATION picks the allocation (counted from the driver's entry); the line "allocations N" tells how
// many the road made.
#include "engine/post/post_state.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

size_t FailingAllocation(size_t fallback)
{
    const char* text = std::getenv("VELK_FAILING_ALLOCATION");
    return text ? std::strtoull(text, nullptr, 10) : fallback;
}

std::string Name(const sim::Variable& variable)
{
    return ToUtf8(variable.name);
}

void Road(size_t failing)
{
    fixture::SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0, 0});
    fixture::AddBootOption(1, EFI_SUCCESS);
    sim::StartBoard();
    const std::vector<sim::Variable> before = sim::Variables();
    const size_t first = sim::AllocationCount();
    sim::FailAllocations(failing);
    sim::PowerOn();
    // Within the minute the boot target starts, or the road ends without it, or setup is shown for the user to go on:
    // an allocation failing as the boot options are gathered leaves none to boot, as on a machine with no disk.
    CHECK(sim::RunUntil(
        [] {
            return !fixture::StartedOptions().empty() || !sim::IsRunning() ||
                   (SetupRunning && sim::LogContains("Setup: advanced mode shown"));
        },
        60'000));
    sim::StopFailingAllocations();
    std::printf("allocations %zu\n", sim::AllocationCount() - first);

    for (const sim::Variable& variable : before) {
        const sim::Variable* now = sim::FindVariable(variable.name, variable.vendor);
        INFO("variable " << Name(variable) << ", " << variable.data.size() << " bytes before, "
                         << (now ? now->data.size() : 0) << " after");
        CHECK(now);
        if (now)
            CHECK(now->data == variable.data);
    }
}

} // namespace

TEST_CASE("the road to a boot with one allocation failing")
{
    Road(FailingAllocation(SIZE_MAX));
}

// A spread over the road, for the plain test run: the driver's start, POST, and the boot.
TEST_CASE("an allocation failing as the driver starts")
{
    Road(5);
}

// The firmware's font failing to give the logo screen's first text its picture, then its row list.
TEST_CASE("an allocation failing as the logo screen's text is drawn")
{
    Road(79);
}

TEST_CASE("an allocation failing as the logo screen's text is measured")
{
    Road(80);
}

TEST_CASE("an allocation failing in POST")
{
    Road(239);
}

TEST_CASE("an allocation failing as the boot begins")
{
    Road(945);
}
