/*
 * Tests the date and time popup against the simulated clock. The popup edits a copy of the time in
 * EditedTime; while LiveClockUpdate is 1 the root's value callback renews that copy, and the first
 * edit stops this until the popup is opened again. Save hands the copy to the clock, and Cancel
 * leaves the clock alone. The helpers call the callbacks of the layout items directly, so no
 * widgets are needed.
 */
#include "common/services.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/date_time_popup.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/widget_events.h"
#include "tests/firmware/clock.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/support/test.h"
#include "uefi/runtime_services.h"

#include <cstring>

namespace {

EFI_TIME Clock()
{
    EFI_TIME now{};
    REQUIRE(RuntimeServices->GetTime(&now, nullptr) == EFI_SUCCESS);
    return now;
}

PAGE_ITEM* Field(ItemClass field)
{
    PAGE_NODE* found = nullptr;
    ForEachNode(DateTimePopupRoot, [&](PAGE_NODE* node) {
        // The walk is not cut short, so the last node of that class would win if there were
        // several.
        if (node->HasItem() && node->item->classCode == field)
            found = node;
    });
    REQUIRE(found);
    return found->item;
}

// What the edit field reports when the user types into it first.
void BeginEdit(ItemClass field)
{
    PAGE_ITEM* item = Field(field);
    item->Layout()->value(item, item);
}

void Tick()
{
    // A step of 1000 is one second of the simulated clock. The root's callback then brings
    // EditedTime up to date if the fields still follow the clock.
    sim::AdvanceTime(1000);
    DateTimePopupRoot->item->Layout()->value(DateTimePopupRoot->item, nullptr);
}

} // namespace

TEST_CASE("the fields follow the clock until the first edit, and stop for good then")
{
    DialogFixture screen;
    ShowDateTimePopup();
    REQUIRE(DateTimePopupRoot);
    CHECK(screen.shown.back() == DateTimePopupRoot);
    const uint8_t opened = EditedTime->Second;
    Tick();
    // The remainder covers a popup opened at second 59, which is followed by 0.
    CHECK(EditedTime->Second == (opened + 1) % 60);
    CHECK(screen.refreshed.back() == DateTimePopupRoot);
    BeginEdit(ItemClass::Minute);
    const uint8_t held = EditedTime->Second;
    Tick();
    Tick();
    CHECK(EditedTime->Second == held);

    // A second opening starts with a fresh tree that follows the clock again.
    ShowDateTimePopup();
    CHECK(LiveClockUpdate == 1);
    Tick();
    CHECK(EditedTime->Second == Clock().Second);
}

TEST_CASE("Save sets the clock, Cancel does not, and a time the clock refuses keeps the popup")
{
    DialogFixture screen;
    ShowDateTimePopup();
    // The order matters: day 29 fits February only once the year is 2024, and going on to 2025
    // pulls the day back to 28.
    SetDateTimeField(ItemClass::Year, 2024);
    SetDateTimeField(ItemClass::Month, 2);
    SetDateTimeField(ItemClass::Day, 29);
    SetDateTimeField(ItemClass::Year, 2025);
    CHECK(EditedTime->Day == 28);
    Press(DateTimePopupRoot, 40986);
    CHECK(Clock().Year != 2025);
    CHECK(screen.returns == 1);

    // Cancel left EditedTime as it was, so the date set above is still there to be saved with the
    // new hour.
    SetDateTimeField(ItemClass::Hour, 7);
    // Only a node with the action flag gets a widget that calls back: Save and Cancel have it.
    CHECK(FindNodeByOwnId(DateTimePopupRoot, 40985)->actionFlag);
    CHECK(FindNodeByOwnId(DateTimePopupRoot, 40986)->actionFlag);
    Press(DateTimePopupRoot, 40985);
    EFI_TIME now = Clock();
    CHECK((now.Year == 2025 && now.Month == 2 && now.Day == 28 && now.Hour == 7));
    CHECK(screen.returns == 2);

    ShowDateTimePopup();
    // Writing the member directly goes round SetDateTimeField, which would hold the day to its
    // month; the clock refuses February 30.
    EditedTime->Day = 30;
    EFI_STRING_ID message = 0;
    // Steps are taken by the number of modal loops run so far, so this first one serves the box
    // that SaveDateTime opens.
    screen.steps = {[&] {
        message = TextOf(MessageBoxPage, MessageBoxTextId);
        Press(MessageBoxPage, MessageBoxOkId);
    }};
    REQUIRE(BuildMessageBoxPage() == EFI_SUCCESS);
    SaveDateTime();
    CHECK(message == 74);
    CHECK(screen.shown.back() == DateTimePopupRoot);
    CHECK(Clock().Day == 28);
}

TEST_CASE("each field shows its part of the edited time, and a number typed into it becomes that part")
{
    DialogFixture screen;
    ShowDateTimePopup();
    const auto shown = [](ItemClass field) {
        uint32_t length = 0;
        char16_t* bytes = GetNodeTexts(Field(field), &length);
        REQUIRE(bytes);
        uint16_t value = 0;
        // The buffer carries a two-byte number rather than a string, and its length is in bytes.
        // The caller frees it.
        REQUIRE(length == sizeof(value));
        std::memcpy(&value, bytes, sizeof(value));
        FreePoolBuffer(bytes);
        return value;
    };
    const EFI_TIME now = Clock();
    CHECK(shown(ItemClass::Year) == now.Year);
    CHECK(shown(ItemClass::Month) == now.Month);
    CHECK(shown(ItemClass::Second) == now.Second);

    // The edit field hands over the typed number as 64 bits; the time holds it to its limits.
    const auto type = [](ItemClass field, uint64_t number) {
        uint32_t confirm = 9;
        // The event names its item by address, passed as a 64-bit number.
        HandleWidgetEvent(reinterpret_cast<uint64_t>(Field(field)), &confirm, &number);
    };
    type(ItemClass::Year, 2024);
    type(ItemClass::Month, 2);
    type(ItemClass::Day, 29);
    CHECK(shown(ItemClass::Day) == 29);
    type(ItemClass::Year, 2025);
    CHECK(shown(ItemClass::Day) == 28);
    type(ItemClass::Year, 2150);
    // 2150 is held to the upper limit 2097, while hour 24 below becomes 0 rather than 23.
    CHECK(shown(ItemClass::Year) == 2097);
    type(ItemClass::Hour, 24);
    CHECK(shown(ItemClass::Hour) == 0);
    CHECK(LiveClockUpdate == 0);
    SaveDateTime();
    CHECK(Clock().Year == 2097);
}
