// The choices that setup's order and language questions list, made at run time into a copy of the question.
#include "engine/boot/boot_choices.h"
#include "engine/boot/boot_options.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "tests/host/forms/forms_fixture.h"
#include "tests/host/support/load_options.h"

using namespace forms_test;
using namespace fixture;

namespace {

constexpr EFI_QUESTION_ID Order = 0xB0;
constexpr EFI_QUESTION_ID Bare = 0xB1;

ifr::Builder OrderForms()
{
    ifr::Builder forms;
    forms.OneOf({.prompt = 3, .help = 11, .id = Order, .varStore = 1, .offset = 4}, 1)
        .Option(15, 0, EFI_IFR_TYPE_NUM_SIZE_16, 0)
        .End();
    forms.OneOf({.prompt = 3, .id = Bare, .varStore = 1, .offset = 8}, 1).End();
    return forms;
}

struct Listed {
    std::vector<std::u16string> names;
    std::vector<uint64_t> values;
};

Listed ListOf(const SETUP_CONTROL_RECORD& control)
{
    OptionList list;
    REQUIRE(GetOptionList(control, list) == EFI_SUCCESS);
    Listed listed;
    for (size_t i = 0; i < list.Count(); ++i) {
        const WideString name = GetHiiString(control.handle, list.ids[i]);
        listed.names.emplace_back(name ? WideView{name} : WideView{});
        listed.values.push_back(list.values[i]);
    }
    return listed;
}

// The flags of the n-th option of the question.
uint8_t OptionFlags(const SETUP_CONTROL_RECORD& control, size_t n)
{
    uint8_t flags = 0xFF;
    ForEachOpInScope(control.questionOp, [&](const IfrOp* op, size_t) {
        if (op->OpCode == EFI_IFR_ONE_OF_OPTION_OP && n-- == 0) {
            flags = OpField<uint8_t>(op, 4);
            return false;
        }
        return true;
    });
    return flags;
}

} // namespace

TEST_CASE("an order question lists the options, then Disabled with the marker, and keeps its names' ids")
{
    Fixture fixture{StandardForms(OrderForms())};
    AddBootOption(1);
    AddBootOption(2);
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    SETUP_CONTROL_RECORD& control = *fixture.Control(Order);

    REQUIRE(BuildBootOptionChoices(control, 1) == EFI_SUCCESS);
    const Listed first = ListOf(control);
    CHECK(first.names == std::vector<std::u16string>{u"Option 0001", u"Option 0002", u"Disabled"});
    CHECK(first.values == std::vector<uint64_t>{1, 2, BootDisabledMarker});
    CHECK(OptionFlags(control, 0) == 0);
    CHECK(OptionFlags(control, 1) == 0x10);
    CHECK(OptionFlags(control, 2) == 0);
    CHECK(control.help == 11);

    // A renamed option keeps its id; while values were edited, a new one is made.
    const EFI_STRING_ID id = GetBootOptionStringId(control.handle, 0);
    BootOptions[0].description = WideString::Copy(u"Renamed");
    CHECK(GetBootOptionStringId(control.handle, 0) == id);
    CHECK(GetHiiString(control.handle, id) == WideView{u"Renamed"});
    ValuesEdited = true;
    CHECK(GetBootOptionStringId(control.handle, 0) != id);
    CHECK(GetBootOptionStringId(control.handle, 2) == NoString);
}

TEST_CASE("a question without an option to copy, or the devices without a current group, stay as they are")
{
    Fixture fixture{StandardForms(OrderForms())};
    AddBootOption(1);
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    SETUP_CONTROL_RECORD& bare = *fixture.Control(Bare);
    const auto* question = bare.questionOp;
    CHECK(BuildBootOptionChoices(bare, 0) == EFI_NOT_FOUND);
    CHECK(BuildLanguageOptions(bare) == EFI_NOT_FOUND);
    CHECK(bare.questionOp == question);

    SETUP_CONTROL_RECORD& order = *fixture.Control(Order);
    question = order.questionOp;
    CurrentLegacyGroup = nullptr;
    CHECK(BuildBbsDeviceChoices(order, 0) == EFI_NOT_FOUND);
    CHECK(order.questionOp == question);
}

TEST_CASE("the devices of the current legacy group are listed, and position 0 addresses the group's first entry")
{
    Fixture fixture{StandardForms(OrderForms())};
    SeedVariable(u"Boot0001", EFI_GLOBAL_VARIABLE,
                 LoadOption(1, u"Disks", sim::MakePath({std::vector<uint8_t>{5, 1, 8, 0, 2, 0, 0, 0}})));
    REQUIRE(BuildBootOptionList() == EFI_SUCCESS);
    BOOT_OPTION& group = BootOptions[0];
    group.groupOffset = 10;
    REQUIRE(group.devices.Append(LEGACY_DEVICE_ENTRY{4, u"Disk A"}));
    REQUIRE(group.devices.Append(LEGACY_DEVICE_ENTRY{7, u"Disk B"}));
    CurrentLegacyGroup = &group;
    SETUP_CONTROL_RECORD& control = *fixture.Control(Order);

    REQUIRE(BuildBbsDeviceChoices(control, 0) == EFI_SUCCESS);
    const Listed listed = ListOf(control);
    CHECK(listed.names == std::vector<std::u16string>{u"Disk A", u"Disk B", u"Disabled"});
    CHECK(listed.values == std::vector<uint64_t>{4, 7, BootDisabledMarker});
    CHECK(OptionFlags(control, 0) == 0x10);
    CHECK(GetQuestionVarOffset(control) == 4 + 10 + 6);
}

TEST_CASE("the language question lists the table's languages and moves to the program's own texts")
{
    Fixture fixture{StandardForms(OrderForms())};
    SETUP_CONTROL_RECORD& control = *fixture.Control(Order);
    REQUIRE(BuildLanguageOptions(control) == EFI_SUCCESS);
    CHECK(control.handle == OwnPackageList());
    CHECK(GetHiiString(OwnPackageList(), control.prompt) == WideView{u"Choice"});
    CHECK(GetHiiString(OwnPackageList(), GetPromptToken(control.questionOp)) == WideView{u"Choice"});
    const Listed listed = ListOf(control);
    REQUIRE(listed.names.size() == LanguageTable.size());
    REQUIRE(!listed.names.empty());
    CHECK(listed.names[0] == std::u16string{WideView{LanguageTable[0].name}});
    CHECK(listed.values.back() == LanguageTable.size() - 1);
}
