// The POST key timer reads the POST hot keys until a boot begins, and never while a booted image runs.
#include "engine/post/console_setup.h"
#include "engine/post/post_state.h"
#include "tests/firmware/images.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

using namespace fixture;

TEST_CASE("a POST key timer armed again after the flow closed it is closed before the boot starts")
{
    static bool timerWhileBooted = true;
    static PostPhase phaseWhileBooted = PostPhase::Loaded;
    AddBootOption(1).run = [](EFI_LOADED_IMAGE_PROTOCOL&) {
        timerWhileBooted = static_cast<bool>(PostConsole.postKeyTimer);
        phaseWhileBooted = POST_STATUS;
        // A console that arrives now sets up no POST keys again.
        StartPostKeyTimer();
        timerWhileBooted = timerWhileBooted || static_cast<bool>(PostConsole.postKeyTimer);
        return EFI_NOT_FOUND;
    };
    SeedOrder(u"BootOrder", {1});
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {2, 0});
    sim::PowerOn();
    sim::RunFor(1'000);
    // The flow has closed it; a console that came late arms it again while the flow counts down.
    CHECK_FALSE(PostConsole.postKeyTimer);
    StartPostKeyTimer();
    CHECK(PostConsole.postKeyTimer);
    REQUIRE(sim::RunUntil([] { return !StartedOptions().empty(); }));
    CHECK(phaseWhileBooted == PostPhase::Booting);
    CHECK_FALSE(timerWhileBooted);
}
