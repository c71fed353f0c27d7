#include "engine/text/languages.h"
#include "frontend/dialogs/edit_box.h"
#include "frontend/dialogs/progress_box.h"
#include "tests/firmware/machine.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/support/test.h"
#include "toolkit/application.h"
#include "toolkit/widgets/popup_state.h"

#include <cstring>

TEST_CASE("the percentage text stops at 99, counts dots past the end, and follows the language")
{
    const std::tuple<uint32_t, uint8_t, std::u16string_view> cases[] = {
        {0, 0, u"Progress: 0%"},    {98, 0, u"Progress: 98%"},    {99, 0, u"Progress: 99%"},
        {100, 0, u"Progress: 99%"}, {150, 2, u"Progress: 99%.."}, {150, 3, u"Progress: 99%..."},
    };
    for (const auto& [percentage, dots, text] : cases)
        CHECK(FormatProgressText(percentage, dots) == text);
    // With the program's texts there, the prefix is in the current language.
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    std::strcpy(CurrentLanguageCode, "de-DE");
    CHECK(FormatProgressText(150, 1) == u"Fortschritt: 99%.");
}

TEST_CASE("the progress box opens, updates with the dots stepping, and closes")
{
    DialogFixture screen;
    REQUIRE(BuildProgressPage() == EFI_SUCCESS);
    void* handle = nullptr;
    CHECK(ShowProgressBox(ProgressOpen, u"Update", u"Writing", nullptr, 0, &handle) == EFI_SUCCESS);
    CHECK(handle != nullptr);
    CHECK(!screen.pointerVisible);
    CHECK(TextOf(ProgressPage, ProgressTitleId) == ProgressTitleString);
    CHECK(ModalDialogActive == 0);
    uint8_t dots[4]{};
    for (auto& each : dots) {
        each = ProgressDots;
        CHECK(ShowProgressBox(ProgressUpdate, u"Update", u"Writing", nullptr, 150, &handle) == EFI_SUCCESS);
    }
    CHECK(dots[0] == 0);
    CHECK(dots[1] == 1);
    CHECK(dots[3] == 3);
    CHECK(ProgressDots == 0);
    CHECK(*ProgressValue == 150);
    CHECK(TextOf(ProgressPage, ProgressTextId) != 0);
    CHECK(screen.loops == 5);
    CHECK(ShowProgressBox(ProgressClose, nullptr, nullptr, nullptr, 0, &handle) == EFI_SUCCESS);
    CHECK(screen.pointerVisible);
    CHECK(screen.returns == 1);
}

TEST_CASE("an update without a handle and an unknown state give the hot keys back")
{
    DialogFixture screen;
    REQUIRE(BuildProgressPage() == EFI_SUCCESS);
    CHECK(ShowProgressBox(ProgressUpdate, u"a", u"b", nullptr, 10, nullptr) == EFI_UNSUPPORTED);
    CHECK(ModalDialogActive == 0);
    CHECK(screen.shown.empty());
    CHECK(ShowProgressBox(9, u"a", u"b", nullptr, 10, nullptr) == EFI_SUCCESS);
    CHECK(ModalDialogActive == 0);
}

TEST_CASE("the progress member runs one pass per call and needs a console")
{
    DialogFixture screen;
    REQUIRE(BuildProgressPage() == EFI_SUCCESS);
    uint8_t passByte = 0;
    screen.steps = {[&] { passByte = SinglePassModal; }};
    void* handle = nullptr;
    CHECK(ProgressBoxService(ProgressOpen, u"a", u"b", nullptr, 0, &handle) == EFI_SUCCESS);
    CHECK(passByte == 1);
    CHECK(SinglePassModal == 0);
}

TEST_CASE("the edit box hands over at most its length of characters, and Cancel nothing")
{
    DialogFixture screen;
    char16_t buffer[9] = u"old";
    screen.steps = {
        [] {
            CHECK(EditBoxPage != nullptr);
            PAGE_NODE* field = FindNodeByOwnId(EditBoxPage, EditBoxFieldId);
            char16_t typed[] = u"0123456789";
            field->item->Layout()->second(field->item, typed);
        },
        [] { Press(EditBoxPage, EditBoxCancelId); },
    };
    CHECK(ShowEditBox(nullptr, 0, 0, buffer, 8) == EFI_SUCCESS);
    CHECK(std::u16string_view{buffer} == u"01234567");
    CHECK(ModalDialogActive == 0);
    std::memcpy(buffer, u"old", sizeof(u"old"));
    CHECK(ShowEditBox(nullptr, 0, 0, buffer, 8) == EFI_SUCCESS);
    CHECK(std::u16string_view{buffer} == u"old");
    CHECK(EditBoxBuffer == nullptr);
}
