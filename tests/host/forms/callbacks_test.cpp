/*
 * Drives the engine's question callbacks against a simulated driver that records each call and
 * answers as the test tells it. A case puts a new value into the variable cache, or hands over
 * typed text, and calls InvokeQuestionCallback; it then compares the calls the driver received
 * with what is left in the cache. The old value has to be saved before the new one is set, since a
 * refusal brings it back. The last cases cover the calls made for all questions at once, when a
 * form opens and when the engine is torn down.
 */
#include "tests/host/forms/forms_fixture.h"

#include "common/services.h"
#include "engine/forms/callback_context.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/front_end_calls.h"
#include "engine/startup.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/memory.h"
#include "uefi/hii_string.h"

using namespace forms_test;
using ifr::Builder;

namespace {

constexpr EFI_QUESTION_ID Box = 0x90;
constexpr EFI_QUESTION_ID Name = 0x91;
constexpr EFI_QUESTION_ID Secret = 0x92;

// Flag 0x04 marks a question as interactive, which is what earns it a callback. The string and the
// password share offset 10, each at most two characters or four bytes, so a case should use one of
// them.
Builder InteractiveForms()
{
    Builder forms;
    forms.CheckBox({.prompt = 3, .id = Box, .varStore = 1, .offset = 8, .flags = 0x04}).End();
    forms.String({.prompt = 3, .id = Name, .varStore = 1, .offset = 10, .flags = 0x04}, 0, 2).End();
    forms.Password({.prompt = 3, .id = Secret, .varStore = 1, .offset = 10, .flags = 0x04}, 0, 2).End();
    return StandardForms(forms);
}

// Starts at 0, so a read that fails looks the same as a clear box.
uint8_t Cached(const SETUP_CONTROL_RECORD& control, uint32_t offset)
{
    uint8_t value = 0;
    GetControlValue(control.variableId, offset, 1, &value);
    return value;
}

} // namespace

TEST_CASE("ticking an interactive check box asks the driver, then tells it")
{
    Fixture fixture{InteractiveForms()};
    const auto& box = *fixture.Control(Box);
    uint8_t seenInCache = 0xFF;
    fixture.driver.answer = [&](sim::CallbackCall& call, EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST*) {
        // Looks into the cache while the driver is still being asked. It must find the old 0
        // there: the new value goes in after the driver has agreed.
        if (call.action == EFI_BROWSER_ACTION_CHANGING)
            seenInCache = Cached(box, 8);
        return EFI_SUCCESS;
    };
    // Has to come before SetControlValue, which overwrites the value that a refusal must restore.
    SaveValueForCallback(&box);
    const uint8_t one = 1;
    SetControlValue(box.variableId, 8, 1, &one);
    REQUIRE(InvokeQuestionCallback(box, Box, RequestChanging) == EFI_SUCCESS);
    REQUIRE(fixture.driver.calls.size() == 2);
    CHECK(fixture.driver.calls[0].action == EFI_BROWSER_ACTION_CHANGING);
    CHECK(fixture.driver.calls[0].type == EFI_IFR_TYPE_BOOLEAN);
    // The value is a union wider than a boolean, so the check looks at the low byte alone.
    CHECK((fixture.driver.calls[0].value & 0xFF) == 1);
    CHECK(fixture.driver.calls[1].action == EFI_BROWSER_ACTION_CHANGED);
    CHECK(seenInCache == 0);
    CHECK(Cached(box, 8) == 1);

    // A driver that refuses keeps the old value; one that does not handle the change leaves the new one.
    for (const auto& [status, kept] : {std::pair{EFI_ACCESS_DENIED, 1}, std::pair{EFI_UNSUPPORTED, 0}}) {
        fixture.driver.calls.clear();
        fixture.driver.answer = [status = status](sim::CallbackCall& call, EFI_IFR_TYPE_VALUE*,
                                                  EFI_BROWSER_ACTION_REQUEST*) {
            return call.action == EFI_BROWSER_ACTION_CHANGING ? status : EFI_SUCCESS;
        };
        // The first pass starts with the box at 1, tries 0 and is refused, so 1 returns and no
        // CHANGED call follows. The second tries 0 again; EFI_UNSUPPORTED counts as no objection,
        // so 0 stays and the driver gets both calls.
        SaveValueForCallback(&box);
        const uint8_t flipped = Cached(box, 8) ^ 1;
        SetControlValue(box.variableId, 8, 1, &flipped);
        const EFI_STATUS result = InvokeQuestionCallback(box, Box, RequestChanging);
        CHECK(EFI_ERROR(result) == (status == EFI_ACCESS_DENIED));
        CHECK(Cached(box, 8) == kept);
        CHECK(fixture.driver.calls.size() == (status == EFI_UNSUPPORTED ? 2u : 1u));
    }
}

TEST_CASE("a string question travels as a new string, and comes back cut to its width")
{
    Fixture fixture{InteractiveForms()};
    const auto& name = *fixture.Control(Name);
    fixture.driver.answer = [&](sim::CallbackCall& call, EFI_IFR_TYPE_VALUE* value, EFI_BROWSER_ACTION_REQUEST*) {
        if (call.action == EFI_BROWSER_ACTION_CHANGING) {
            EFI_STRING_ID id = 0;
            auto* strings = LocateProtocol<EFI_HII_STRING_PROTOCOL>();
            // Four characters for a field of two: the engine has to cut the answer to "Wx" instead
            // of writing past the question's four bytes.
            strings->NewString(strings, fixture.driver.hii, &id, "en-US", nullptr, u"Wxyz", nullptr);
            value->string = id;
        }
        return EFI_SUCCESS;
    };
    const char16_t typed[] = u"Ab";
    SetControlValue(name.variableId, 10, 4, typed);
    REQUIRE(InvokeQuestionCallback(name, Name, RequestChanging) == EFI_SUCCESS);
    REQUIRE(!fixture.driver.calls.empty());
    CHECK(fixture.driver.calls[0].type == EFI_IFR_TYPE_STRING);
    CHECK(fixture.driver.calls[0].text == u"Ab");
    // One element more than the four bytes read, because a string that fills its field is stored
    // without a terminator.
    char16_t stored[3]{};
    GetControlValue(name.variableId, 10, 4, stored);
    CHECK(std::u16string{stored} == u"Wx");

    // A form discard asked for during the callback keeps the driver's value out of the cache.
    fixture.driver.answer = [](sim::CallbackCall&, EFI_IFR_TYPE_VALUE*, EFI_BROWSER_ACTION_REQUEST* request) {
        *request = EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT;
        return EFI_SUCCESS;
    };
    // Stands in for the front end, which receives the driver's request during the callback and
    // answers by setting DiscardMark.
    FrontEnd.HandleBrowserActionRequest = [](uint64_t) {
        DiscardMark = true;
        return EFI_SUCCESS;
    };
    SetControlValue(name.variableId, 10, 4, typed);
    InvokeQuestionCallback(name, Name, RequestRetrieve);
    GetControlValue(name.variableId, 10, 4, stored);
    CHECK(std::u16string{stored} == u"Ab");
}

TEST_CASE("a typed password stays in no package list")
{
    Fixture fixture{InteractiveForms()};
    const auto& secret = *fixture.Control(Secret);
    // The text goes in through SaveTextForCallback and not through the cache; the read at the end
    // shows that the accepted callback stored it.
    SaveTextForCallback(&secret, u"Q7");
    REQUIRE(InvokeQuestionCallback(secret, Secret, RequestChanging) == EFI_SUCCESS);
    REQUIRE(!fixture.driver.calls.empty());
    CHECK(fixture.driver.calls[0].text == u"Q7");
    const auto* list = sim::FindPackageList(fixture.driver.hii);
    // Goes through every package of the driver's list, as the text could have been added in any
    // language.
    for (const auto& package : list->strings) {
        for (const auto& [id, text] : package.texts)
            CHECK(text != u"Q7");
    }
    // The value itself is the variable's.
    char16_t stored[3]{};
    GetControlValue(secret.variableId, 10, 4, stored);
    CHECK(std::u16string{stored} == u"Q7");
}

TEST_CASE("form open goes to every interactive question, and a handle of all ones calls nobody")
{
    Fixture fixture{InteractiveForms()};
    InvokeAllCallbacks(RequestFormOpen);
    // One call for each of the three questions flagged interactive; the standard questions around
    // them add none.
    CHECK(fixture.driver.calls.size() == 3);
    for (const auto& call : fixture.driver.calls)
        CHECK(call.action == EFI_BROWSER_ACTION_FORM_OPEN);
    // A copy, so the fixture's own record keeps its real handle for the last check, where 99 is a
    // request the engine does not know.
    SETUP_CONTROL_RECORD silent = *fixture.Control(Box);
    silent.handle = reinterpret_cast<EFI_HII_HANDLE>(~uintptr_t{0});
    fixture.driver.calls.clear();
    CHECK(InvokeQuestionCallback(silent, Box, RequestChanging) == EFI_SUCCESS);
    CHECK(fixture.driver.calls.empty());
    CHECK(InvokeQuestionCallback(*fixture.Control(Box), Box, 99) == EFI_UNSUPPORTED);
}

TEST_CASE("teardown closes the forms and leaves the static tables current")
{
    Fixture fixture{InteractiveForms()};
    const size_t staticPages = Model.statics.pages.size();
    fixture.driver.calls.clear();
    TearDownSetupEngine(EFI_SUCCESS);
    CHECK(fixture.driver.calls.size() == 3);
    for (const auto& call : fixture.driver.calls)
        CHECK(call.action == EFI_BROWSER_ACTION_FORM_CLOSE);
    CHECK(SetupData.pages.size() == staticPages);
    CHECK(!Model.built);
    // A second teardown finds no built model and must simply return.
    TearDownSetupEngine(EFI_SUCCESS);
}
