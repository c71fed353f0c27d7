/*
 * Checks how changed settings become log lines, using a setup model built from a small published
 * form. The fixture publishes the form, builds the model and then takes the entry values; the
 * order matters because a line shows the value at entry beside the present one. A case changes
 * values through the variable cache, collects, and reads the globals ChangeLines and
 * PendingChangeLog back as plain strings.
 */
#include "engine/forms/form_set_parser.h"
#include "engine/forms/ifr_fields.h"
#include "engine/variables/variable_cache.h"
#include "frontend/dialogs/change_log.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/forms/forms_fixture.h"
#include "tests/host/support/test.h"

#include <string>
#include <vector>

namespace {

constexpr EFI_GUID BoardFormSet = "B04535E3-3004-4946-9EB7-149428983053"_guid;
constexpr EFI_QUESTION_ID Hex = 0x20;
constexpr EFI_QUESTION_ID Decimal = 0x21;

// A form added at run time under the one form id of such forms that the log follows, with a hexadecimal and a
// decimal number of two bytes each.
struct Board : DialogFixture {
    sim::FormDriver driver;

    Board()
    {
        ifr::Builder forms;
        forms.FormSet(BoardFormSet, forms_test::FormSetTitle).VarStore(1, 16, "TestStore").Form(0x7000, 2);
        // The flag 0x21 is the two-byte size with hexadecimal display, and 0x11 below is the same
        // size with decimal display, so equal values of 0x10 show as 10 and as 16.
        forms.Numeric({.prompt = 13, .id = Hex, .varStore = 1, .offset = 2}, 0, 0xFFFF, 1, 0x21).End();
        forms.Numeric({.prompt = 3, .id = Decimal, .varStore = 1, .offset = 4}, 0, 0xFFFF, 1, 0x11).End();
        forms.End().End();
        driver.buffer.assign(16, 0);
        driver.buffer[2] = 0x10;
        driver.buffer[4] = 0x10;
        driver.Publish(
            ifr::PackageList(BoardFormSet, {forms.Package(), ifr::StringPackage("en-US", forms_test::Texts)}));
        REQUIRE(BuildSetupModel() == EFI_SUCCESS);
        REQUIRE(TakeEntryValues() == EFI_SUCCESS);
    }

    const SETUP_CONTROL_RECORD& Control(EFI_QUESTION_ID question) const
    {
        for (const SETUP_PAGE_RECORD* page : SetupData.pages) {
            // Another form set may use the same question ids, so pages that belong to other forms
            // are passed over.
            if (page->handle != driver.hii)
                continue;
            for (uint32_t i = 0; i < page->controlCount; ++i) {
                const auto& control = SetupData.ControlAt(page->controlOffsets[i]);
                if (control.questionId == question && control.questionOp)
                    return control;
            }
        }
        FAIL("no such question");
        return SetupData.ControlAt(0);
    }

    void Set(EFI_QUESTION_ID question, uint16_t value)
    {
        const SETUP_CONTROL_RECORD& control = Control(question);
        // Two bytes are written because both questions are two bytes wide.
        REQUIRE(StoreControlValue(control.variableId, GetQuestionVarOffset(control), 2, &value) == EFI_SUCCESS);
    }
};

std::vector<std::u16string> Lines()
{
    std::vector<std::u16string> lines;
    for (size_t i = 0; i < ChangeLineCount; ++i)
        lines.emplace_back(ChangeLines[i]);
    return lines;
}

// The pending log as its strings.
std::vector<std::u16string> Pending()
{
    std::vector<std::u16string> strings;
    // The size counts characters, not bytes, and includes the NULs. Each step passes one string
    // and its NUL; a null log gives an empty list.
    for (size_t start = 0; PendingChangeLog && start < PendingChangeLogSize;) {
        std::u16string text{PendingChangeLog + start};
        start += text.size() + 1;
        strings.push_back(std::move(text));
    }
    return strings;
}

} // namespace

TEST_CASE("a changed number gives one line in its own base, and the pending log holds one group")
{
    Board board;
    board.Set(Hex, 0x20);
    board.Set(Decimal, 0x20);
    REQUIRE(CollectSettingChanges() == EFI_SUCCESS);
    CHECK(Lines() == std::vector<std::u16string>{u"Number [10]->[20]", u"Choice [16]->[32]"});
    auto log = Pending();
    REQUIRE(log.size() == 3);
    // The first string is the time line: a bracket, ten characters of date, a blank, eight of time
    // and the closing bracket make 21.
    CHECK(log[0].size() == 21);
    CHECK(log[0].front() == u'[');
    CHECK(log[1] == u"Number [10]->[20]");

    // Collecting again stands for the session as it is: one group, not two.
    CollectSettingChanges();
    CHECK(Pending().size() == 3);
}

TEST_CASE("a value changed and changed back gives no line and leaves no pending log")
{
    Board board;
    board.Set(Hex, 0x20);
    CollectSettingChanges();
    REQUIRE(!Pending().empty());
    board.Set(Hex, 0x10);
    // The first collection's line is freed by hand, so a line found afterwards can only come from
    // the second one.
    while (ChangeLineCount)
        FreePoolBuffer(ChangeLines[--ChangeLineCount]);
    CollectSettingChanges();
    CHECK(Lines().empty());
    CHECK(PendingChangeLog == nullptr);
}
