#include "tests/host/textpages/synthetic_forms.h"

#include "engine/forms/ifr_fields.h"
#include "engine/variables/variable_cache.h"

using namespace textpages_test;

namespace {

const std::vector<std::u16string> Texts = {u"Form Set", u"Form",       u"Number", u"Defaults",
                                           u"Link",     u"Other Form", u"Switch"};
enum : EFI_STRING_ID { Number = 3, Defaults = 4, Link = 5, OtherForm = 6, Switch = 7 };

} // namespace

TEST_CASE("Enter on a reset button loads its default store into the questions of the page")
{
    ifr::Builder questions;
    questions.Numeric({.prompt = Number, .id = 0x100, .varStore = 1, .offset = 40}, 0, 100, 1, 0)
        .Default(0, EFI_IFR_TYPE_NUM_SIZE_8, 7)
        .End();
    questions.Op(EFI_IFR_RESET_BUTTON_OP, ifr::Body{}.U16(Defaults).U16(0).U16(0), true).End();
    SyntheticForms forms{Texts, questions};
    TextPages& pages = *forms.pages;
    const uint8_t three = 3;
    REQUIRE(SetControlValue(forms.variable, 40, 1, &three) == EFI_SUCCESS);
    pages.Paint();
    CHECK(pages.Row(3).substr(27).starts_with(u"3 "));
    pages.Scan(SCAN_DOWN);
    CHECK(pages.Row(4).substr(3).starts_with(u"Defaults"));
    pages.Key(u'\r');
    CHECK(forms.Byte(40) == 7);
    CHECK(pages.Row(3).substr(27).starts_with(u"7 "));
}

TEST_CASE("a link goes to its form, and back to its own page when the driver refuses the change")
{
    ifr::Builder forms;
    forms.FormSet(TestFormSet, 1).VarStore(1, StoreSize, "TestStore");
    forms.Form(1, 2).Ref({.prompt = Link, .id = 0x200, .flags = QuestionCallback}, 2).End();
    forms.Form(2, OtherForm).CheckBox({.prompt = Switch, .id = 0x201, .varStore = 1, .offset = 0}).End().End();
    forms.End();
    SyntheticForms synthetic{Texts, SyntheticForms::Whole{forms}};
    TextPages& pages = *synthetic.pages;
    const uint32_t own = ActivePageIndex();
    CHECK(pages.Row(3).substr(1).starts_with(u"\u25BA Link"));

    synthetic.driver.answer = [](sim::CallbackCall&, EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*) {
        return EFI_DEVICE_ERROR;
    };
    pages.Key(u'\r');
    CHECK(ActivePageIndex() == own);

    synthetic.driver.answer = nullptr;
    pages.Key(u'\r');
    CHECK(ActivePageIndex() != own);
    CHECK(pages.Shows(u"Switch"));
}

TEST_CASE("a form set that changes while its page is shown is shown anew after the next action")
{
    ifr::Builder questions;
    questions.CheckBox({.prompt = Switch, .id = 0x100, .varStore = 1, .offset = 0}).End();
    SyntheticForms forms{Texts, questions};
    TextPages& pages = *forms.pages;
    CHECK(pages.Main().controlCount == 1);

    ifr::Builder more;
    more.CheckBox({.prompt = Switch, .id = 0x100, .varStore = 1, .offset = 0}).End();
    more.Numeric({.prompt = Number, .id = 0x101, .varStore = 1, .offset = 1}, 0, 9, 1, 0x10).End();
    forms.driver.Update(ifr::PackageList(TestFormSet, {OneForm(more).Package(), ifr::StringPackage("en-US", Texts)}));
    pages.Key(u'x');
    CHECK(pages.Main().controlCount == 2);
    CHECK(pages.Shows(u"Number"));
    pages.Scan(SCAN_DOWN);
    pages.Key(u'4');
    pages.Key(u'\r');
    CHECK(forms.Byte(1) == 4);
}

namespace {

EFI_STATUS Tick(TextPages& pages)
{
    ACTION_RECORD& action = pages.application->actions->current;
    action = {};
    action.kind = ACTION_TIMER;
    action.ticks = 1;
    const EFI_STATUS status = DispatchApplicationAction(*pages.application);
    pages.application->actions->methods->DiscardAction(pages.application->actions);
    pages.Paint();
    return status;
}

} // namespace

TEST_CASE("a question with a refresh interval reads its value again when its countdown ends, unless one edits")
{
    ifr::Builder questions;
    questions.OneOf({.prompt = Switch, .id = 0x100, .varStore = 1, .offset = 0})
        .Op(EFI_IFR_REFRESH_OP, ifr::Body{}.U8(1))
        .Option(Link, 0, EFI_IFR_TYPE_NUM_SIZE_8, 0)
        .Option(OtherForm, 0, EFI_IFR_TYPE_NUM_SIZE_8, 1)
        .End();
    questions.Numeric({.prompt = Number, .id = 0x101, .varStore = 1, .offset = 1}, 0, 9, 1, 0x10).End();
    SyntheticForms forms{Texts, questions};
    TextPages& pages = *forms.pages;
    const CONTROL_OBJECT& choice = forms.Control(0);
    CHECK(pages.Row(choice.top).substr(27).starts_with(u"[Link]"));
    // The driver's own value changes; one second of ticks (five) passes.
    forms.driver.buffer[0] = 1;
    for (int tick = 0; tick < 4; ++tick)
        Tick(pages);
    CHECK(pages.Row(choice.top).substr(27).starts_with(u"[Link]"));
    CHECK(Tick(pages) == EFI_SUCCESS);
    CHECK(pages.Row(choice.top).substr(27).starts_with(u"[Other Form]"));

    // While the number is being typed the choice stays as it is.
    pages.Scan(SCAN_DOWN);
    pages.Key(u'3');
    REQUIRE(forms.Control(1).editing);
    forms.driver.buffer[0] = 0;
    for (int tick = 0; tick < 10; ++tick)
        Tick(pages);
    CHECK(pages.Row(choice.top).substr(27).starts_with(u"[Other Form]"));
}

TEST_CASE("a link that names a question of its form lands on it")
{
    ifr::Builder forms;
    forms.FormSet(TestFormSet, 1).VarStore(1, StoreSize, "TestStore");
    forms.Form(1, 2).Question(EFI_IFR_REF_OP, {.prompt = Link, .id = 0x200}, ifr::Body{}.U16(2).U16(0x202), false);
    forms.End();
    forms.Form(2, OtherForm);
    forms.CheckBox({.prompt = Switch, .id = 0x201, .varStore = 1, .offset = 0}).End();
    forms.CheckBox({.prompt = Number, .id = 0x202, .varStore = 1, .offset = 1}).End();
    forms.End().End();
    SyntheticForms synthetic{Texts, SyntheticForms::Whole{forms}};
    TextPages& pages = *synthetic.pages;
    pages.Key(u'\r');
    CHECK(pages.Main().focusIndex == 1);
    CHECK(pages.Focused().record.questionId == 0x202);
}
