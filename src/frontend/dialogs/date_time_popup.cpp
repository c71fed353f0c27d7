/*
 * Shows a popup with the current date and time, lets the user edit six fields and writes the
 * result to the firmware clock through the UEFI runtime services. The fields work on one shared
 * buffer, EditedTime, which ShowDateTimePopup fills before it builds and shows the page. While
 * LiveClockUpdate is 1, the frame's callback reads the clock into that buffer again and redraws;
 * focus on a field or an edit stops this so that input is not overwritten. The save action hands
 * the buffer to SetTime and returns to the page below, or shows the popup again when the clock
 * refuses. The cancel action returns without touching the clock.
 */
#include "frontend/dialogs/date_time_popup.h"

#include "common/debug.h"
#include "common/services.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/page_display.h"
#include "frontend/style_list.h"
#include "frontend/widget_events.h"
#include "toolkit/widgets/theme.h"
#include "uefi/runtime_services.h"

// Null until the first ShowDateTimePopup, then kept and reused by later shows; FreeDateTimePage
// does not release it. Both the clock reads and the user's edits write here, so LiveClockUpdate
// decides which of the two may.
EFI_TIME* EditedTime = nullptr;
// 1 while the buffer follows the clock, 0 once the user has taken over. Only ShowDateTimePopup
// sets it back to 1, so leaving a field does not start the clock again.
uint8_t LiveClockUpdate = 0;
// Points into builtPage, so it is valid only as long as that page is; FreeDateTimePage clears it.
PAGE_NODE* DateTimePopupRoot = nullptr;

namespace {

constexpr EFI_STRING_ID ErrorTitle = 71;
constexpr EFI_STRING_ID InvalidInputRange = 74;

// Owns the nodes behind DateTimePopupRoot. It stays filled after the popup closes and is freed at
// the next build or by FreeDateTimePage.
BuiltPage builtPage;

// Fits RefreshDateTimeClock, which returns an int, to the void callback that the layout payload
// stores.
void FrameCallback(PAGE_ITEM* item, void* data)
{
    RefreshDateTimeClock(item, data);
}

// The same adapter for the fields; the flag is passed on untouched because OnDateTimeFieldFocus
// tells its two cases apart by whether it is null.
void FieldCallback(PAGE_ITEM* item, void* flag)
{
    OnDateTimeFieldFocus(item, flag);
}

constexpr auto Text = ItemValueKind::ITEM_VALUE_TEXT;
// Sixteen bits, as in GetDateTimeField and SetDateTimeField: the year needs them, while the other
// five are single bytes in EFI_TIME.
constexpr auto Field = ItemValueKind::ITEM_VALUE_INT16;

// One widget of the page. All but classCode goes into the layout rows by way of MakeRows;
// classCode is put on the built node afterwards by BuildDateTimePage.
struct Row {
    // The id by which code finds the node, for example 40985 and 40986 for the two buttons.
    uint32_t ownId;
    // The id that the style table uses. In this table it is ownId + 27, so the frame 40960 is
    // styled under 40987 and the button 40985 under 41012.
    uint32_t lookupId;
    // The ownId of the containing widget, 0 for the root. The month field 40970 names 40965, the
    // date group, which in turn names the frame 40960.
    uint32_t parentId;
    uint32_t widgetType;
    uint32_t stringId;
    ItemClass classCode;
    ItemValueKind kind;
};

// In display order: month / day / year, hour : minute : second.
constexpr Row Table[] = {
    {40960, 40987, 0, 2010, 0, ItemClass::DialogFrame, ItemValueKind::ITEM_VALUE_NONE},
    {40961, 40988, 40960, 1005, 0, ItemClass::None, ItemValueKind::ITEM_VALUE_NONE},
    {40962, 40989, 40960, 1005, 0, ItemClass::None, ItemValueKind::ITEM_VALUE_NONE},
    {40963, 40990, 40960, 1001, 507, ItemClass::PlainText, Text},
    {40964, 40991, 40960, 1001, 508, ItemClass::PlainText, Text},
    {40965, 40992, 40960, 2001, 0, ItemClass::None, ItemValueKind::ITEM_VALUE_NONE},
    {40969, 40996, 40965, 1001, 510, ItemClass::PlainText, Text},
    {40972, 40999, 40965, 1001, 511, ItemClass::PlainText, Text},
    {40966, 40993, 40965, 1001, 509, ItemClass::PlainText, Text},
    {40970, 40997, 40965, 1006, 0, ItemClass::Month, Field},
    {40971, 40998, 40965, 1001, 515, ItemClass::PlainText, Text},
    {40973, 41000, 40965, 1006, 0, ItemClass::Day, Field},
    {40974, 41001, 40965, 1001, 515, ItemClass::PlainText, Text},
    {40967, 40994, 40965, 1006, 0, ItemClass::Year, Field},
    {40975, 41002, 40960, 2001, 0, ItemClass::None, ItemValueKind::ITEM_VALUE_NONE},
    {40976, 41003, 40975, 1001, 512, ItemClass::PlainText, Text},
    {40979, 41006, 40975, 1001, 513, ItemClass::PlainText, Text},
    {40982, 41009, 40975, 1001, 514, ItemClass::PlainText, Text},
    {40977, 41004, 40975, 1006, 0, ItemClass::Hour, Field},
    {40978, 41005, 40975, 1001, 516, ItemClass::PlainText, Text},
    {40980, 41007, 40975, 1006, 0, ItemClass::Minute, Field},
    {40981, 41008, 40975, 1001, 516, ItemClass::PlainText, Text},
    {40983, 41010, 40975, 1006, 0, ItemClass::Second, Field},
    {40984, 41011, 40960, 2001, 0, ItemClass::None, ItemValueKind::ITEM_VALUE_NONE},
    {40985, 41012, 40984, 1002, 517, ItemClass::TextWithValue, Text},
    {40986, 41013, 40984, 1002, 518, ItemClass::TextWithValue, Text},
};
// Table is indexed side by side with the built nodes, so a change in the number of rows should be
// a deliberate one.
static_assert(std::size(Table) == 26);

// Turns Table into the builder's row type at compile time, keeping the order, so that row i here
// and node i of the built page describe the same widget.
constexpr auto MakeRows()
{
    std::array<PAGE_LAYOUT_ROW, std::size(Table)> rows{};
    // The initialiser is positional and its order differs from that of Row: text and kind come
    // first, then widget type, parent, own id and lookup id. Several of these are plain uint32_t,
    // so a swapped pair would still compile.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = {nullptr,           Table[i].stringId, Table[i].kind,    Table[i].widgetType,
                   Table[i].parentId, Table[i].ownId,    Table[i].lookupId};
    return rows;
}
constexpr auto Rows = MakeRows();

using enum LayoutAttr;

constexpr uint32_t Bright = Theme::Text;
// A field's line stands in the middle of its box rather than on its bottom edge.
constexpr int32_t FieldLineOffset = -7;
// The marks between the fields stand level with the fields' text.
constexpr int32_t MarkLineOffset = 5;

// A panel of 560 x 300 in the middle of the design; the date row above the time row, the buttons below.
constexpr STYLE_TABLE_ROW Styles[] = {
    StyleRow(40987, LAYOUT_ATTR_X, 0),
    StyleRow(40987, LAYOUT_ATTR_Y, 0),
    StyleRow(40987, LAYOUT_ATTR_WIDTH, 1024),
    StyleRow(40987, LAYOUT_ATTR_HEIGHT, 768),
    StyleRow(40987, LAYOUT_ATTR_BACKGROUND_COLOR, 0xA0000000u),
    StyleRow(40987, LAYOUT_ATTR_FILL, 1),
    StyleEnd(40987),
    StyleRow(40988, LAYOUT_ATTR_X, 232),
    StyleRow(40988, LAYOUT_ATTR_Y, 234),
    StyleRow(40988, LAYOUT_ATTR_WIDTH, 560),
    StyleRow(40988, LAYOUT_ATTR_HEIGHT, 300),
    StyleRow(40988, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Panel),
    StyleRow(40988, LAYOUT_ATTR_FILL, 1),
    StyleRow(40988, LAYOUT_ATTR_BORDER, 1),
    StyleRow(40988, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),
    StyleEnd(40988),
    StyleRow(40989, LAYOUT_ATTR_X, 232),
    StyleRow(40989, LAYOUT_ATTR_Y, 234),
    StyleRow(40989, LAYOUT_ATTR_WIDTH, 560),
    StyleRow(40989, LAYOUT_ATTR_HEIGHT, 44),
    StyleRow(40989, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),
    StyleRow(40989, LAYOUT_ATTR_FILL, 1),
    StyleEnd(40989),
    StyleRow(40990, LAYOUT_ATTR_X, 256),
    StyleRow(40990, LAYOUT_ATTR_Y, 234),
    StyleRow(40990, LAYOUT_ATTR_WIDTH, 512),
    StyleRow(40990, LAYOUT_ATTR_HEIGHT, 44),
    StyleRow(40990, LAYOUT_ATTR_FOREGROUND_COLOR, Bright),
    StyleRow(40990, LAYOUT_ATTR_FONT_SIZE, Theme::TitleSize),
    StyleRow(40990, LAYOUT_ATTR_VERTICAL_ALIGNMENT, 1u),
    StyleEnd(40990),
    StyleRow(40991, LAYOUT_ATTR_X, 256),
    StyleRow(40991, LAYOUT_ATTR_Y, 286),
    StyleRow(40991, LAYOUT_ATTR_WIDTH, 512),
    StyleRow(40991, LAYOUT_ATTR_HEIGHT, 40),
    StyleRow(40991, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(40991, LAYOUT_ATTR_FONT_SIZE, Theme::LabelSize),
    StyleEnd(40991),
    // The date group: labels above, fields below.
    StyleRow(40992, LAYOUT_ATTR_X, 256),
    StyleRow(40992, LAYOUT_ATTR_Y, 334),
    StyleRow(40992, LAYOUT_ATTR_WIDTH, 512),
    StyleRow(40992, LAYOUT_ATTR_HEIGHT, 64),
    StyleEnd(40992),
    StyleRow(40996, LAYOUT_ATTR_X, 0),
    StyleRow(40996, LAYOUT_ATTR_Y, 0),
    StyleRow(40996, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(40996, LAYOUT_ATTR_HEIGHT, 20),
    StyleRow(40996, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(40996, LAYOUT_ATTR_FONT_SIZE, Theme::SmallSize),
    StyleEnd(40996),
    StyleRow(40999, LAYOUT_ATTR_X, 88),
    StyleRow(40999, LAYOUT_ATTR_Y, 0),
    StyleRow(40999, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(40999, LAYOUT_ATTR_HEIGHT, 20),
    StyleRow(40999, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(40999, LAYOUT_ATTR_FONT_SIZE, Theme::SmallSize),
    StyleEnd(40999),
    StyleRow(40993, LAYOUT_ATTR_X, 176),
    StyleRow(40993, LAYOUT_ATTR_Y, 0),
    StyleRow(40993, LAYOUT_ATTR_WIDTH, 96),
    StyleRow(40993, LAYOUT_ATTR_HEIGHT, 20),
    StyleRow(40993, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(40993, LAYOUT_ATTR_FONT_SIZE, Theme::SmallSize),
    StyleEnd(40993),
    StyleRow(40997, LAYOUT_ATTR_X, 0),
    StyleRow(40997, LAYOUT_ATTR_Y, 24),
    StyleRow(40997, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(40997, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(40997, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(40997, LAYOUT_ATTR_OFFSET_Y, FieldLineOffset),
    StyleEnd(40997),
    StyleRow(40998, LAYOUT_ATTR_X, 64),
    StyleRow(40998, LAYOUT_ATTR_Y, 24),
    StyleRow(40998, LAYOUT_ATTR_WIDTH, 24),
    StyleRow(40998, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(40998, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(40998, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(40998, LAYOUT_ATTR_OFFSET_Y, MarkLineOffset),
    StyleEnd(40998),
    StyleRow(41000, LAYOUT_ATTR_X, 88),
    StyleRow(41000, LAYOUT_ATTR_Y, 24),
    StyleRow(41000, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(41000, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(41000, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(41000, LAYOUT_ATTR_OFFSET_Y, FieldLineOffset),
    StyleEnd(41000),
    StyleRow(41001, LAYOUT_ATTR_X, 152),
    StyleRow(41001, LAYOUT_ATTR_Y, 24),
    StyleRow(41001, LAYOUT_ATTR_WIDTH, 24),
    StyleRow(41001, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(41001, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(41001, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(41001, LAYOUT_ATTR_OFFSET_Y, MarkLineOffset),
    StyleEnd(41001),
    StyleRow(40994, LAYOUT_ATTR_X, 176),
    StyleRow(40994, LAYOUT_ATTR_Y, 24),
    StyleRow(40994, LAYOUT_ATTR_WIDTH, 96),
    StyleRow(40994, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(40994, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(40994, LAYOUT_ATTR_OFFSET_Y, FieldLineOffset),
    StyleEnd(40994),
    // The time group, the same way.
    StyleRow(41002, LAYOUT_ATTR_X, 256),
    StyleRow(41002, LAYOUT_ATTR_Y, 406),
    StyleRow(41002, LAYOUT_ATTR_WIDTH, 512),
    StyleRow(41002, LAYOUT_ATTR_HEIGHT, 64),
    StyleEnd(41002),
    StyleRow(41003, LAYOUT_ATTR_X, 0),
    StyleRow(41003, LAYOUT_ATTR_Y, 0),
    StyleRow(41003, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(41003, LAYOUT_ATTR_HEIGHT, 20),
    StyleRow(41003, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(41003, LAYOUT_ATTR_FONT_SIZE, Theme::SmallSize),
    StyleEnd(41003),
    StyleRow(41006, LAYOUT_ATTR_X, 88),
    StyleRow(41006, LAYOUT_ATTR_Y, 0),
    StyleRow(41006, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(41006, LAYOUT_ATTR_HEIGHT, 20),
    StyleRow(41006, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(41006, LAYOUT_ATTR_FONT_SIZE, Theme::SmallSize),
    StyleEnd(41006),
    StyleRow(41009, LAYOUT_ATTR_X, 176),
    StyleRow(41009, LAYOUT_ATTR_Y, 0),
    StyleRow(41009, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(41009, LAYOUT_ATTR_HEIGHT, 20),
    StyleRow(41009, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(41009, LAYOUT_ATTR_FONT_SIZE, Theme::SmallSize),
    StyleEnd(41009),
    StyleRow(41004, LAYOUT_ATTR_X, 0),
    StyleRow(41004, LAYOUT_ATTR_Y, 24),
    StyleRow(41004, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(41004, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(41004, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(41004, LAYOUT_ATTR_OFFSET_Y, FieldLineOffset),
    StyleEnd(41004),
    StyleRow(41005, LAYOUT_ATTR_X, 64),
    StyleRow(41005, LAYOUT_ATTR_Y, 24),
    StyleRow(41005, LAYOUT_ATTR_WIDTH, 24),
    StyleRow(41005, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(41005, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(41005, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(41005, LAYOUT_ATTR_OFFSET_Y, MarkLineOffset),
    StyleEnd(41005),
    StyleRow(41007, LAYOUT_ATTR_X, 88),
    StyleRow(41007, LAYOUT_ATTR_Y, 24),
    StyleRow(41007, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(41007, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(41007, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(41007, LAYOUT_ATTR_OFFSET_Y, FieldLineOffset),
    StyleEnd(41007),
    StyleRow(41008, LAYOUT_ATTR_X, 152),
    StyleRow(41008, LAYOUT_ATTR_Y, 24),
    StyleRow(41008, LAYOUT_ATTR_WIDTH, 24),
    StyleRow(41008, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(41008, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(41008, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(41008, LAYOUT_ATTR_OFFSET_Y, MarkLineOffset),
    StyleEnd(41008),
    StyleRow(41010, LAYOUT_ATTR_X, 176),
    StyleRow(41010, LAYOUT_ATTR_Y, 24),
    StyleRow(41010, LAYOUT_ATTR_WIDTH, 64),
    StyleRow(41010, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(41010, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(41010, LAYOUT_ATTR_OFFSET_Y, FieldLineOffset),
    StyleEnd(41010),
    // The buttons, Cancel left of Save.
    StyleRow(41011, LAYOUT_ATTR_X, 232),
    StyleRow(41011, LAYOUT_ATTR_Y, 480),
    StyleRow(41011, LAYOUT_ATTR_WIDTH, 560),
    StyleRow(41011, LAYOUT_ATTR_HEIGHT, 40),
    StyleEnd(41011),
    StyleRow(41012, LAYOUT_ATTR_X, 456),
    StyleRow(41012, LAYOUT_ATTR_Y, 0),
    StyleRow(41012, LAYOUT_ATTR_WIDTH, 88),
    StyleRow(41012, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(41012, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(41012, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleRow(41012, LAYOUT_ATTR_AUTO_SIZE, 0u),
    StyleRow(41012, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),
    StyleRow(41012, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),
    StyleRow(41012, LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),
    StyleRow(41012, LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent),
    StyleEnd(41012),
    StyleRow(41013, LAYOUT_ATTR_X, 352),
    StyleRow(41013, LAYOUT_ATTR_Y, 0),
    StyleRow(41013, LAYOUT_ATTR_WIDTH, 88),
    StyleRow(41013, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(41013, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(41013, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleRow(41013, LAYOUT_ATTR_AUTO_SIZE, 0u),
    StyleRow(41013, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),
    StyleRow(41013, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),
    StyleRow(41013, LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),
    StyleRow(41013, LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent),
    StyleEnd(41013),
    StyleEnd(0),
};

// Redraws the page that is already built; the clock is not read here.
void RefreshPopup()
{
    RefreshDialogPage(DateTimePopupRoot);
}

// Overwrites the whole buffer, including anything the user has typed, so callers do this only on
// opening or while LiveClockUpdate is 1. Without a buffer or a GetTime service the call does
// nothing. The null second argument means that the clock's capabilities are not wanted.
void ReadClock()
{
    if (EditedTime && RuntimeServices && RuntimeServices->GetTime)
        RuntimeServices->GetTime(EditedTime, nullptr);
}

} // namespace

// Builds the page anew in three steps: nodes from the rows, then classes and callbacks, then
// styles. It does not fill EditedTime; ShowDateTimePopup does that beforehand.
EFI_STATUS BuildDateTimePage()
{
    // Frees the page of an earlier show before builtPage is assigned again. It also leaves
    // DateTimePopupRoot null, which is what remains if the build below fails.
    FreeDateTimePage();
    builtPage = BuildPageFromRows(Rows, ItemClass::None, nullptr);
    if (!builtPage.Root())
        return EFI_OUT_OF_RESOURCES;
    DateTimePopupRoot = builtPage.Root();
    // Relies on the nodes standing in the order of Table. If the two got out of step, a node would
    // get another row's class, and a field could edit the wrong part of the time.
    for (size_t i = 0; i < builtPage.count; ++i) {
        PAGE_NODE& node = builtPage.nodes[i];
        const Row& row = Table[i];
        node.item->classCode = row.classCode;
        LAYOUT_ITEM_PAYLOAD* payload = node.item->Layout();
        // True for the month, day, year, hour, minute and second rows. These become numeric fields
        // that take input and report focus through FieldCallback; labels and marks keep only their
        // class.
        if (IsDateTimeField(row.classCode)) {
            node.layoutKind = LayoutKind::NumericField;
            node.actionFlag = 1;
            payload->value = FieldCallback;
        }
    }
    DateTimePopupRoot->actionFlag = 1;
    // The root's slot drives the live clock: each call of it ends in RefreshDateTimeClock.
    DateTimePopupRoot->item->Layout()->value = FrameCallback;
    // Uses the own id, not the lookup id of the style table. The lambda drops SaveDateTime's int
    // result, as the action returns nothing.
    SetNodeValueAction(DateTimePopupRoot, 40985, [](PAGE_ITEM*, void*) { SaveDateTime(); });
    // Cancel only leaves the popup. Edits stay in EditedTime until the next ShowDateTimePopup
    // reads the clock over them.
    SetNodeValueAction(DateTimePopupRoot, 40986, [](PAGE_ITEM*, void*) { RedisplayCurrentPage(); });
    // Lets the two buttons take action, as was done for the fields above; an id that is not found
    // is passed over.
    for (uint32_t id : {40985u, 40986u})
        if (PAGE_NODE* button = FindNodeByOwnId(DateTimePopupRoot, id))
            button->actionFlag = 1;
    // Styles are matched by lookup id. The panel is centred in the 1024 x 768 frame: (1024 - 560)
    // / 2 = 232 and (768 - 300) / 2 = 234. Widgets inside a group count from the group's corner,
    // so the month field at x 0 of the date group starts at 256, and the day field at 64 + 24 = 88
    // from there.
    ApplyStyleTable(DateTimePopupRoot, Styles);
    return EFI_SUCCESS;
}

// The dialog side lets go of the page first, while its nodes still exist; then the nodes are freed
// and the pointer into them is cleared. BuildDateTimePage also calls this on the first show, when
// DateTimePopupRoot is still null.
void FreeDateTimePage()
{
    ReleaseDialogPage(DateTimePopupRoot);
    FreeBuiltPage(builtPage);
    DateTimePopupRoot = nullptr;
}

// Starts each show from the current clock, with live updates on and any earlier edits dropped. The
// result is 0 on every path, so a caller cannot tell from it whether the popup appeared.
int ShowDateTimePopup()
{
    LiveClockUpdate = 1;
    // Zeroed, so that the fields read as 0 rather than as leftover memory if there is no clock
    // service to fill them.
    if (!EditedTime)
        EditedTime = static_cast<EFI_TIME*>(AllocZeroedPool(sizeof(EFI_TIME)));
    if (!EditedTime)
        return 0;
    // Comes before the build and the show, so that the first drawing already has the time.
    ReadClock();
    if (!EFI_ERROR(BuildDateTimePage()))
        ShowDialogPage(DateTimePopupRoot);
    return 0;
}

// A non-null flag freezes the live clock before the user types. A null flag redraws the page from
// EditedTime and leaves LiveClockUpdate alone.
int OnDateTimeFieldFocus(PAGE_ITEM*, void* flag)
{
    if (flag)
        LiveClockUpdate = 0;
    else
        RefreshPopup();
    return 0;
}

// Runs from the frame's callback. Say the clock stands at 10:15 and the user sets the minute to
// 30: LiveClockUpdate is then 0 and this returns early. Without the check ReadClock would put 15
// back.
int RefreshDateTimeClock(PAGE_ITEM*, void*)
{
    if (LiveClockUpdate != 1)
        return 0;
    ReadClock();
    RefreshPopup();
    return 0;
}

// Sends the whole structure to the clock, so the parts of EFI_TIME that the page does not show go
// back as they stand in the buffer. Nothing is checked here beforehand; SetTime judges the values.
int SaveDateTime()
{
    if (!EditedTime)
        return 0;
    // A missing service is treated as a refusal, so the user gets the message box instead of a
    // popup that closes as if the time had been set.
    const EFI_STATUS status =
        RuntimeServices && RuntimeServices->SetTime ? RuntimeServices->SetTime(EditedTime) : EFI_UNSUPPORTED;
    if (EFI_ERROR(status)) {
        // The clock refused the time: say so and let the user mend it.
        PrintDebugMessage("Setup: the clock refused %d/%d/%d %d:%d:%d (%r)\n", EditedTime->Month, EditedTime->Day,
                          EditedTime->Year, EditedTime->Hour, EditedTime->Minute, EditedTime->Second, status);
        ShowMessageBoxByIds(ErrorTitle, InvalidInputRange, MessageBoxOk, nullptr);
        // Shows the same page again without building it or reading the clock here, so the refused
        // values are still in EditedTime to be corrected.
        ShowDialogPage(DateTimePopupRoot);
        return 0;
    }
    PrintDebugMessage("Setup: the clock is set to %d/%d/%d %d:%d:%d\n", EditedTime->Month, EditedTime->Day,
                      EditedTime->Year, EditedTime->Hour, EditedTime->Minute, EditedTime->Second);
    ReturnToPage(ReturnFocus::CurrentItem);
    return 0;
}

// The way out without saving; it ends like a successful SaveDateTime but never calls SetTime.
void RedisplayCurrentPage()
{
    ReturnToPage(ReturnFocus::CurrentItem);
}

// Reads one field from the buffer, not from the clock. The result is 0 before the first show and
// for a class that is not a date or time field, so 0 alone does not prove a real value.
uint16_t GetDateTimeField(ItemClass field)
{
    if (!EditedTime)
        return 0;
    switch (field) {
    case ItemClass::Year:
        return EditedTime->Year;
    case ItemClass::Month:
        return EditedTime->Month;
    case ItemClass::Day:
        return EditedTime->Day;
    case ItemClass::Hour:
        return EditedTime->Hour;
    case ItemClass::Minute:
        return EditedTime->Minute;
    case ItemClass::Second:
        return EditedTime->Second;
    default:
        return 0;
    }
}

// Stores one edited field. Without a buffer, or for another class, it returns before the live
// clock is stopped, so a stray call changes nothing.
void SetDateTimeField(ItemClass field, uint16_t value)
{
    if (!EditedTime || !IsDateTimeField(field))
        return;
    // Stopped before the value is stored, so the next RefreshDateTimeClock cannot replace it, even
    // if the field never reported focus.
    LiveClockUpdate = 0;
    // Gets the whole time and not just the one field, as the days a month may have depend on the
    // month and the year.
    ApplyDateField(*EditedTime, field, value);
}
