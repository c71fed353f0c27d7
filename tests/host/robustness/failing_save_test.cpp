// Setup entered by Delete, one value changed and saved by F10, with one allocation or one variable write failing on
// the way. VELK_FAILING_ALLOCATION picks the allocation, counted from the Delete that enters setup, and
// VELK_FAILING_WRITE the write, counted from F10; the lines "allocations N" and "writes N" tell how many there were.
// Whatever fails, no sanitizer report and no hang, and each variable that was there holds its old value or its new one,
// never another.
#include "engine/post/post_state.h"
#include "engine/variables/variable_cache.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "generated/string_ids.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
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

// Full Screen Logo, on the Boot tab, kept in the engine's own variable; the save makes it Native Resolution.
constexpr EFI_GUID EngineGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
constexpr size_t FullScreenLogoByte = 80;
constexpr uint8_t LogoEnabled = 1, NativeResolution = 2;
constexpr EFI_FORM_ID BootForm = 10015;

size_t Setting(const char* name, size_t fallback)
{
    const char* text = std::getenv(name);
    return text ? std::strtoull(text, nullptr, 10) : fallback;
}

bool InAdvancedMode()
{
    return sim::IsRunning() && SetupRunning && sim::LogContains("Setup: advanced mode shown");
}

bool Over()
{
    return !sim::IsRunning() || !fixture::StartedOptions().empty() || sim::RequestedReset().has_value();
}

// A key pressed again until what it does shows, a few times at most; false when it never does, or the life ended.
template <typename Key, typename Done>
bool Press(Key key, Done done, int times = 4)
{
    for (int i = 0; i < times && !Over(); ++i) {
        sim::Tap(key);
        if (sim::RunUntil([&] { return done() || Over(); }, 1'500))
            return done();
    }
    return false;
}

void PowerOnToPost()
{
    fixture::SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    fixture::AddBootOption(1);
    sim::PowerOn();
    sim::RunFor(500);
}

// Delete, the Boot tab, Full Screen Logo one option on, F10 and its list confirmed. Stops where a step does not show:
// a failure on the way may leave setup without its page, or take the machine on to a boot.
// The Boot tab, and Full Screen Logo one option on; false when a step does not show.
bool ChangeLogo()
{
    for (int i = 0; i < 8 && ShownFormId != BootForm && !Over(); ++i) {
        const EFI_FORM_ID shown = ShownFormId;
        if (!Press(SCAN_RIGHT, [shown] { return ShownFormId != shown; }))
            return false;
        sim::RunFor(600);
    }
    if (ShownFormId != BootForm)
        return false;
    sim::Tap(u'\r');
    sim::RunFor(300);
    sim::Tap(SCAN_DOWN);
    sim::Tap(u'\r');
    sim::RunFor(300);
    return true;
}

void EnterChangeAndSave()
{
    if (!Press(SCAN_DELETE, InAdvancedMode, 8))
        return;
    sim::RunFor(300);
    if (!ChangeLogo())
        return;
    if (!Press(SCAN_F10, [] { return ChangeLogPopupRoot && ShownPage == ChangeLogPopupRoot; }))
        return;
    sim::RunFor(200);
    sim::Tap(u'\r');
    (void)sim::RunUntil([] { return Over() || ShownPage == MessageBoxPage; }, 3'000);
}

struct Change {
    size_t offset;
    uint8_t value;
};

// The setup variable as a save with nothing failing leaves it: besides the logo, which lives in the engine's
// variable, these fields of the board's variable are written.
const std::vector<Change> SetupChanges = {{438, 1}, {444, 5}, {445, 5}, {446, 2}, {447, 5}};

std::vector<uint8_t> Changed(std::vector<uint8_t> data, const std::vector<Change>& changes)
{
    for (const Change& change : changes)
        if (change.offset < data.size())
            data[change.offset] = change.value;
    return data;
}

// Each variable that was there is as it was, or as the save makes it; the engine's variable, when the save makes it,
// holds the logo setting as it was or as it was changed (a failing allocation may have kept the change from being
// made).
void CheckOldOrNew(const std::vector<sim::Variable>& before)
{
    for (const sim::Variable& variable : before) {
        const sim::Variable* now = sim::FindVariable(variable.name, variable.vendor);
        INFO("variable " << ToUtf8(variable.name));
        REQUIRE(now);
        CHECK(now->attributes == variable.attributes);
        if (now->data == variable.data)
            continue;
        const bool engine = variable.name == u"TyvUxeSetup" && variable.vendor == EngineGuid;
        CHECK((engine || variable.name == u"Setup"));
        CHECK(now->data == Changed(variable.data, engine ? std::vector<Change>{{FullScreenLogoByte, NativeResolution}}
                                                         : SetupChanges));
    }
    if (const sim::Variable* engine = sim::FindVariable(u"TyvUxeSetup", EngineGuid)) {
        REQUIRE(engine->data.size() > FullScreenLogoByte);
        const uint8_t logo = engine->data[FullScreenLogoByte];
        CHECK((logo == LogoEnabled || logo == NativeResolution));
    }
}

void SaveWithFailingAllocation(size_t failing)
{
    PowerOnToPost();
    const std::vector<sim::Variable> before = sim::Variables();
    const size_t first = sim::AllocationCount();
    sim::FailAllocations(failing);
    EnterChangeAndSave();
    CHECK(sim::RunUntil([] { return Over() || SetupRunning; }, 60'000));
    sim::StopFailingAllocations();
    std::printf("allocations %zu\n", sim::AllocationCount() - first);
    CheckOldOrNew(before);
}

EFI_STRING_ID BoxText()
{
    PAGE_NODE* node = FindNodeByOwnId(MessageBoxPage, MessageBoxTextId);
    return node && node->item && node->item->Layout() ? node->item->Layout()->stringId : 0;
}

// F10 and its list confirmed, with the write `failing` counted from there refused by the store; true when the save
// went through to its reset.
bool SaveWithFailingWrite(size_t failing)
{
    sim::FailVariableWrites(failing);
    const size_t first = sim::VariableWrites().size();
    REQUIRE(Press(SCAN_F10, [] { return ChangeLogPopupRoot && ShownPage == ChangeLogPopupRoot; }));
    sim::RunFor(200);
    sim::Tap(u'\r');
    REQUIRE(sim::RunUntil([] { return sim::RequestedReset().has_value() || ShownPage == MessageBoxPage; }, 3'000));
    const size_t writes = sim::VariableWrites().size() - first;
    sim::FailVariableWrites(0, 0);
    std::printf("writes %zu\n", writes);
    if (sim::RequestedReset()) {
        // A save told as done lost nothing: a write that was refused asked for what the store holds already.
        for (const sim::Variable& refused : sim::RefusedWrites()) {
            // The board's count of saves is no setting: one missed loses the user nothing.
            if (refused.name == u"SetUpdateCountVar")
                continue;
            INFO("refused write of " << ToUtf8(refused.name));
            const sim::Variable* stored = sim::FindVariable(refused.name, refused.vendor);
            CHECK((stored ? stored->data : std::vector<uint8_t>{}) == refused.data);
        }
        return true;
    }
    INFO("write " << failing << " of the save failing");
    CHECK(writes > failing);
    CHECK(BoxText() == Str::SaveFailed);
    CHECK(SetupRunning);
    sim::RunFor(200);
    REQUIRE(Press(u'\r', [] { return ShownPage == AdvancedFrameRoot; }));
    // The change is still there for the next try.
    void* cached = nullptr;
    size_t size = 0;
    REQUIRE(FindCachedVariable(u"TyvUxeSetup", EngineGuid, &cached, &size) == EFI_SUCCESS);
    REQUIRE(size > FullScreenLogoByte);
    CHECK(static_cast<const uint8_t*>(cached)[FullScreenLogoByte] == NativeResolution);
    return false;
}

} // namespace

TEST_CASE("setup and a save with one allocation failing")
{
    SaveWithFailingAllocation(Setting("VELK_FAILING_ALLOCATION", SIZE_MAX));
}

void SaveWithOneWriteFailing(size_t failing)
{
    PowerOnToPost();
    const std::vector<sim::Variable> before = sim::Variables();
    REQUIRE(Press(SCAN_DELETE, InAdvancedMode, 8));
    sim::RunFor(300);
    REQUIRE(ChangeLogo());
    SaveWithFailingWrite(failing);
    CheckOldOrNew(before);
}

TEST_CASE("a save with one variable write failing")
{
    SaveWithOneWriteFailing(Setting("VELK_FAILING_WRITE", SIZE_MAX));
}

// A spread over the save's writes, for the plain test run: the start page's order, the engine's variable that holds
// the change, and the change log, the last.
TEST_CASE("a save with its first write failing")
{
    SaveWithOneWriteFailing(0);
}

TEST_CASE("a save with the write of the changed variable failing")
{
    SaveWithOneWriteFailing(2);
}

TEST_CASE("a save with the change log's write failing")
{
    SaveWithOneWriteFailing(17);
}
