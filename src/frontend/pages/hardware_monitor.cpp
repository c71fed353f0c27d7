/*
 * Builds the node tree of a monitor panel and keeps its readings current. Building walks a
 * constant table of groups and appends a heading and label/value rows for as many entries as the
 * board data counts, then styles the whole list. Refreshing works apart from that tree: each call
 * rewrites one value string, and the nodes refer to the same string ids, so new readings appear
 * when the panel is next synced. The refresh position carries over between calls and picks the
 * string.
 */
#include "frontend/pages/hardware_monitor.h"

#include "engine/post/program_strings.h"
#include "engine/startup.h"
#include "frontend/board_data/board_data.h"
#include "frontend/control_binding.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/formatted_string.h"
#include "frontend/pages/frame_layout.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"

#include <span>

uint64_t MonitorRefreshPosition;

namespace {

struct MonitorEntry {
    uint32_t key;
    EFI_STRING_ID label;
    EFI_STRING_ID value;
};

struct MonitorGroup {
    EFI_STRING_ID heading;
    std::span<const MonitorEntry> entries;
    // Read through the pointer when the panel is built, so the board's counts must be in place by
    // then.
    const uint64_t* count; // how many of the entries the board has
};

// A count below the table's size shows its leading entries, so the order here decides which ones a
// board drops: a count of 3 leaves out the ratio and the core voltage.
constexpr MonitorEntry ProcessorEntries[] = {
    {1, Str::MonitorProcessorFrequency, Str::MonitorProcessorFrequencyValue},
    {2, Str::MonitorProcessorTemperature, Str::MonitorProcessorTemperatureValue},
    {3, Str::MonitorApuFrequency, Str::MonitorApuFrequencyValue},
    {4, Str::MonitorRatio, Str::MonitorRatioValue},
    {5, Str::MonitorCoreVoltage, Str::MonitorCoreVoltageValue},
};
constexpr MonitorEntry MemoryEntries[] = {
    {1, Str::MonitorMemoryFrequency, Str::MonitorMemoryFrequencyValue},
    {2, Str::MonitorMemoryVoltage, Str::MonitorMemoryVoltageValue},
    {3, Str::MonitorMemoryCapacity, Str::MonitorMemoryCapacityValue},
};
constexpr MonitorEntry VoltageEntries[] = {
    {1, Str::Monitor12V, Str::Monitor12VValue},
    {2, Str::Monitor5V, Str::Monitor5VValue},
    {3, Str::Monitor3V3, Str::Monitor3V3Value},
};

const MonitorGroup Groups[] = {
    {Str::MonitorProcessor, ProcessorEntries, &BoardDataProviders.processorEntries},
    {Str::MonitorMemory, MemoryEntries, &BoardDataProviders.memoryEntries},
    {Str::MonitorVoltage, VoltageEntries, &BoardDataProviders.voltageEntries},
};

// In refresh order: the information text of the board and the value string that shows it.
struct RefreshRow {
    uint32_t infoText;
    EFI_STRING_ID value;
};
constexpr RefreshRow RefreshRows[] = {
    {2, Str::MonitorProcessorFrequencyValue},
    {6, Str::MonitorProcessorTemperatureValue},
    {3, Str::MonitorApuFrequencyValue},
    {5, Str::MonitorCoreVoltageValue},
    {4, Str::MonitorRatioValue},
    {9, Str::MonitorMemoryFrequencyValue},
    {10, Str::MonitorMemoryVoltageValue},
    {12, Str::MonitorMemoryCapacityValue},
    {15, Str::Monitor12VValue},
    {14, Str::Monitor5VValue},
    {13, Str::Monitor3V3Value},
};
// One row for each value string of the groups: 5 + 3 + 3. An entry added above needs a row here
// too, or its value is not refreshed.
static_assert(std::size(RefreshRows) == 11);

// A text of 0 makes a node without payload or text kind. Null means that an allocation failed and
// nothing was appended.
PAGE_NODE* AppendNode(PAGE_NODE* parent, uint32_t type, uint32_t lookup, EFI_STRING_ID text)
{
    LAYOUT_ITEM_PAYLOAD* payload = nullptr;
    if (text != 0) {
        payload = static_cast<LAYOUT_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LAYOUT_ITEM_PAYLOAD)));
        if (!payload)
            return nullptr;
        payload->stringId = text;
    }
    PAGE_NODE* node = NewNode(ItemOrigin::LayoutRow, text ? ItemClass::PlainText : ItemClass::None, payload);
    if (!node) {
        // No node took the payload, so it is still this function's to free.
        FreePoolBuffer(payload);
        return nullptr;
    }
    node->widgetType = type;
    node->lookupId = lookup;
    if (text != 0)
        node->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
    AppendChildNode(parent, node);
    return node;
}

// On failure the nodes appended so far stay in the list.
bool AppendGroup(PAGE_NODE* list, const MonitorGroup& group, size_t count, bool first)
{
    if (!first && !AppendNode(list, WidgetStateImage, LookupMonitorSeparator, 0))
        return false;
    PAGE_NODE* heading = AppendNode(list, WidgetNavigationPanel, LookupMonitorHeadingGroup, 0);
    if (!heading || !AppendNode(heading, WidgetStaticText, LookupMonitorGroupHeading, group.heading))
        return false;
    for (size_t i = 0; i < count; ++i) {
        // An odd last entry has the row to itself.
        const bool full = count % 2 == 1 && i == count - 1;
        PAGE_NODE* row = AppendNode(list, WidgetNavigationPanel, full ? LookupMonitorFullRow : LookupMonitorHalfRow, 0);
        if (!row ||
            !AppendNode(row, WidgetStaticText, full ? LookupMonitorFullLabel : LookupMonitorHalfLabel,
                        group.entries[i].label) ||
            !AppendNode(row, WidgetStaticText, full ? LookupMonitorFullValue : LookupMonitorHalfValue,
                        group.entries[i].value))
            return false;
    }
    return true;
}

bool PointerServiceBusy()
{
    return CApplication::GetInstance()->pointerSource && PointerService && PointerService->IsBusy &&
           PointerService->IsBusy(PointerService);
}

} // namespace

void BuildHardwareMonitorPanel(PAGE_NODE* list)
{
    if (!list)
        return;
    bool first = true;
    for (const MonitorGroup& group : Groups) {
        // Clamped to the table, so a larger board count cannot index past the entries.
        const size_t count = *group.count < group.entries.size() ? *group.count : group.entries.size();
        if (count == 0)
            continue;
        if (!AppendGroup(list, group, count, first))
            break;
        // Cleared only after a group was added: if the processor count is 0, the memory group
        // comes first and gets no separator.
        first = false;
    }
    // Runs after a failed group too, so whatever was built is styled.
    ApplyStyleTable(list, FrameStyles);
}

int RefreshHardwareMonitor()
{
    // The position stays put, so the same row is tried on the next tick.
    if (PointerServiceBusy())
        return 0;
    if (MonitorRefreshPosition >= std::size(RefreshRows)) {
        if (PAGE_NODE* panel = FindPageNode(AdvancedFrameRoot, LookupMonitorPanel)) {
            MarkPageForRefresh(panel);
            SyncPageWidgets(panel);
        }
        // Reset even when the panel is not found, as the index below must be under 11. The
        // redrawing tick goes on to row 0, so redraws follow each other 11 ticks apart.
        MonitorRefreshPosition = 0;
    }
    const RefreshRow& row = RefreshRows[MonitorRefreshPosition];
    char16_t* text = nullptr;
    // The text goes in as an argument, not as the format, so a percent sign in it stays literal.
    // On failure the string keeps its last value.
    if (!EFI_ERROR(FormatInfoText(row.infoText, &text, nullptr)) && text)
        SetHiiStringFormatted(ProgramHiiHandle, row.value, u"%s", text);
    FreePoolBuffer(text);
    // Advances after a failure as well, so one unreadable value does not hold up the others.
    ++MonitorRefreshPosition;
    return 0;
}
