/*
 * Checks the helpers that read HII data for display: the options of a question, the fields of
 * single ops and the width of text. The option test works on controls of a built model and changes
 * ChoiceA between two readings, so that a condition hides or shows options. The field test needs
 * no model, only registered op bytes, and the width test needs only the started driver.
 */
#include "tests/host/forms/forms_fixture.h"

#include "engine/forms/hii_access.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"

using namespace forms_test;
using ifr::Builder;

TEST_CASE("option lists skip what a suppress-if hides, grow past ten, and a check box has the engine's two")
{
    Builder forms;
    forms.OneOf({.prompt = 3, .id = 0xC0, .varStore = 1, .offset = 6}, 1);
    // Eleven options, 100 to 110, so the list is past ten before the conditional ones come.
    for (uint16_t i = 0; i < 11; ++i)
        forms.Option(14, 0, EFI_IFR_TYPE_NUM_SIZE_16, 100 + i);
    // The first suppress-if is still open when the second starts, so 201 sits in both: its own
    // condition is false, but it vanishes with 200 when ChoiceA is 1. The End that opens the next
    // statement closes the outer scope, which leaves 202 unconditional.
    forms.SuppressIf().EqIdVal(ChoiceA, 1).Option(15, 0, EFI_IFR_TYPE_NUM_SIZE_16, 200);
    forms.SuppressIf().Op(EFI_IFR_FALSE_OP).Option(15, 0, EFI_IFR_TYPE_NUM_SIZE_16, 201).End();
    forms.End().Option(15, 0, EFI_IFR_TYPE_NUM_SIZE_16, 202).End();
    forms.CheckBox({.prompt = 3, .id = 0xC1, .varStore = 1, .offset = 8}).End();
    Fixture fixture{StandardForms(forms)};
    // Builds the list afresh on each call, so the conditions are evaluated with the current value
    // of ChoiceA.
    const auto values = [&] {
        OptionList list;
        REQUIRE(GetOptionList(*fixture.Control(0xC0), list) == EFI_SUCCESS);
        return std::vector<uint64_t>(list.values.begin(), list.values.end());
    };
    const uint8_t one = 1;
    SetControlValue(fixture.Control(ChoiceA)->variableId, 0, 1, &one);
    std::vector<uint64_t> shown = values();
    // 11 plain options and 202. With ChoiceA at 0 the two conditional ones join them, which makes
    // 14.
    REQUIRE(shown.size() == 12);
    CHECK(shown[10] == 110);
    CHECK(shown[11] == 202);
    const uint8_t zero = 0;
    SetControlValue(fixture.Control(ChoiceA)->variableId, 0, 1, &zero);
    shown = values();
    REQUIRE(shown.size() == 14);
    CHECK(shown[11] == 200);
    CHECK(shown[12] == 201);
    const auto type = GetOptionValueType(*fixture.Control(0xC0));
    REQUIRE(type);
    CHECK(type->size == 2);

    OptionList box;
    REQUIRE(GetOptionList(*fixture.Control(0xC1), box) == EFI_SUCCESS);
    REQUIRE(box.Count() == 2);
    // A check box has no option ops; its two texts come from the engine's own package list, so the
    // ids must be looked up there and not in the driver's list.
    CHECK(box.strings == OwnPackageList());
    CHECK(box.ids[0] == CheckBoxDisabledString);
    CHECK(box.values[1] == 1);
    CHECK(GetHiiString(OwnPackageList(), box.ids[1]) == u"Enabled");
}

TEST_CASE("fields read 0 where an op is too short to carry them")
{
    Builder ops;
    // The REF carries one 16-bit field behind its header, the prompt. Its help and question id
    // would lie beyond the end of the op, so they must read 0 and not bytes from outside it.
    ops.Text(3, 4).Numeric({.prompt = 5, .help = 6, .id = 7}, 1, 2, 3, 3).Op(EFI_IFR_REF_OP, ifr::Body{}.U16(8));
    std::vector<uint8_t> bytes = ops.Ops();
    RegisterIfrRegion(bytes);
    IfrCursor cursor{ByteSpan{bytes}};
    const IfrOp* text = cursor.Op();
    cursor.Next();
    const IfrOp* numeric = cursor.Op();
    cursor.Next();
    const IfrOp* shortRef = cursor.Op();
    CHECK(GetPromptToken(text) == 0);
    CHECK(GetHelpToken(text) == 4);
    CHECK(GetQuestionMinimum(numeric) == 1);
    CHECK(GetQuestionMaximum(numeric) == 2);
    CHECK(GetQuestionStep(numeric) == 3);
    CHECK(GetQuestionStorageWidth(numeric) == 8);
    CHECK(GetPromptToken(shortRef) == 8);
    CHECK(GetHelpToken(shortRef) == 0);
    CHECK(QuestionIdOf(shortRef) == 0);
    CHECK(GetHelpToken(nullptr) == 0);
    // The bytes are local to this test, so their region must be withdrawn before they are
    // destroyed.
    UnregisterIfrRegion(bytes.data());
}

TEST_CASE("display widths come from the font's glyphs, a missing one counted as a space")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    CHECK(GetStringDisplayWidth(u"ab") == 2 * DisplayUnitsPerCell);
    // A wide character takes two cells, as much as "ab" does.
    CHECK(GetStringDisplayWidth(u"\u4E2D") == 2 * DisplayUnitsPerCell);
    CHECK(GetStringDisplayWidth(u"\u0001") == DisplayUnitsPerCell);
    CHECK(GetStringDisplayWidth(nullptr) == 0);
    // With the cached widths gone, the next call must still arrive at one cell for each letter.
    FreeGlyphWidthCache();
    CHECK(GetStringDisplayWidth(u"abc") == 3 * DisplayUnitsPerCell);
}
