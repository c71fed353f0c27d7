// The values in force beside the tuning questions, as the advanced mode's form pages show them: which rows get
// columns and how many, the texts that the board gives them while their page is shown, and what a board without the
// readouts leaves.
#include "board/devices/board_devices.h"
#include "engine/forms/ifr_fields.h"
#include "engine/post/post_state.h"
#include "engine/setup_data.h"
#include "engine/startup.h"
#include "frontend/board_data/board_data.h"
#include "frontend/graphical_setup.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/form_pages.h"
#include "frontend/pages/frame_layout.h"
#include "frontend/widget_events.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/test.h"
#include "toolkit/widgets/labeled_state_image.h"

#include <map>
#include <string>
#include <vector>

using namespace fixture;

namespace {

constexpr EFI_FORM_ID TuningForm = 10009, MemoryTimingForm = 10409;
constexpr EFI_STRING_ID MemoryVoltageKey = 1979, CasLatencyKey = 2048, RowCycleKey = 2056;
constexpr size_t MemoryVoltageRail = 2; // the rail of key 1979

constexpr uint64_t ConfigWindow = 0xF8000000, ConfigWindowEnd = 0xFC000000;
constexpr uint64_t Select = 0xF80C110C;
constexpr uint64_t Function2 = 0xF80C2000;

void Poke32(uint64_t address, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        sim::TheHardware().memory[address + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The memory controller's function 2 as each channel shows it behind the select register; a channel without
// registers reads as not fitted.
struct Channels {
    std::map<uint32_t, uint32_t> registers[2];

    Channels()
    {
        sim::TheHardware().afterMemoryWrite = [this](uint64_t address) {
            if (address != Select)
                return;
            const uint8_t selected = hardware::ReadMemory32(Select) & 1;
            for (const auto& [offset, value] : registers[1 - selected])
                Poke32(Function2 + offset, 0);
            for (const auto& [offset, value] : registers[selected])
                Poke32(Function2 + offset, value);
        };
    }
    ~Channels() { sim::TheHardware().afterMemoryWrite = nullptr; }
};

void EnterSetup(uint8_t variant)
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    sim::PowerOn();
    board::SetPlatformVariantRegister(variant);
    sim::RunFor(500);
    // The rails hold still, so that a value read is the value set.
    board::Readings().drifting = false;
    board::Readings().railMv[MemoryVoltageRail] = 1200;
    sim::Tap(SCAN_DELETE);
    REQUIRE(sim::RunUntil([] { return SetupRunning && sim::LogContains("Setup: advanced mode shown"); }));
    sim::RunFor(300);
}

void ShowForm(EFI_FORM_ID formId)
{
    uint16_t index = NoPage;
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        if (SetupData.pages[i] && SetupData.pages[i]->formId == formId)
            index = static_cast<uint16_t>(i);
    }
    REQUIRE(index != NoPage);
    SelectFormPage(index);
    sim::RunFor(1'500);
    REQUIRE(ShownFormId == formId);
}

struct Readout {
    PAGE_NODE* node;
    const TUNING_READOUT_PAYLOAD* payload;
};

// The readouts of the shown page's row whose control has this prompt, with the row's prompt node.
std::vector<Readout> ReadoutsOf(EFI_STRING_ID key, PAGE_NODE** prompt = nullptr)
{
    std::vector<Readout> found;
    ForEachNode(CurrentFormPage, [&](PAGE_NODE* node) {
        if (!node->HasItem() || node->item->classCode != ItemClass::ControlPrompt)
            return;
        const SETUP_CONTROL_RECORD* record = node->item->Control();
        if (!record || !record->questionOp || GetPromptToken(record->questionOp) != key)
            return;
        if (prompt)
            *prompt = node;
        for (PAGE_NODE* beside = node->next; beside && beside->HasItem() && beside->item->Readout();
             beside = beside->next)
            found.push_back({beside, beside->item->Readout()});
    });
    return found;
}

std::u16string Shown(const Readout& readout)
{
    // The node's widget type makes its widget a labelled picture.
    if (readout.node->widgetType != 1017 || !readout.node->widget)
        return u"(no widget)";
    return std::u16string{static_cast<const CLabeledStateImage*>(readout.node->widget)->GetText()};
}

bool ConfigWindowTouched()
{
    const auto& memory = sim::TheHardware().memory;
    const auto first = memory.lower_bound(ConfigWindow);
    return first != memory.end() && first->first < ConfigWindowEnd;
}

} // namespace

TEST_CASE("a voltage question shows the rail's voltage beside it and follows the rail")
{
    EnterSetup(0);
    ShowForm(TuningForm);
    PAGE_NODE* prompt = nullptr;
    const std::vector<Readout> voltage = ReadoutsOf(MemoryVoltageKey, &prompt);
    REQUIRE(voltage.size() == 1);
    CHECK(voltage[0].node->lookupId == LookupVoltageReadout);
    CHECK(voltage[0].payload->column == 0xFF);
    CHECK(voltage[0].payload->formId == TuningForm);
    CHECK(prompt->lookupId == LookupTimingOneOfPrompt + 4);
    CHECK(Shown(voltage[0]) == u"1.200V");

    board::Readings().railMv[MemoryVoltageRail] = 1235;
    sim::RunFor(1'500);
    CHECK(Shown(voltage[0]) == u"1.235V");
    CHECK(MatchesReference("readouts/tuning_page"));

    // The page's other questions are not the board's readouts: no other row has a column.
    size_t readouts = 0;
    ForEachNode(CurrentFormPage, [&](PAGE_NODE* node) { readouts += node->HasItem() && node->item->Readout(); });
    CHECK(readouts == 1);
}

TEST_CASE("a memory timing shows the value of each channel, and nothing for a channel that is not fitted")
{
    Channels controller;
    // Channel A: tCL 16, tRC 45; channel B not fitted.
    controller.registers[0] = {{0x40, 1}, {0x200, 0x00000010}, {0x204, 0x0000002D}};
    controller.registers[1] = {{0x40, 0}, {0x48, 0}}; // an empty bus would read as all ones
    EnterSetup(1);
    ShowForm(MemoryTimingForm);

    for (const EFI_STRING_ID key : {CasLatencyKey, RowCycleKey}) {
        PAGE_NODE* prompt = nullptr;
        const std::vector<Readout> columns = ReadoutsOf(key, &prompt);
        REQUIRE(columns.size() == 2);
        CHECK(prompt->lookupId == LookupTimingOneOfPrompt + 1);
        for (uint8_t k = 0; k < 2; ++k) {
            CHECK(columns[k].payload->column == k);
            CHECK(columns[k].node->lookupId == LookupMemoryReadout + k);
        }
        CHECK(Shown(columns[0]) == (key == CasLatencyKey ? u"   16" : u"   45"));
        CHECK(Shown(columns[1]) == u"");
    }
    CHECK(MatchesReference("readouts/memory_timing_page"));

    // A value that the controller changes shows at the next refresh.
    controller.registers[0][0x200] = 0x00000012;
    sim::RunFor(1'500);
    CHECK(Shown(ReadoutsOf(CasLatencyKey)[0]) == u"   18");
}

TEST_CASE("a machine without timing registers shows no timing columns and touches no register")
{
    EnterSetup(0);
    ShowForm(MemoryTimingForm);
    CHECK(ReadoutsOf(CasLatencyKey).empty());
    CHECK(!ConfigWindowTouched());
}

TEST_CASE("a board without the readout classifier builds no columns and touches no register")
{
    BoardDataProviders.isDramTimingItem = nullptr;
    EnterSetup(1);
    ShowForm(TuningForm);
    CHECK(ReadoutsOf(MemoryVoltageKey).empty());
    ShowForm(MemoryTimingForm);
    CHECK(ReadoutsOf(CasLatencyKey).empty());
    CHECK(!ConfigWindowTouched());
}

TEST_CASE("a board without the readout formatter shows N/A in the column")
{
    BoardDataProviders.formatTuningValue = nullptr;
    EnterSetup(0);
    ShowForm(TuningForm);
    const std::vector<Readout> voltage = ReadoutsOf(MemoryVoltageKey);
    REQUIRE(voltage.size() == 1);
    CHECK(Shown(voltage[0]) == u"N/A");
}
