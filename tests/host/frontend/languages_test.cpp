// The advanced frame in the language that "PlatformLang" names: the program's own texts and the board's forms both
// follow it, in the longest Latin texts, in Cyrillic and in Japanese.
#include "engine/post/post_state.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "tests/firmware/display.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/pictures.h"
#include "tests/host/support/setup_session.h"
#include "tests/host/support/test.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <string>
#include <string_view>

using namespace fixture;

namespace {

// Form ids of the board's tabs; the tests compare them with ShownFormId before they look at a text
// or a picture.
constexpr EFI_FORM_ID MainForm = 10004, TuningForm = 10009, ExitForm = 10018;

// Starts setup with the language already in the store, so the seed has to come before EnterSetup.
void EnterSetupIn(std::string_view language)
{
    std::vector<uint8_t> code(language.begin(), language.end());
    // PlatformLang is a null-terminated ASCII string, and the view's range leaves the terminator
    // out: "de-DE" becomes six bytes.
    code.push_back(0);
    SeedVariable(u"PlatformLang", EFI_GLOBAL_VARIABLE, code);
    EnterSetup();
    // The tests count their tab steps from the main page, so a start on another form stops them
    // here.
    REQUIRE(ShownFormId == MainForm);
}

} // namespace

TEST_CASE("in German the main page and the frame's own buttons are German, and fit their places")
{
    EnterSetupIn("de-DE");
    sim::RunFor(2'000);
    CHECK(MatchesReference("frontend/language_de-DE_main"));
}

TEST_CASE("in Russian the tuning page with its long prompts fits the frame")
{
    EnterSetupIn("ru-RU");
    Press(SCAN_RIGHT);
    REQUIRE(ShownFormId == TuningForm);
    // The help belongs to the focused row; only its beginning is compared, so the text may go on
    // after it.
    CHECK(FrameHelpText().starts_with(u"Энергосбережение и Производительность"));
    sim::RunFor(2'000);
    CHECK(MatchesReference("frontend/language_ru-RU_tuning"));
}

TEST_CASE("in Japanese the exit page and the frame are Japanese")
{
    EnterSetupIn("ja-JP");
    // Six steps lead from the main tab to the exit tab; a tab added between them changes this
    // count.
    for (int tab = 0; tab < 6; ++tab)
        Press(SCAN_RIGHT);
    REQUIRE(ShownFormId == ExitForm);
    CHECK(FrameHelpText() == u"変更を保存してシステムを再起動します。");
    sim::RunFor(2'000);
    CHECK(MatchesReference("frontend/language_ja-JP_exit"));
}
