#include "tests/host/forms/forms_fixture.h"

#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"

using namespace forms_test;
using ifr::Builder;

TEST_CASE("page records and their controls are found by index, and refused past the end")
{
    SETUP_PAGE_RECORD* page = nullptr;
    SetupData.pages.Clear();
    CHECK(GetPageRecord(0, &page) == EFI_NOT_READY);
    CHECK(!IsPageInactive(0));

    Fixture fixture;
    uint32_t count = 0;
    REQUIRE(GetPageControlCount(fixture.page, &count) == EFI_SUCCESS);
    SETUP_CONTROL_RECORD* control = nullptr;
    CHECK(GetPageControl(fixture.page, count - 1, &control) == EFI_SUCCESS);
    CHECK(GetPageControl(fixture.page, count, &control) == EFI_INVALID_PARAMETER);
    CHECK(GetPageRecord(SetupData.pages.size(), &page) == EFI_INVALID_PARAMETER);
    SetupData.pages[fixture.page]->flags |= PageModal;
    CHECK(IsPageInactive(fixture.page));
    SetupData.pages[fixture.page]->handle = nullptr;
    CHECK(GetPageControl(fixture.page, 0, &control) == EFI_NOT_FOUND);
}

TEST_CASE("cloned ops keep their conditions, make room for options, and a control without a condition keeps none")
{
    Builder forms;
    forms.SuppressIf().EqIdVal(ChoiceA, 9).OneOf({.prompt = 3, .id = 0xD0, .varStore = 1, .offset = 6}).End().End();
    Fixture fixture{StandardForms(forms)};

    auto& conditioned = *fixture.Control(0xD0);
    const auto* oldQuestion = conditioned.questionOp;
    auto* question = CloneControlOps(3, conditioned);
    REQUIRE(question);
    CHECK(question != oldQuestion);
    CHECK(IsOp(conditioned.conditionOp, EFI_IFR_SUPPRESS_IF_OP));
    CHECK(QuestionIdOf(question) == 0xD0);
    CHECK(IfrBytesFrom(question).size() >= OpLength(question) + 3 * 28);

    auto& plain = *fixture.Control(ChoiceA);
    REQUIRE(!plain.conditionOp);
    REQUIRE(CloneControlOps(1, plain));
    CHECK(!plain.conditionOp);
    // The copy is walked like the original: its options end with the copied scope.
    OptionList options;
    CHECK(GetOptionList(plain, options) == EFI_SUCCESS);
}
