/*
 * Tests the language popup with a given set of firmware languages. The fixture writes
 * PlatformLangCodes and PlatformLang into the simulated variables and then makes the language
 * table and the variable cache again, so that both match them. Open shows the popup and fills its
 * list, and Choose sends a row to the same callback. The cases compare the selected row with what
 * ends up in PlatformLang.
 */
#include "common/variables.h"
#include "engine/text/languages.h"
#include "engine/variables/variable_cache.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/language_popup.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/host/dialogs/dialog_fixture.h"
#include "tests/host/support/test.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr EFI_GUID Global = EFI_GLOBAL_VARIABLE;

void Store(std::u16string name, std::string_view text)
{
    std::vector<uint8_t> data(text.begin(), text.end());
    // The stored text ends with a NUL, which Stored relies on when it reads the data as a C
    // string.
    data.push_back(0);
    // An older entry of that name goes first, so a lookup finds a single one.
    std::erase_if(sim::Variables(), [&](const auto& each) { return each.name == name; });
    sim::Variables().push_back({std::move(name), Global, StoredRuntimeVariable, data});
}

std::string Stored(std::u16string_view name)
{
    const auto* variable = sim::FindVariable(name, Global);
    return variable ? std::string(reinterpret_cast<const char*>(variable->data.data())) : std::string{};
}

struct Languages : DialogFixture {
    explicit Languages(std::string_view codes, std::string_view current)
    {
        Store(u"PlatformLangCodes", codes);
        Store(u"PlatformLang", current);
        // The base fixture has already made a table from the board's own languages, so it is made
        // again once the two variables are replaced.
        InitLanguageTable();
        REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    }
};

// Opens the popup and lets its list ask for the entries.
LIST_ITEM_PAYLOAD& Open()
{
    ShowLanguagePopup();
    REQUIRE(LanguagePopupRoot);
    PAGE_NODE* list = FindNodeByOwnId(LanguagePopupRoot, 1);
    REQUIRE(list);
    // The value -1 asks for the entries; a number from 0 up, as in Choose, picks that row and
    // writes its language.
    int32_t request = -1;
    OnLanguageChosen(list->item, &request);
    return *static_cast<LIST_ITEM_PAYLOAD*>(list->item->payload);
}

// The entry the list widget is given to open on, as its value.
uint16_t ShownSelection()
{
    PAGE_NODE* list = FindNodeByOwnId(LanguagePopupRoot, 1);
    uint32_t length = 0;
    char16_t* value = GetNodeTexts(list->item, &length);
    REQUIRE(value);
    // The value is a two-byte row number in a pool buffer, not a string, and the buffer is freed
    // after the copy.
    REQUIRE(length == sizeof(uint16_t));
    uint16_t selected = 0;
    std::memcpy(&selected, value, sizeof(selected));
    FreePoolBuffer(value);
    return selected;
}

void Choose(int32_t index)
{
    PAGE_NODE* list = FindNodeByOwnId(LanguagePopupRoot, 1);
    OnLanguageChosen(list->item, &index);
}

} // namespace

TEST_CASE("choosing a language writes it at once and the popup opens on it again")
{
    Languages screen{"en-US;fr-FR;de-DE", "en-US"};
    LIST_ITEM_PAYLOAD& list = Open();
    REQUIRE(list.count == 3);
    CHECK(list.selected == 0);
    CHECK(std::u16string_view{list.texts[0]} == u"English");
    Choose(1);
    CHECK(Stored(u"PlatformLang") == "fr-FR");
    // The stored variable, the current code and the current value must agree after a choice.
    CHECK(std::string_view{CurrentLanguageCode} == "fr-FR");
    CHECK(std::string_view{reinterpret_cast<const char*>(CurrentLanguageValue)} == "fr-FR");
    CHECK(screen.returns == 1);
    CHECK(Open().selected == 1);
}

TEST_CASE("one language gives one selected entry, and an unknown current one selects the first")
{
    {
        Languages screen{"en-US", "en-US"};
        LIST_ITEM_PAYLOAD& list = Open();
        CHECK(list.count == 1);
        CHECK(list.selected == 0);
    }
    // The simulated variables outlive the fixture above, so the list is still en-US alone and just
    // the current language is replaced.
    Store(u"PlatformLang", "xx-XX");
    REQUIRE(LoadVariableCache() == EFI_SUCCESS);
    InitLanguageTable();
    CHECK(Open().selected == 0);
}

TEST_CASE("a language the firmware names by two codes is listed once, and a choice writes the code of its row")
{
    // A row stands for both codes of its language and writes the one with the region: from en, row
    // 1 writes fr-FR. A short code that is current is kept by its row, so from fr, row 1 writes
    // fr. The code de is not in the list and selects row 0.
    struct Case {
        std::string_view current;
        uint16_t selected;
        int32_t chosen;
        std::string_view written;
    };
    // The stock firmware's own list: the short codes first, then those with a region.
    for (const Case& each :
         {Case{"en", 0, 1, "fr-FR"}, Case{"fr", 1, 1, "fr"}, Case{"fr-FR", 1, 0, "en-US"}, Case{"de", 0, 0, "en-US"}}) {
        CAPTURE(each.current);
        Languages screen{"en;fr;en-US;fr-FR", each.current};
        LIST_ITEM_PAYLOAD& list = Open();
        REQUIRE(list.count == 2);
        CHECK(std::u16string_view{list.texts[0]} == u"English");
        CHECK(std::u16string_view{list.texts[1]} == u"Fran\u00e7ais");
        CHECK(list.selected == each.selected);
        CHECK(ShownSelection() == each.selected);
        Choose(each.chosen);
        CHECK(Stored(u"PlatformLang") == each.written);
        CHECK(Open().selected == each.chosen);
    }
}
