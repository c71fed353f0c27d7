// A variable that an operating system can write, left malformed: empty, one byte, one byte short, too long, random
// bytes or all 0xFF. Delete still enters setup, and leaving it without saving still starts a boot option. One case
// of the table is one life of the machine.
#include "engine/post/post_state.h"
#include "engine/text/languages.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <random>
#include <string>
#include <vector>

namespace {

constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
constexpr EFI_GUID EngineGuid = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
constexpr EFI_GUID BoardItemsGuid = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr uint32_t Attributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

enum class Form { Empty, OneByte, ShortByOne, TooLong, Random, AllFF };

// A well-formed value for a variable that the machine does not make itself.
std::vector<uint8_t> WellFormed(std::u16string_view name)
{
    if (name == u"BootNext" || name == u"BootOrder")
        return {1, 0};
    if (name == u"Timeout")
        return {2, 0};
    if (name == u"PlatformLang")
        return {'e', 'n', '-', 'U', 'S', 0};
    if (name == u"Lang")
        return {'e', 'n', 'g'};
    if (name == u"OsIndications")
        return {1, 0, 0, 0, 0, 0, 0, 0};
    if (name == u"Key0000") // options, the CRC of Boot0001, Boot0001, and one key
        return {0x00, 0x00, 0x00, 0x40, 0, 0, 0, 0, 1, 0, 0, 0, 0x0D, 0};
    // A device path that ends at once.
    return {0x7F, 0xFF, 0x04, 0x00};
}

std::vector<uint8_t> Malformed(std::vector<uint8_t> good, Form form)
{
    std::mt19937 random{static_cast<uint32_t>(good.size()) * 7919u + static_cast<uint32_t>(form)};
    switch (form) {
    case Form::Empty:
        return {};
    case Form::OneByte:
        return {0x01};
    case Form::ShortByOne:
        good.pop_back();
        return good;
    case Form::TooLong:
        good.resize(good.size() + 4'099, 0x5A);
        return good;
    case Form::Random:
        for (uint8_t& byte : good)
            byte = static_cast<uint8_t>(random());
        return good;
    case Form::AllFF:
        return std::vector<uint8_t>(good.size(), 0xFF);
    }
    return good;
}

bool InAdvancedMode()
{
    return sim::IsRunning() && SetupRunning && sim::LogContains("Setup: advanced mode shown");
}

bool Booted()
{
    return !fixture::StartedOptions().empty();
}

template <typename Key, typename Done>
bool Press(Key key, Done done, int times = 8)
{
    for (int i = 0; i < times && sim::IsRunning(); ++i) {
        sim::Tap(key);
        if (sim::RunUntil(done, 1'000))
            return true;
    }
    return false;
}

// The variable as the machine left it, or a well-formed one, made malformed in the store as a system could leave it.
void Spoil(std::u16string_view name, const EFI_GUID& vendor, Form form)
{
    sim::Variable* variable = sim::FindVariable(name, vendor);
    std::vector<uint8_t> good = variable && variable->data.size() > 1 ? variable->data : WellFormed(name);
    if (!variable)
        variable = &sim::Variables().emplace_back(sim::Variable{std::u16string(name), vendor, Attributes, {}});
    variable->data = Malformed(std::move(good), form);
}

void CheckMalformed(std::u16string_view name, const EFI_GUID& vendor, Form form)
{
    fixture::SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {2, 0});
    // Two options, so that one left malformed leaves another to boot.
    fixture::SeedOrder(u"BootOrder", {1, 2});
    fixture::AddBootOption(1, EFI_SUCCESS);
    fixture::AddBootOption(2, EFI_SUCCESS);
    sim::StartBoard();
    Spoil(name, vendor, form);
    sim::PowerOn();
    sim::RunFor(100);
    REQUIRE(Press(SCAN_DELETE, InAdvancedMode));
    sim::RunFor(300);
    // Esc asks whether to leave without saving; Enter says yes, and the boot goes on.
    REQUIRE(Press(SCAN_ESC, [] { return ShownPage == MessageBoxPage; }));
    sim::RunFor(200);
    const bool booted = Press(u'\r', Booted, 4) || sim::RunUntil(Booted, 30'000);
    CHECK(booted);
}

} // namespace

#define MALFORMED_CASE(NAME, VENDOR, FORM)                                                                             \
    TEST_CASE("a malformed " NAME " variable (" #FORM ") keeps neither setup nor a boot away")                         \
    {                                                                                                                  \
        CheckMalformed(u"" NAME, VENDOR, Form::FORM);                                                                  \
    }

// Of the wrong size: the content is what the machine made.
#define MALFORMED_SHAPE(NAME, VENDOR)                                                                                  \
    MALFORMED_CASE(NAME, VENDOR, Empty)                                                                                \
    MALFORMED_CASE(NAME, VENDOR, OneByte)                                                                              \
    MALFORMED_CASE(NAME, VENDOR, ShortByOne)                                                                           \
    MALFORMED_CASE(NAME, VENDOR, TooLong)

#define MALFORMED(NAME, VENDOR)                                                                                        \
    MALFORMED_SHAPE(NAME, VENDOR)                                                                                      \
    MALFORMED_CASE(NAME, VENDOR, Random)                                                                               \
    MALFORMED_CASE(NAME, VENDOR, AllFF)

MALFORMED("BootOrder", EFI_GLOBAL_VARIABLE)
MALFORMED("BootNext", EFI_GLOBAL_VARIABLE)
MALFORMED("Boot0001", EFI_GLOBAL_VARIABLE)
MALFORMED("Key0000", EFI_GLOBAL_VARIABLE)
MALFORMED("Timeout", EFI_GLOBAL_VARIABLE)
MALFORMED("PlatformLang", EFI_GLOBAL_VARIABLE)
MALFORMED("Lang", EFI_GLOBAL_VARIABLE)
MALFORMED("OsIndications", EFI_GLOBAL_VARIABLE)
MALFORMED("ConIn", EFI_GLOBAL_VARIABLE)
MALFORMED("ConOut", EFI_GLOBAL_VARIABLE)
MALFORMED("ErrOut", EFI_GLOBAL_VARIABLE)
MALFORMED("Setup", SetupGuid)
// The engine's variable holds the passwords: any other content of the right size may be one, which POST then asks
// for before it goes on.
MALFORMED_SHAPE("TyvUxeSetup", EngineGuid)
MALFORMED("SIBoardItemControl", BoardItemsGuid)

namespace {

void StoreText(std::u16string name, std::string_view text)
{
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    if (sim::Variable* variable = sim::FindVariable(name, EFI_GLOBAL_VARIABLE))
        variable->data = data;
    else
        sim::Variables().push_back({std::move(name), EFI_GLOBAL_VARIABLE, Attributes, data});
}

} // namespace

TEST_CASE("a platform language missing from the codes still gives the texts made at run time")
{
    sim::StartBoard();
    StoreText(u"PlatformLangCodes", "en-US;fr-FR");
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    InitLanguageTable();
    const EFI_STRING_ID id = AddStringInAllLanguages(OwnPackageList(), u"Boot Option 1");
    REQUIRE(id != NoString);
    // German the program's own texts have, but the codes leave out; the other no text has.
    for (const char* language : {"de-DE", "xx-YY"}) {
        INFO("platform language " << language);
        StoreText(u"PlatformLang", language);
        GetCurrentPlatformLang(true);
        std::fill(std::begin(CurrentLanguageCode), std::end(CurrentLanguageCode), '\0');
        CHECK(GetHiiString(OwnPackageList(), id) == std::u16string_view{u"Boot Option 1"});
        size_t size = 0;
        CHECK(GetStringCurrentLanguage(OwnPackageList(), id, &size, nullptr) == EFI_BUFFER_TOO_SMALL);
        CHECK(size == sizeof(u"Boot Option 1"));
    }
}
