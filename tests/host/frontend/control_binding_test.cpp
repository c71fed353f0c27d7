/*
 * Checks the binding between the engine's controls and the page's widgets in both directions: a
 * control's cached value becomes the buffer that a widget shows, and a widget's event becomes a
 * new value. Three cases build small IFR forms, publish them through Fixture and wrap the
 * resulting control in a PAGE_ITEM, the form in which GetNodeTexts and HandleWidgetEvent receive
 * it. The others need no forms and use hand-made page records, a date or a switch item. The
 * buffers and option lists that the calls produce are left to the case to free, and SetupData is
 * shared, so a case that fills it by hand empties it again.
 */
#include "engine/boot/boot_options.h"
#include "engine/variables/variable_cache.h"
#include "frontend/control_binding.h"
#include "frontend/widget_events.h"
#include "tests/host/forms/forms_fixture.h"
#include "tests/host/support/load_options.h"
#include "toolkit/widgets/numeric_range.h"

#include <cstring>

using namespace forms_test;
using ifr::Builder;

namespace {

constexpr EFI_QUESTION_ID WideChoice = 0x20; // four bytes at offset 4
// Indexed by the case number of the numeric test, so a further case there needs a further id here.
constexpr EFI_QUESTION_ID Numbers[] = {0x30, 0x31, 0x32, 0x33};

// Each option's value has the same number in both halves, so that a read or write of only two
// bytes gives a value that matches neither option.
Builder WideOneOf()
{
    Builder forms;
    forms.OneOf({.prompt = 3, .id = WideChoice, .varStore = 1, .offset = 4}, 2)
        .Option(14, 0, EFI_IFR_TYPE_NUM_SIZE_32, 0x00010001)
        .Option(15, 0x10, EFI_IFR_TYPE_NUM_SIZE_32, 0x00020002) // the default
        .End();
    return forms;
}

// Reads the cache and not the item, to show what was really written. Offset and width are those of
// WideChoice, so the helper suits a question stored there.
uint32_t CachedWord(const Fixture& fixture, EFI_QUESTION_ID question)
{
    const SETUP_CONTROL_RECORD* control = fixture.Control(question);
    uint32_t value = 0;
    REQUIRE(GetControlValue(control->variableId, 4, 4, &value) == EFI_SUCCESS);
    return value;
}

// The item only points at the control, which must outlive it. It starts without an option list; a
// call that needs one hangs it on the item, and the case then frees it with FreeItemOptions.
PAGE_ITEM ValueItem(SETUP_CONTROL_RECORD* control)
{
    PAGE_ITEM item{};
    item.origin = ItemOrigin::EngineControl;
    item.classCode = ItemClass::ControlValue;
    item.payload = control;
    return item;
}

} // namespace

// The width code in the low bits picks the range record, and the display bits pick the sign and
// base. The first case, 0x11, is width code 1 with display 0x10: two bytes, unsigned decimal,
// hence value kind 102 and layout kind 209.
TEST_CASE("a numeric question's width and display flags give its value kind, range kind and display byte")
{
    struct Case {
        uint8_t size, display;
        uint32_t kind, layout;
    };
    const Case cases[] = {
        {0x01 | 0x10, 0x10, 102, 209}, // unsigned decimal, two bytes
        {0x02 | 0x00, 0x00, 112, 206}, // signed decimal, four bytes
        {0x03 | 0x20, 0x20, 104, 211}, // hexadecimal, eight bytes
        {0x00 | 0x30, 0x10, 101, 208}, // any other base counts as unsigned decimal
    };
    Builder extra;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The flags byte holds the width in its low bits and the display base above them.
        ifr::Body limits = ifr::Body{}.U8(cases[i].size);
        // Minimum, maximum and step, in the order of the opcode, each as wide as the question;
        // another width would shift the fields after it. In one byte 1000 becomes 232 and 500
        // becomes 244, so the limits are compared in the two-byte case.
        for (const uint64_t number : {uint64_t{1}, uint64_t{1000}, uint64_t{500}}) {
            switch (cases[i].size & 0x0F) {
            case 0:
                limits.U8(static_cast<uint8_t>(number));
                break;
            case 1:
                limits.U16(static_cast<uint16_t>(number));
                break;
            case 2:
                limits.U32(static_cast<uint32_t>(number));
                break;
            default:
                limits.U64(number);
                break;
            }
        }
        extra.Question(EFI_IFR_NUMERIC_OP, {.prompt = 13, .id = Numbers[i], .varStore = 1, .offset = 8}, limits).End();
    }
    Fixture fixture{StandardForms(extra)};
    for (size_t i = 0; i < std::size(cases); ++i) {
        CAPTURE(i);
        SETUP_CONTROL_RECORD* control = fixture.Control(Numbers[i]);
        REQUIRE(control);
        const ControlMapping mapping = MapControl(*control);
        CHECK(static_cast<uint32_t>(mapping.valueKind) == cases[i].kind);
        CHECK(static_cast<uint32_t>(mapping.layoutKind) == cases[i].layout);
        PAGE_NODE node{};
        PAGE_ITEM item = ValueItem(control);
        node.item = &item;
        // Has to come before FormatNodeValue, since it gives the node the layout kind by which the
        // range is then read and freed.
        MapControlToNode(&node, *control);
        void* range = FormatNodeValue(&node);
        REQUIRE(range);
        // The step keeps the question's width: 500 stays 500 in a two-byte question.
        NumericFormat display{};
        // The range comes back without a type, and the node's layout kind alone tells which record
        // it is. FreeLayoutData needs the same kind below.
        switch (node.layoutKind) {
        case LayoutKind::UnsignedRange8:
            display = static_cast<const NUMERIC_RANGE_8*>(range)->display;
            break;
        case LayoutKind::UnsignedRange16: {
            const auto* record = static_cast<const NUMERIC_RANGE_16*>(range);
            CHECK(record->step == 500);
            CHECK(record->maximum == 1000);
            display = record->display;
            break;
        }
        case LayoutKind::SignedRange32:
            display = static_cast<const NUMERIC_RANGE_32*>(range)->display;
            break;
        default:
            display = static_cast<const NUMERIC_RANGE_64*>(range)->display;
            break;
        }
        CHECK(static_cast<uint8_t>(display) == cases[i].display);
        FreeLayoutData(range, node.layoutKind);
        (void)display;
    }
}

TEST_CASE("a one-of whose stored value is no option takes its default at the full width, or the smallest option")
{
    Fixture fixture{StandardForms(WideOneOf())};
    SETUP_CONTROL_RECORD* control = fixture.Control(WideChoice);
    REQUIRE(control);
    const uint32_t stray = 0x07070707;
    REQUIRE(SetControlValue(control->variableId, 4, 4, &stray) == EFI_SUCCESS);
    PAGE_ITEM item = ValueItem(control);
    uint32_t length = 0;
    // This call does more than read: finding 0x07070707 among no options, it writes the default
    // into the cache and returns that option's index.
    char16_t* index = GetNodeTexts(&item, &length);
    REQUIRE(index);
    // The length counts bytes. For a one-of the buffer holds a 64-bit index despite its character
    // type, so it is copied out with memcpy.
    CHECK(length == 8);
    uint64_t chosen = 0;
    std::memcpy(&chosen, index, sizeof(chosen));
    FreePoolBuffer(index);
    // Both upper bytes too: a two-byte write would leave 0x07070002, which is no option.
    CHECK(CachedWord(fixture, WideChoice) == 0x00020002);
    // The default, 0x00020002, is the second option, so its index is 1.
    CHECK(chosen == 1);
    FreeItemOptions(item.options);
}

TEST_CASE("the root form and the tabs are found in the engine's own form set before any other")
{
    SETUP_PAGE_RECORD foreign{}, own{};
    foreign.handle = own.handle = reinterpret_cast<EFI_HII_HANDLE>(1);
    foreign.formId = own.formId = 10004;
    foreign.formSetIndex = 0;
    own.formSetIndex = 1;
    FORMSET_LIST_RECORD other{"11111111-2222-3333-4444-555555555555"_guid, 0, 0};
    FORMSET_LIST_RECORD engine{ENGINE_FORMSET_GUID, 0, 0};
    // The pages name their form set by its position in this list, so the order of these two calls
    // makes 0 the other set and 1 the engine's.
    REQUIRE(SetupData.formSets.Append(&other));
    REQUIRE(SetupData.formSets.Append(&engine));
    // The foreign page goes in first, so a search that took the first page with form id 10004
    // would return the wrong one.
    REQUIRE(SetupData.pages.Append(&foreign));
    REQUIRE(SetupData.pages.Append(&own));
    CHECK(FindControlByKey(10004) == &own);
    CHECK(FindControlByKey(10005) == nullptr);
    CHECK(FindControlByGuidKey({other.guid, 10004}) == &foreign);
    CHECK(FindControlByGuidKey({ENGINE_FORMSET_GUID, 10004}) == &own);
    // The page list holds the addresses of the local records, as the comparisons above show, so it
    // has to be emptied before they go out of scope.
    SetupData.pages.Reset();
    SetupData.formSets.Reset();
}

TEST_CASE("the date popup's fields stay in their ranges, and a day follows its month and year down")
{
    struct Case {
        EFI_TIME start;
        ItemClass field;
        uint16_t value;
        uint16_t year;
        uint8_t month, day, hour, minute;
    };
    // The year is held between 1998 and 2097 only when the year itself is set: the start year 2100
    // survives a change of day. It is no leap year, so day 29 becomes 28, while 2000 is one and
    // day 30 becomes 29. An hour of 24 and a minute of 60 end as 0, not as 23 or 59.
    const Case cases[] = {
        {{2024, 5, 10}, ItemClass::Year, 2150, 2097, 5, 10, 0, 0},
        {{2024, 5, 10}, ItemClass::Year, 1990, 1998, 5, 10, 0, 0},
        {{2024, 5, 10}, ItemClass::Month, 0, 2024, 1, 10, 0, 0},
        {{2024, 1, 31}, ItemClass::Month, 2, 2024, 2, 29, 0, 0},
        {{2023, 1, 31}, ItemClass::Month, 2, 2023, 2, 28, 0, 0},
        {{2024, 2, 29}, ItemClass::Year, 2023, 2023, 2, 28, 0, 0}, // a common year has no 29 February
        {{2000, 2, 1}, ItemClass::Day, 30, 2000, 2, 29, 0, 0},
        {{2100, 2, 1}, ItemClass::Day, 29, 2100, 2, 28, 0, 0},
        {{2024, 5, 10}, ItemClass::Hour, 24, 2024, 5, 10, 0, 0},
        {{2024, 5, 10, 7}, ItemClass::Minute, 60, 2024, 5, 10, 7, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.value);
        EFI_TIME time = c.start;
        ApplyDateField(time, c.field, c.value);
        CHECK(time.Year == c.year);
        CHECK(time.Month == c.month);
        CHECK(time.Day == c.day);
        CHECK(time.Hour == c.hour);
        CHECK(time.Minute == c.minute);
    }
}

TEST_CASE("a delete list's choice deletes the boot option that it names, and its first choice none")
{
    // The options and their order must be in NVRAM before BuildBootOptionList reads them.
    fixture::AddBootOption(1);
    fixture::AddBootOption(2);
    fixture::SeedOrder(u"BootOrder", {1, 2});
    Builder extra;
    // The value of a choice is the number of the boot option to delete: 2 names Boot0002, and
    // 0xFFFF names none.
    extra.OneOf({.prompt = 3, .id = WideChoice, .varStore = 1, .offset = 4}, 2)
        .Option(14, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0xFFFF)
        .Option(15, 0, EFI_IFR_TYPE_NUM_SIZE_16, 2)
        .End();
    Fixture fixture{StandardForms(extra)};
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    REQUIRE(FindBootOption(2));
    SETUP_CONTROL_RECORD* control = fixture.Control(WideChoice);
    REQUIRE(control);
    // The list of the options to delete is the engine's variable 9, here the test store's.
    control->variableId = 9;
    // Index 9 exists only when the cache holds at least ten variables.
    REQUIRE(VariableCount() > 9);
    PAGE_ITEM item = ValueItem(control);
    uint32_t confirm = 9;
    uint16_t index = 0;
    // The event carries the index of the choice, not its value. Index 0 leads to 0xFFFF and both
    // options stay; index 1 leads to the value 2, and only that option goes.
    HandleWidgetEvent(reinterpret_cast<uint64_t>(&item), &confirm, &index);
    CHECK(FindBootOption(1));
    CHECK(FindBootOption(2));
    index = 1;
    HandleWidgetEvent(reinterpret_cast<uint64_t>(&item), &confirm, &index);
    CHECK(FindBootOption(1));
    CHECK_FALSE(FindBootOption(2));
    FreeItemOptions(item.options);
}

TEST_CASE("a switch item takes its new position before its callback hears of it, and shows it as its value byte")
{
    // Static, because the callback is a plain function pointer and its lambda can capture nothing.
    // The start value is neither position, so a callback that never ran would fail the check.
    static uint16_t seen = 0xFFFF;
    TOGGLE_ITEM_PAYLOAD toggle{
        0, [](PAGE_ITEM* item, void*) { seen = static_cast<const TOGGLE_ITEM_PAYLOAD*>(item->payload)->value; }};
    PAGE_ITEM item{};
    item.origin = ItemOrigin::LayoutRow;
    item.classCode = ItemClass::Toggle;
    item.payload = &toggle;
    // The switch starts at 0, so going to 1 and then back to 0 makes each event a real change.
    for (const uint32_t position : {1u, 0u}) {
        CAPTURE(position);
        uint32_t confirm = 9;
        uint32_t data = position;
        HandleWidgetEvent(reinterpret_cast<uint64_t>(&item), &confirm, &data);
        CHECK(seen == position);
        uint32_t length = 0;
        char16_t* shown = GetNodeTexts(&item, &length);
        REQUIRE(shown);
        // One byte, although the buffer's type is a character pointer; only that byte may be read.
        CHECK(length == 1);
        CHECK(*reinterpret_cast<const uint8_t*>(shown) == position);
        FreePoolBuffer(shown);
    }
}
