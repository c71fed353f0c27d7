/*
 * Runs the driver's start-up against the simulated firmware and checks both what it builds and
 * what it takes back when it fails. Most cases load an image without starting it, damage its
 * sections or make a firmware service fail, and then call InitializeSetupEngine.
 * StartOrLeaveNothing wraps that call and compares counts of firmware objects before and after.
 * One case has no start-up in it and checks how hook chains are chosen and run.
 */
#include "common/services.h"
#include "engine/hooks.h"
#include "engine/setup_data.h"
#include "engine/startup.h"
#include "engine/text/text_screen.h"
#include "tests/firmware/events.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/handles.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/host/support/test.h"
#include "uefi/graphics_output.h"

namespace {

// The reference leads into the simulated volume itself, so a change made through it is what the
// next start reads.
std::vector<sim::Section>& DriverSections()
{
    return sim::BoardVolume().Find(sim::SetupDriverFile)->sections;
}

// Puts the image on a fresh board but does not start it, which leaves a case room to change
// sections or services first.
EFI_HANDLE LoadDriver()
{
    sim::StartBoard();
    return sim::AddDriverImage(sim::BoardVolume(), sim::SetupDriverFile, sim::ReadHostFile("generated/strings.hpk"));
}

// Starts the driver, and after a failure checks that nothing of it is left in the firmware.
EFI_STATUS StartOrLeaveNothing(EFI_HANDLE image)
{
    // Protocols, events and package lists are compared by number alone. A successful start may
    // change the numbers, so they have to match only after an error.
    const auto census = [] {
        return std::array{sim::InstalledProtocolCount(), sim::OpenEventCount(), sim::PackageLists().size()};
    };
    const auto before = census();
    const EFI_STATUS status = InitializeSetupEngine(image, &sim::System());
    CHECK((!EFI_ERROR(status) || census() == before));
    return status;
}

int Calls;

} // namespace

TEST_CASE("the setup data is found behind another freeform section")
{
    // The added section has the same type and comes first, so a search that stops at the first
    // freeform section would miss the setup data.
    DriverSections().insert(DriverSections().begin(), {EFI_SECTION_FREEFORM_SUBTYPE_GUID, std::vector<uint8_t>(40)});
    CHECK(sim::StartDriver() == EFI_SUCCESS);
    CHECK(!SetupData.pages.empty());
    CHECK(sim::FindPackageList(ProgramHiiHandle)->strings.size() == 9);
}

TEST_CASE("start-up fails cleanly when the setup data is cut short or missing")
{
    EFI_HANDLE image = LoadDriver();
    auto& data = std::ranges::find(DriverSections(), EFI_SECTION_FREEFORM_SUBTYPE_GUID, &sim::Section::type)->data;
    while (data.size() > sizeof(EFI_GUID)) {
        // Each round takes off a quarter and one byte more, so 100 bytes become 74, and the size
        // falls until the loop ends. The leading GUID is never cut: the section is still
        // recognised, and the answer is a corrupted volume rather than a missing section.
        data.resize(std::max(sizeof(EFI_GUID), data.size() - 1 - data.size() / 4));
        CHECK(StartOrLeaveNothing(image) == EFI_VOLUME_CORRUPTED);
    }
    // This also destroys the bytes that data refers to, so data must not be used from here on.
    DriverSections().clear();
    CHECK(StartOrLeaveNothing(image) == EFI_NOT_FOUND);
}

TEST_CASE("the frame shows the driver's own title, version and banner lines whatever the data holds")
{
    EFI_HANDLE image = LoadDriver();
    auto& data = std::ranges::find(DriverSections(), EFI_SECTION_FREEFORM_SUBTYPE_GUID, &sim::Section::type)->data;
    SETUP_DATA_HEADER header;
    std::memcpy(&header, data.data() + sizeof(EFI_GUID), sizeof(header));
    SETUP_FRAME_STRINGS frame;
    // The section starts with its GUID and the header follows, so the stored offset counts from
    // the header and not from the start of the section. The structures are copied out and back
    // because these bytes need not be aligned for them.
    uint8_t* const stored = data.data() + sizeof(EFI_GUID) + header.frameStringsOffset;
    std::memcpy(&frame, stored, sizeof(frame));
    // The value 0x777 differs from all three expected ids, so the checks pass only if start-up
    // puts its own ids in place.
    frame.titleLine = frame.versionLine = frame.bannerLine = 0x777;
    std::memcpy(stored, &frame, sizeof(frame));

    REQUIRE(InitializeSetupEngine(image, &sim::System()) == EFI_SUCCESS);
    CHECK(SetupData.frameStrings->titleLine == 3);
    CHECK(SetupData.frameStrings->versionLine == 4);
    CHECK(SetupData.frameStrings->bannerLine == 22);
}

TEST_CASE("a driver image without its package list still starts, without texts of its own")
{
    sim::StartBoard();
    const EFI_HANDLE image = sim::AddDriverImage(sim::BoardVolume(), sim::SetupDriverFile, {});
    REQUIRE(InitializeSetupEngine(image, &sim::System()) == EFI_SUCCESS);
    CHECK(!ProgramHiiHandle);
    CHECK(!SetupData.pages.empty());

    // Teardown without a console gives back the status it was handed.
    SystemTable->ConOut = nullptr;
    CHECK(TearDownSetupEngine(EFI_ABORTED) == EFI_ABORTED);
}

TEST_CASE("start-up leaves nothing behind whichever allocation fails")
{
    EFI_HANDLE image = LoadDriver();
    size_t failing = 0;
    // The failing position moves up by one each round until a start succeeds. A success in the
    // first round would leave the counter at 1, so the check after the loop proves that at least
    // one start failed.
    do
        sim::FailAllocations(failing++, SIZE_MAX);
    while (EFI_ERROR(StartOrLeaveNothing(image)));
    CHECK(failing > 1);
}

TEST_CASE("a hook runs its chain in order and its default only without a row")
{
    constexpr HookId<void()> absent{0xFFFF0100};
    // The absent id has no row, so its default runs and Calls becomes 1. The reserved hook has a
    // row, so its default is passed over and Calls does not reach 11.
    RunHook(absent, [] { ++Calls; });
    RunHook(HOOK_RESERVED_27, [] { Calls += 10; });
    CHECK(Calls == 1);

    constexpr auto twice = +[] { return Calls *= 2; };
    constexpr auto more = +[] { Calls += 3; };
    // The order shows in the result: doubling first gives 1 * 2 + 3 = 5, while adding first would
    // give 8.
    constexpr HookRow table[] = {Chain<>(HOOK_RESERVED_27), Chain<twice, more>(absent)};
    const auto chain = FindHookChain(absent, table);
    for (const auto handler : chain.value())
        handler();
    CHECK(Calls == 5);
}

TEST_CASE("start-up fails with the status of a failed screen allocation and keeps no screen")
{
    EFI_HANDLE image = LoadDriver();
    // One position is tried per round, and the first successful start ends the loop. The limit
    // keeps the test finite if start-up never succeeds.
    for (size_t failing = 0; failing < 64; ++failing) {
        sim::FailAllocations(failing);
        const EFI_STATUS status = StartOrLeaveNothing(image);
        sim::StopFailingAllocations();
        if (!EFI_ERROR(status))
            break;
        CHECK(!TextScreen.drawn);
        CHECK(!TextScreen.shown);
    }
    CHECK(TextScreen.drawn);
    CHECK(TextScreen.drawn->Tag == LiveScreenTag);
}

TEST_CASE("a console watch that cannot be registered takes back all that start-up installed")
{
    EFI_HANDLE image = LoadDriver();
    // The replacement has to be a plain function pointer, so its lambda cannot capture, and a
    // static variable is how it reaches the real service. Only the graphics output registration is
    // refused; the others pass through.
    static const auto original = sim::System().BootServices->RegisterProtocolNotify;
    sim::System().BootServices->RegisterProtocolNotify = [](const EFI_GUID* guid, EFI_EVENT event, void** key) {
        return *guid == EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid ? EFI_OUT_OF_RESOURCES : original(guid, event, key);
    };
    CHECK(StartOrLeaveNothing(image) == EFI_OUT_OF_RESOURCES);
    // Put back so that the boot services table does not keep the replacement after this case.
    sim::System().BootServices->RegisterProtocolNotify = original;
}
