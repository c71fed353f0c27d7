// The engine's passwords: how they are kept, and the prompts at POST and at setup entry.
#include "board/board.h"
#include "board/platform/key_code_input.h"
#include "common/services.h"
#include "engine/post/post_state.h"
#include "engine/security/password_prompt.h"
#include "engine/security/passwords.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/memory.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/firmware/text_console.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/passwords.h"
#include "tests/host/support/test.h"

#include <cstring>

namespace {

constexpr EFI_GUID EngineVariable = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
constexpr EFI_GUID SystemAccessVendor = "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid;

// The engine password variable with these passwords; an empty one is not set.
void SeedPasswords(std::u16string_view user, std::u16string_view administrator)
{
    std::vector<uint8_t> variable(81);
    if (!user.empty())
        std::ranges::copy(fixture::EncodedPassword(user), variable.begin());
    if (!administrator.empty())
        std::ranges::copy(fixture::EncodedPassword(administrator), variable.begin() + 40);
    sim::StartBoard();
    fixture::SeedVariable(u"TyvUxeSetup", EngineVariable, variable);
    fixture::SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
}

// The POST prompt runs in the notification of the consoles' arrival, which may come while the driver starts; so
// the driver starts on the processor too.
void PowerOn()
{
    sim::Start([] {
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        board::RunBootManager();
    });
}

bool Prompting()
{
    return sim::TextScreenContains(u"Enter Password");
}

void Enter(std::u16string_view text)
{
    sim::Type(text);
    sim::Tap(u'\r');
}

std::optional<uint8_t> SystemAccess()
{
    const auto* variable = sim::FindVariable(u"SystemAccess", SystemAccessVendor);
    if (!variable)
        return std::nullopt;
    REQUIRE(variable->data.size() == 1);
    return variable->data[0];
}

ByteSpan BytesOfText(std::u16string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size() * 2};
}

} // namespace

TEST_CASE("a password is kept as a keyed digest that ignores case and gives nothing away")
{
    const auto lower = fixture::EncodedPassword(u"abc");
    CHECK(lower == fixture::EncodedPassword(u"ABC"));
    CHECK(lower != fixture::EncodedPassword(u"abd"));
    CHECK((lower[0] != 0 || lower[1] != 0));
    // Nothing of the text, nor the zeros that padded it, shows through.
    const std::u16string upper = u"ABC";
    CHECK(std::search(lower.begin(), lower.end(), BytesOfText(upper).begin(), BytesOfText(upper).end()) == lower.end());
    CHECK(std::count(lower.begin() + 8, lower.end(), 0) < 8);

    std::vector<uint8_t> empty(40);
    EncodePasswordDefault(empty.data(), empty.size());
    CHECK(empty == std::vector<uint8_t>(40));
    char16_t none[1] = {};
    CHECK(EncodePasswordCopy(none, 2) == none);
}

TEST_CASE("the password state reads both fields, and a variable of another size has none")
{
    sim::StartBoard();
    std::vector<uint8_t> variable(81);
    variable[41] = 1;
    fixture::SeedVariable(u"TyvUxeSetup", EngineVariable, variable);
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    CHECK(GetPasswordState() == 2);
    // What setup has just changed counts at once.
    const uint8_t set = 1;
    REQUIRE(SetControlValue(PasswordVariable, 0, 1, &set) == EFI_SUCCESS);
    CHECK(GetPasswordState() == 3);
    REQUIRE(VariableCache->entries[PasswordVariable].value.Resize(80));
    fixture::SeedVariable(u"TyvUxeSetup", EngineVariable, std::vector<uint8_t>(80, 1));
    CHECK(GetPasswordState() == 0);
}

TEST_CASE("with both passwords POST asks in a centred box, the user's password gives the user level")
{
    SeedPasswords(u"user", u"admin");
    sim::SetTextModes({{100, 31}});
    PowerOn();
    REQUIRE(sim::RunUntil(Prompting));
    // The box of a 100 x 31 screen, and its field in blue on grey.
    CHECK(sim::TextCellAt(37, 13).character == u'\x250C');
    CHECK(sim::TextCellAt(60, 17).character == u'\x2518');
    CHECK(sim::TextCellAt(39, 13).character == u'E');
    CHECK(sim::TextCellAt(39, 15).attribute == 0x71);
    CHECK(sim::TextCellAt(58, 15).attribute == 0x71);
    sim::Type(u"Us");
    CHECK(sim::TextCellAt(40, 15).character == u'*');
    Enter(u"er");
    REQUIRE(sim::RunUntil([] { return SystemAccessLevel != AccessLevel::None; }));
    CHECK(SystemAccessLevel == AccessLevel::User);
    CHECK(SystemAccess() == 1);
}

TEST_CASE("Escape costs no try, three wrong entries, an empty one among them, lock the machine")
{
    SeedPasswords(u"user", u"admin");
    fixture::AddBootOption(1);
    fixture::SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0, 0});
    PowerOn();
    REQUIRE(sim::RunUntil(Prompting));
    for (int i = 0; i < 5; i++)
        sim::Tap(SCAN_ESC);
    Enter(u"wrong");
    CHECK(sim::TextScreenContains(u"Invalid Password"));
    sim::Tap(u'\r');
    Enter(u"");
    sim::Tap(u'\r');
    CHECK(!sim::LogContains("Error code 03051001"));
    Enter(u"userx");
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Error code 03051001"); }));
    sim::RunFor(2'000);
    CHECK(fixture::StartedOptions().empty());
    CHECK(SystemAccessLevel == AccessLevel::None);
    CHECK(sim::IsRunning());
}

TEST_CASE("the administrator's password gives full access at POST")
{
    SeedPasswords(u"user", u"admin");
    PowerOn();
    REQUIRE(sim::RunUntil(Prompting));
    Enter(u"admin");
    REQUIRE(sim::RunUntil([] { return SystemAccessLevel != AccessLevel::None; }));
    CHECK(SystemAccessLevel == AccessLevel::Administrator);
    CHECK(SystemAccess() == 0);
}

TEST_CASE("a user password stored as upper-case text matches, and setup entry then asks nothing more")
{
    sim::StartBoard();
    std::vector<uint8_t> variable(81);
    variable[0] = 'U'; // a user password stored as text
    std::ranges::copy(fixture::EncodedPassword(u"admin"), variable.begin() + 40);
    fixture::SeedVariable(u"TyvUxeSetup", EngineVariable, variable);
    // Only the driver starts, so that its life ends once the prompt is answered.
    sim::Start([] { REQUIRE(sim::StartDriver() == EFI_SUCCESS); });
    REQUIRE(sim::RunUntil(Prompting));
    Enter(u"u");
    REQUIRE(sim::RunToEnd());
    CHECK(SystemAccessLevel == AccessLevel::User);

    // At setup entry the user stays a user: no second prompt.
    sim::Start([] { PromptSetupPasswordAtEntry(); });
    REQUIRE(sim::RunToEnd());
    CHECK(!Prompting());
    CHECK(SystemAccessLevel == AccessLevel::User);
}

TEST_CASE("with only an administrator password POST asks nothing, and setup entry asks")
{
    SeedPasswords(u"", u"admin");
    sim::Start([] { REQUIRE(sim::StartDriver() == EFI_SUCCESS); });
    REQUIRE(sim::RunToEnd());
    CHECK(!Prompting());
    CHECK(SystemAccessLevel == AccessLevel::None);
    // In setup the keys come through the board's key-code input, and records that also tell of the exposed key
    // state are keys all the same.
    board::InstallKeyCodeInput();
    sim::ExposeKeyState(true);
    sim::Start([] { PromptSetupPasswordAtEntry(); });
    REQUIRE(sim::RunUntil(Prompting));
    Enter(u"ADMIN");
    REQUIRE(sim::RunToEnd());
    CHECK(SystemAccessLevel == AccessLevel::Administrator);
    CHECK(SystemAccess() == 0);
}

TEST_CASE("once a prompt has ended, the typed password is nowhere in pool, NVRAM or the log")
{
    SeedPasswords(u"", u"Sesame1");
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    sim::RememberFreedPool();
    sim::Start([] { PromptSetupPasswordAtEntry(); });
    REQUIRE(sim::RunUntil(Prompting));
    Enter(u"sesame2");
    sim::Tap(u'\r');
    Enter(u"sesame1");
    REQUIRE(sim::RunToEnd());
    CHECK(SystemAccessLevel == AccessLevel::Administrator);
    for (const std::u16string text : {u"sesame1", u"SESAME1", u"sesame2", u"SESAME2"}) {
        CAPTURE(ToUtf8(text));
        CHECK(!sim::PoolContains(BytesOfText(text)));
        for (const sim::Variable& variable : sim::Variables()) {
            const auto bytes = BytesOfText(text);
            CHECK(std::search(variable.data.begin(), variable.data.end(), bytes.begin(), bytes.end()) ==
                  variable.data.end());
        }
    }
    CHECK(!sim::LogContains("esame"));
    CHECK(!sim::LogContains("ESAME"));
}
