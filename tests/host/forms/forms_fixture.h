// A test form set on the simulated firmware, with the driver that serves it, taken into the setup model.
#pragma once

#include "engine/forms/expression.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/ifr_ops.h"
#include "engine/text/languages.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/form_driver.h"
#include "tests/host/support/test.h"

namespace forms_test {

constexpr EFI_GUID TestFormSet = "A4B3C2D1-1111-4222-8333-944455566677"_guid;
constexpr EFI_QUESTION_ID ChoiceA = 0x10; // one byte at offset 0
constexpr EFI_QUESTION_ID NumberB = 0x11; // two bytes at offset 2

// String ids count from 1, so an id is the index here plus 1: "abcdef" at index 3 is Letters = 4.
// The builders also use bare ids such as 3, 13, 14 and 15, so new texts belong at the end.
inline const std::vector<std::u16string> Texts = {
    u"Test Form Set", u"Test Form", u"Choice", u"abcdef", u"a--b--c", u"--",  u"ab0x1F", u"31",
    u"TRUE",          u"",          u"Hello",  u"H*",     u"Number",  u"Off", u"On",     u"Ranges",
};
enum Text : EFI_STRING_ID {
    FormSetTitle = 1,
    Letters = 4,
    Dashed = 5,
    DashPair = 6,
    HexDigits = 7,
    DecimalDigits = 8,
    Shouting = 9,
    Empty = 10,
    Hello = 11,
    Pattern = 12,
};

// The extra ops go into form 1 behind the two questions, and the two Ends after them close the
// form and the form set, so extra must close each scope it opens. ChoiceA and NumberB occupy bytes
// 0, 2 and 3 of the 16-byte store.
inline ifr::Builder StandardForms(const ifr::Builder& extra = {})
{
    ifr::Builder forms;
    forms.FormSet(TestFormSet, FormSetTitle).VarStore(1, 16, "TestStore").Form(1, 2);
    forms.OneOf({.prompt = 3, .id = ChoiceA, .varStore = 1, .offset = 0})
        .Option(14, 0x10, EFI_IFR_TYPE_NUM_SIZE_8, 0)
        .Option(15, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .Option(15, 0, EFI_IFR_TYPE_NUM_SIZE_8, 2)
        .End();
    forms.Numeric({.prompt = 13, .id = NumberB, .varStore = 1, .offset = 2}, 0, 1000, 1, 1).End();
    forms.Append(extra).End().End();
    return forms;
}

inline std::vector<uint8_t> PackageListOf(const ifr::Builder& forms)
{
    // Forms and strings travel in one list, so the string ids in the ops refer to Texts.
    return ifr::PackageList(TestFormSet, {forms.Package(), ifr::StringPackage("en-US", Texts)});
}

// The driver publishes the forms before the setup model is built.
struct Fixture {
    sim::FormDriver driver;
    size_t page = 0;

    explicit Fixture(const ifr::Builder& forms = StandardForms())
    {
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        InitLanguageTable();
        // As long as the 16-byte varstore and all zero, so ChoiceA reads 0 until a test changes
        // it.
        driver.buffer.assign(16, 0);
        driver.Publish(PackageListOf(forms));
        REQUIRE(BuildSetupModel() == EFI_SUCCESS);
        page = FindPage(driver.hii);
    }

    // Gives the first page with this handle. 0 also stands for "not found", so tests that depend
    // on the page check for a nonzero index.
    static size_t FindPage(EFI_HII_HANDLE handle)
    {
        for (size_t i = 0; i < SetupData.pages.size(); ++i) {
            if (SetupData.pages[i]->handle == handle)
                return i;
        }
        return 0;
    }

    // Looks only at the page found when the fixture was built and gives null if the question is
    // not there. The pointer leads into the control table, so fetch it again after the model has
    // changed.
    SETUP_CONTROL_RECORD* Control(EFI_QUESTION_ID question) const
    {
        const auto* record = SetupData.pages[page];
        for (uint32_t i = 0; i < record->controlCount; ++i) {
            auto& control = SetupData.ControlAt(record->controlOffsets[i]);
            // Records without a questionOp, such as those of an inconsistent-if, are passed over.
            if (control.questionId == question && control.questionOp)
                return &control;
        }
        return nullptr;
    }
};

struct Evaluated {
    EFI_STATUS status;
    IFR_STACK_VALUE value;
    uint64_t consumed;
};

// Runs ops as the expression of a suppress-if on the fixture's page.
inline Evaluated Evaluate(const Fixture& fixture, const ifr::Builder& expression,
                          uint8_t start = EFI_IFR_SUPPRESS_IF_OP)
{
    // The registered region and the probe point into these bytes, so they are kept for the whole
    // run. When the outer vector grows, the inner ones are moved and their bytes stay where they
    // are.
    static std::vector<std::vector<uint8_t>> kept;
    ifr::Builder condition;
    condition.Op(start, {}, true).Append(expression).End();
    auto& bytes = kept.emplace_back(condition.Ops());
    RegisterIfrRegion(bytes);
    // Only the handle, page and condition are filled in; the probe is not part of the model's
    // control table.
    SETUP_CONTROL_RECORD probe{};
    probe.handle = fixture.driver.hii;
    probe.pageId = static_cast<uint16_t>(fixture.page);
    probe.conditionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(bytes.data());
    Evaluated result{};
    result.status = EvaluateExpression(probe, result.value, result.consumed);
    return result;
}

} // namespace forms_test
