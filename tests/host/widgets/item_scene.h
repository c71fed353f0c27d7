// A screen for the item widgets' tests: the desktop over the simulated display, the pointer and the keyboard of
// the simulated firmware, and a record of what the items tell their callback.
#pragma once

#include "tests/firmware/keyboard.h"
#include "tests/firmware/pointer.h"
#include "toolkit/application.h"
#include "toolkit/widgets/layout_attribute.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <functional>
#include <vector>

CWidget* MakeItemScene();
CWidget* PageLayer();
void RunRounds(int count = 1);
// Lets the simulated time pass in rounds of the loop, so that animations and timers move.
void RunFor(uint32_t milliseconds);

// Presses a key and lets the loop act on it.
void Key(uint16_t scanCode, uint32_t shift = 0);
void Key(char16_t character, uint32_t shift = 0);
void Click(int32_t x, int32_t y);
void PointTo(int32_t x, int32_t y);

// What an item reported: its user data, the event and the 32-bit value its data pointed to (or -1 without data).
struct Report {
    uint64_t userData;
    uint32_t event;
    int64_t value;
    bool operator==(const Report&) const = default;
};
extern std::vector<Report> Reports;
// The size of what the data of the reports points to: 4, or 1 for a page's key result, 2 for a typed character.
extern size_t ReportDataSize;
// Runs after each report; a test uses it to delete the item from inside its callback.
extern std::function<void(const Report&)> OnReport;
void RecordReport(uint64_t userData, uint32_t* event, void* data);
// Reports of one event only.
std::vector<Report> ReportsOf(uint32_t event);

// An attribute list built in a test, nodes in order.
class Attributes {
public:
    Attributes& Number(LayoutAttr code, int32_t value, uint16_t length = 4);
    Attributes& Guid(LayoutAttr code, const EFI_GUID& guid);
    Attributes& Flag(LayoutAttr code, bool on = true) { return Number(code, on ? 1 : 0, 1); }
    const LAYOUT_ATTRIBUTE* List();

private:
    std::vector<LAYOUT_ATTRIBUTE> nodes;
};

// The usual set-up of an item by the widget factory, at a place on the page layer.
template <typename Item>
Item* MakeItem(int32_t x, int32_t y, int32_t width, int32_t height, uint64_t userData = 1,
               const LAYOUT_ATTRIBUTE* attributes = nullptr, CWidget* parent = nullptr)
{
    auto* item = new Item(parent ? parent : PageLayer());
    item->Release();
    item->SetUserData(userData);
    item->ApplyAttributes(attributes);
    item->SetItemCallback(RecordReport);
    CWidget* frame = item->GetWidget();
    frame->SetX(x);
    frame->SetY(y);
    frame->SetWidth(width);
    frame->SetHeight(height);
    item->SetFocusable(true);
    item->SetItemState(ItemState::Normal);
    item->RegisterFocus();
    return item;
}

// A value block of pool memory, as the front end hands it to an item.
template <typename T>
void* PoolValue(const T& value)
{
    return AllocCopiedPool(&value, sizeof(value));
}
void* PoolText(WideView text);

// A component that records the widget events that reach it and the keys offered to it.
struct EventSink : CComponent {
    explicit EventSink(CWidget* parent, int32_t width = 600, int32_t height = 500);
    void OnWidgetEvent(uint32_t code) override { events.push_back(code); }
    bool OnKeyAction(CONTROL_ACTION action) override
    {
        keys.push_back(action);
        return false;
    }
    CWidget* widget;
    std::vector<uint32_t> events;
    std::vector<CONTROL_ACTION> keys;
};

// The frame of whatever has the focus.
CWidget* Focused();
