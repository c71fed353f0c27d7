// The favourites list over a small form set: the default favourites, the stored list, its growth and the tree map's
// walk over forms that lead to each other.
#include "common/variables.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "frontend/control_binding.h"
#include "frontend/favorites/favorite_list.h"
#include "frontend/favorites/favorites_layout.h"
#include "frontend/favorites/favorites_page.h"
#include "frontend/pages/advanced_frame.h"
#include "tests/firmware/nvram.h"
#include "tests/host/forms/forms_fixture.h"
#include "tests/host/support/test.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr EFI_GUID DeviceFormSet = "3F1C9A52-7D4E-4B8A-9E61-2C5D8F0A7B13"_guid;
// Forms that the board's own form set lacks: two that hold default favourites (prompt 195 on form 10037, prompts 36
// and 1805 on form 10089, the second listed first), and two that link to each other.
constexpr EFI_FORM_ID First = 10037, Second = 10089, Loop = 10120, LoopBack = 10121;
// The values are string ids, and Texts gives each id its own number as text, so ToLoopBack shows
// as "Text 41".
enum Prompt : EFI_STRING_ID {
    Title = 1,
    DefaultOnSecond = 36,
    Plain = 40,
    ToLoopBack = 41,
    BackToLoop = 42,
    DefaultOnFirst = 195,
    LaterDefaultOnSecond = 1805,
};

// String ids count from 1, so the text of id n stands at index n - 1. The list has to reach the
// highest prompt in use, 1805, with every id between filled, or the later prompts would have no
// text of their own.
std::vector<std::u16string> Texts()
{
    std::vector<std::u16string> texts;
    for (int id = 1; id <= LaterDefaultOnSecond; ++id) {
        std::u16string text = u"Text ";
        for (const char c : std::to_string(id))
            text += char16_t(c);
        texts.push_back(text);
    }
    return texts;
}

// Each numeric opens a scope that its own End closes; the other calls of End close the forms and,
// last, the form set. The four questions take bytes 0 to 3 of the store. The second form lists
// prompt 1805 before 36, so a list sorted by prompt could not pass for one in page order.
ifr::Builder Forms()
{
    ifr::Builder forms;
    forms.FormSet(DeviceFormSet, Title).VarStore(1, 16, "TestStore");
    forms.Form(10190, Title);
    forms.Ref({.prompt = Title, .id = 0x30}, Loop);
    forms.End();
    forms.Form(First, Title);
    forms.Numeric({.prompt = Plain, .id = 0x10, .varStore = 1, .offset = 0}, 0, 9, 1).End();
    forms.Numeric({.prompt = DefaultOnFirst, .id = 0x11, .varStore = 1, .offset = 1}, 0, 9, 1).End();
    forms.End();
    forms.Form(Second, Title);
    forms.Numeric({.prompt = LaterDefaultOnSecond, .id = 0x12, .varStore = 1, .offset = 2}, 0, 9, 1).End();
    forms.Numeric({.prompt = DefaultOnSecond, .id = 0x13, .varStore = 1, .offset = 3}, 0, 9, 1).End();
    forms.End();
    forms.Form(Loop, Title);
    forms.Ref({.prompt = ToLoopBack, .id = 0x20}, LoopBack);
    forms.End();
    forms.Form(LoopBack, Title);
    forms.Ref({.prompt = BackToLoop, .id = 0x21}, Loop);
    forms.End();
    forms.End();
    return forms;
}

// Brings up the driver, the language table and the setup model, which the favourites calls need to
// find their controls. A case therefore creates it first and keeps it to its end.
struct FavoriteForms {
    sim::FormDriver driver;

    FavoriteForms()
    {
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        InitLanguageTable();
        driver.buffer.assign(16, 0);
        // The packages have to be published before BuildSetupModel, which builds the model from
        // them.
        driver.Publish(ifr::PackageList(DeviceFormSet, {Forms().Package(), ifr::StringPackage("en-US", Texts())}));
        REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    }

    static const SETUP_CONTROL_RECORD* ControlOf(const FAVORITE_RECORD& record) { return FindFavoriteControl(record); }

    // Gives 0, which is no string's id, for a record whose control is not found.
    static EFI_STRING_ID PromptOf(const FAVORITE_RECORD& record)
    {
        const SETUP_CONTROL_RECORD* control = ControlOf(record);
        return control && control->questionOp ? GetPromptToken(control->questionOp) : 0;
    }
};

// The listed records of this form set's forms; the board's own forms add defaults of their own around them.
std::vector<FAVORITE_RECORD> OwnRecords()
{
    std::vector<FAVORITE_RECORD> records;
    for (const FAVORITE_RECORD& record : FavoriteRecords)
        if (record.formId == First || record.formId == Second)
            records.push_back(record);
    return records;
}

std::vector<EFI_STRING_ID> ListedPrompts()
{
    std::vector<EFI_STRING_ID> prompts;
    for (const FAVORITE_RECORD& record : OwnRecords())
        prompts.push_back(FavoriteForms::PromptOf(record));
    return prompts;
}

// Puts the bytes straight into the simulated NVRAM, so that even an empty variable can exist; a
// SetVariable call without data would delete it. It looks for no earlier copy, so a case seeds
// once.
void SeedStored(const std::vector<uint8_t>& bytes)
{
    sim::Variables().push_back(
        {std::u16string{FavoritesVariableName}, FavoritesVariableGuid, StoredRuntimeVariable, bytes});
}

} // namespace

TEST_CASE("without a stored list the defaults make the list once, in page order, recovering adds only what is gone")
{
    FavoriteForms forms;
    // The defaults are decided here, while no variable is stored; LoadStoredFavorites then leaves
    // them as they are.
    LoadFavoriteRecords();
    LoadStoredFavorites();
    REQUIRE(ListedPrompts() == std::vector<EFI_STRING_ID>{DefaultOnFirst, LaterDefaultOnSecond, DefaultOnSecond});
    CHECK(OwnRecords()[0].formId == First);
    CHECK(OwnRecords()[1].formId == Second);

    // A second entry into setup finds the defaults decided.
    REQUIRE(RemoveFavoriteRecord(OwnRecords()[0]));
    // The removed default stays away, although there is still no stored list: the decision made on
    // the first load holds.
    LoadFavoriteRecords();
    CHECK(ListedPrompts() == std::vector<EFI_STRING_ID>{LaterDefaultOnSecond, DefaultOnSecond});

    // Recovery appends what is missing at the end and does not restore the page order, so prompt
    // 195, once first, is now last. The flag is global and goes back to 0, or later loads would
    // recover as well.
    FavoriteRecoverMode = 1;
    LoadFavoriteRecords();
    FavoriteRecoverMode = 0;
    CHECK(ListedPrompts() == std::vector<EFI_STRING_ID>{LaterDefaultOnSecond, DefaultOnSecond, DefaultOnFirst});
}

TEST_CASE("a stored list keeps the defaults away, and one with a torn record keeps its whole records")
{
    FavoriteForms forms;
    // No question of these forms matches this key, so the record stands for a favourite whose
    // control has disappeared.
    const FAVORITE_RECORD gone{77, 77, First};
    std::vector<uint8_t> bytes(sizeof(gone));
    std::memcpy(bytes.data(), &gone, sizeof(gone));
    // Three bytes are less than a record. Loading drops them and keeps the whole record before
    // them, and saving then writes that one record only.
    bytes.insert(bytes.end(), {1, 2, 3});
    SeedStored(bytes);

    LoadFavoriteRecords();
    // With a stored list the state is 2 after loading, and no default joins the list.
    CHECK(FavoriteDefaultsState == 2);
    LoadStoredFavorites();
    REQUIRE(FavoriteRecords.size() == 1);
    CHECK(FavoriteRecords[0] == gone);
    // Its control is gone: it shows nothing and stays in the list.
    CHECK(FavoriteForms::ControlOf(gone) == nullptr);
    CHECK(SaveFavoriteRecords() == EFI_SUCCESS);
    CHECK(sim::FindVariable(FavoritesVariableName, FavoritesVariableGuid)->data.size() == sizeof(gone));
}

TEST_CASE("the list grows past its spare room, and an empty list is saved as no variable")
{
    FavoriteForms forms;
    // An empty stored list, and no call of LoadFavoriteRecords, keep the defaults out, so that the
    // counts below are exactly those of the loop.
    SeedStored({});
    LoadStoredFavorites();
    for (uint16_t i = 0; i < 250; ++i)
        REQUIRE(AppendFavoriteRecord({i, 1, First}));
    // The loop has already added this record as its fourth, so it is refused as a duplicate and
    // the count stays at 250.
    CHECK_FALSE(AppendFavoriteRecord({3, 1, First}));
    REQUIRE(FavoriteRecords.size() == 250);
    CHECK(FavoriteRecords[249] == FAVORITE_RECORD{249, 1, First});
    REQUIRE(SaveFavoriteRecords() == EFI_SUCCESS);
    const sim::Variable* stored = sim::FindVariable(FavoritesVariableName, FavoritesVariableGuid);
    REQUIRE(stored);
    CHECK(stored->data.size() == 250 * sizeof(FAVORITE_RECORD));
    CHECK(stored->attributes == StoredRuntimeVariable);

    // Takes the first record each time, so the rest has to close up behind it until nothing is
    // left; removing a record that is no longer there then reports false.
    while (!FavoriteRecords.empty())
        REQUIRE(RemoveFavoriteRecord(FavoriteRecords[0]));
    CHECK_FALSE(RemoveFavoriteRecord({3, 1, First}));
    // Saving an empty list deletes the variable and still counts as success.
    REQUIRE(SaveFavoriteRecords() == EFI_SUCCESS);
    CHECK(sim::FindVariable(FavoritesVariableName, FavoritesVariableGuid) == nullptr);
}

TEST_CASE("the tree map opens a sub-form under its link, and a link back to a form on the way stays a leaf")
{
    FavoriteForms forms;
    PAGE_NODE* row = NewNode(ItemOrigin::EngineControl, ItemClass::ItemList, nullptr);
    REQUIRE(row);
    // Loop is not in the engine's form set, so the lookup has to go on to the others. The walk
    // then opens LoopBack under link 41 and finds link 42, which leads to Loop again. As Loop is
    // already on the way, 42 becomes an entry without children; following it would never end.
    AddTreeCandidates(row, FindControlByKey(Loop));
    PAGE_NODE* link = FirstChild(row);
    REQUIRE(link);
    CHECK(link->lookupId == LookupTreeBranch);
    CHECK(std::u16string{link->item->text} == u"Text 41");
    PAGE_NODE* back = FirstChild(link);
    REQUIRE(back);
    CHECK(std::u16string{back->item->text} == u"Text 42");
    CHECK(back->lookupId == LookupTreeEntry);
    CHECK(FirstChild(back) == nullptr);
    CHECK(back->next == nullptr);
    CHECK(link->next == nullptr);
    // Frees the row with everything under it, so link and back are not valid after this.
    FreeItemTree(row);
}
