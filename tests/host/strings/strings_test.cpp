/*
 * Checks how the program picks a language, finds texts in it and adds texts of its own. Most cases
 * start the simulated driver, set the platform language variables directly in the simulated NVRAM
 * and then read texts back through the package list of the program. The current language is kept
 * in CurrentLanguageCode once it has been read, so the order of storing a variable and reading a
 * text matters. Matching language codes and stripping configuration values are tested on plain
 * strings, without a board.
 */
#include "common/variables.h"
#include "engine/startup.h"
#include "engine/text/languages.h"
#include "engine/text/strings.h"
#include "generated/string_ids.h"
#include "tests/firmware/hii_database.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/host/support/test.h"

#include <cstring>

namespace {

constexpr EFI_GUID Global = EFI_GLOBAL_VARIABLE;

void StoreText(std::u16string name, std::string_view text)
{
    // The variable holds 8-bit characters with a terminating zero, which the view does not bring
    // along. An existing variable keeps its attributes and gets only new data.
    std::vector<uint8_t> data(text.begin(), text.end());
    data.push_back(0);
    if (auto* variable = sim::FindVariable(name, Global))
        variable->data = data;
    else
        sim::Variables().push_back({std::move(name), Global, StoredRuntimeVariable, data});
}

void Forget(std::u16string_view name)
{
    std::erase_if(sim::Variables(), [&](const auto& each) { return each.name == name; });
}

void Start()
{
    sim::StartBoard();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
}

// A text that only the English package of the program holds.
EFI_STRING_ID AddEnglishOnly(std::u16string text)
{
    auto* list = sim::FindPackageList(ProgramHiiHandle);
    const auto english = std::ranges::find(list->strings, std::string{"en-US"}, &sim::StringPackage::language);
    // The id is taken by raising the last one of the list, so it is new to every package, and the
    // other languages have no text under it.
    english->texts[++list->lastStringId] = std::move(text);
    return list->lastStringId;
}

} // namespace

TEST_CASE("the language table follows the supported languages, else the platform language, else English")
{
    Start();
    const std::tuple<std::string_view, std::string_view, std::vector<std::u16string>> cases[] = {
        {"en-US;fr-FR", "fr-FR", {u"English", u"Français"}},
        {"", "de-DE", {u"Deutsch"}},
        {"", "", {u"English"}},
    };
    for (const auto& [codes, platform, names] : cases) {
        // Both variables go first, since an empty entry in a row means that the variable is absent
        // and a value from the row before would hide that.
        Forget(u"PlatformLangCodes");
        Forget(u"PlatformLang");
        if (!codes.empty())
            StoreText(u"PlatformLangCodes", codes);
        if (!platform.empty())
            StoreText(u"PlatformLang", platform);
        InitLanguageTable();
        REQUIRE(LanguageTable.size() == names.size());
        for (size_t row = 0; row < names.size(); ++row) {
            CHECK(LanguageTable[row].name == names[row]);
            CHECK(LanguageTable[row].wideCode == WidenString(LanguageTable[row].code).View());
        }
    }
    CHECK(LanguageTable[0].code == std::string_view{"en-US"});
}

TEST_CASE("texts come in the current language, which is read from NVRAM only the first time")
{
    Start();
    // The variable is stored after the driver has started and still takes effect, because the
    // first read of a text is what fetches it.
    StoreText(u"PlatformLang", "fr-FR");
    CHECK(GetHiiString(OwnPackageList(), Str::LanguageName) == std::u16string_view{u"Français"});
    CHECK(std::string_view{CurrentLanguageCode} == "fr-FR");

    StoreText(u"PlatformLang", "de-DE");
    CHECK(GetHiiString(OwnPackageList(), Str::LanguageName) == std::u16string_view{u"Français"});
    // Writing the kept code directly changes the language of the next text, although the variable
    // still says de-DE. A language passed as an argument goes before both.
    std::strcpy(CurrentLanguageCode, "ru-RU");
    CHECK(GetHiiString(OwnPackageList(), Str::LanguageName) == std::u16string_view{u"Русский"});
    CHECK(GetHiiString(OwnPackageList(), Str::LanguageName, u"ja-JP") == std::u16string_view{u"日本語"});
    // An id without a text gives null, not an empty string.
    CHECK(!GetHiiString(OwnPackageList(), 0x7FFF));
}

TEST_CASE("a text that only English has is found in another language")
{
    Start();
    const EFI_STRING_ID id = AddEnglishOnly(u"Only in English");
    std::strcpy(CurrentLanguageCode, "fr-FR");
    CHECK(GetHiiString(OwnPackageList(), id) == std::u16string_view{u"Only in English"});

    // The variable is set to French as well as the kept code, so the English text is reached by
    // fallback whichever of the two is asked.
    StoreText(u"PlatformLang", "fr-FR");
    size_t size = 0;
    // A size of 0 with no buffer asks how much room is needed. The answer is in bytes and includes
    // the terminator: (15 + 1) * 2 = 32.
    CHECK(GetStringCurrentLanguage(OwnPackageList(), id, &size, nullptr) == EFI_BUFFER_TOO_SMALL);
    CHECK(size == sizeof(u"Only in English"));
}

TEST_CASE("without a platform language the texts are English")
{
    Start();
    Forget(u"PlatformLang");
    CHECK(GetHiiString(OwnPackageList(), Str::LanguageName) == std::u16string_view{u"English"});
    CHECK(std::string_view{GetCurrentPlatformLang(true)} == "en-US");
    // Once the variable is there, the next read takes it.
    StoreText(u"PlatformLang", "zh-cht");
    // Passing false returns the code that is already held, here still en-US, and passing true
    // reads the variable again. The text below then follows the newly read code.
    CHECK(std::string_view{GetCurrentPlatformLang(false)} == "en-US");
    CHECK(std::string_view{GetCurrentPlatformLang(true)} == "zh-cht");
    CHECK(GetHiiString(OwnPackageList(), Str::LanguageName) == std::u16string_view{u"繁體中文"});
}

TEST_CASE("a current language of 40 characters or more keeps 39")
{
    Start();
    const std::string code(45, 'x');
    StoreText(u"PlatformLang", code);
    // Called only to make the language be read; the text itself does not matter. Of the 45
    // characters 39 stay, which with the terminator make 40.
    GetHiiString(OwnPackageList(), Str::LanguageName);
    CHECK(std::string_view{CurrentLanguageCode} == code.substr(0, 39));
}

TEST_CASE("the best language is the first candidate's match, a later partial match replacing an earlier one")
{
    // For en-US, the list en-GB;en-AU has only partial matches and the later one wins. In
    // en-US;en-GB the exact match stays, although a partial one follows. The single letter e finds
    // en-US but not de-DE, so a partial match has to begin at the front of the code. A later
    // candidate counts only when the earlier ones match nothing.
    const std::tuple<std::string_view, std::vector<std::string_view>, std::string_view> cases[] = {
        {"en-US;fr-FR", {"fr"}, "fr-FR"},
        {"en-US", {"de-DE"}, ""},
        {"en-US", {"de-DE", "en"}, "en-US"},
        {"en-GB;en-US", {"en-US"}, "en-US"},
        {"en-GB;en-AU", {"en-US"}, "en-AU"},
        {"en-US;en-GB", {"en-US"}, "en-US"},
        {"fr-FR;en-US;de-DE", {"e"}, "en-US"},
        {"fr-FR;en-US", {"", "fr-FR;en-US"}, "fr-FR"},
        {"", {"en-US"}, ""},
    };
    for (const auto& [supported, candidates, best] : cases) {
        const std::string list{supported};
        CAPTURE(list);
        AsciiString found;
        // The candidates are passed as a braced list, whose length is fixed in the source, so each
        // length needs a call of its own. Rows may hold one or two candidates; a third would be
        // ignored.
        switch (candidates.size()) {
        case 1:
            found = FindBestLanguage(supported, {candidates[0]});
            break;
        default:
            found = FindBestLanguage(supported, {candidates[0], candidates[1]});
        }
        CHECK(found.View() == best);
        CHECK(bool(found) == !best.empty());
    }
}

TEST_CASE("stripping the values of a configuration leaves a request for the same fields")
{
    std::u16string config = u"GUID=00&NAME=0000&PATH=00&OFFSET=0&WIDTH=2&VALUE=1234&OFFSET=2&WIDTH=1&VALUE=ff";
    // The terminator becomes part of the string because the text is shortened in place. The result
    // is read through c_str and so ends at the first zero, whatever the size of the string still
    // is.
    config.push_back(0);
    StripConfigValues(config);
    CHECK(std::u16string_view{config.c_str()} == u"GUID=00&NAME=0000&PATH=00&OFFSET=0&WIDTH=2&OFFSET=2&WIDTH=1");
}

TEST_CASE("no text is added while there is no language table")
{
    Start();
    // The table gives the languages to add a text in, so without it there is no id to hand out.
    LanguageTable.Reset();
    CHECK(AddStringInAllLanguages(OwnPackageList(), u"Text") == NoString);
}

TEST_CASE("a text added in all languages reads the same in each of them under one id")
{
    Start();
    StoreText(u"PlatformLangCodes", "en-US;fr-FR;de-DE");
    InitLanguageTable();
    REQUIRE(LanguageTable.size() == 3);
    for (const auto& row : LanguageTable)
        CHECK(GetHiiString(OwnPackageList(), row.nameId, u"de-DE") == row.name.View());

    const EFI_STRING_ID id = AddStringInAllLanguages(OwnPackageList(), u"Boot Option 1");
    REQUIRE(id != NoString);
    for (const char16_t* language : {u"en-US", u"fr-FR", u"de-DE"})
        CHECK(GetHiiString(OwnPackageList(), id, language) == std::u16string_view{u"Boot Option 1"});
}
