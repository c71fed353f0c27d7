/*
 * Publishes a test's questions as a form set from a simulated driver, builds the setup model over
 * it and opens text pages on its first form. Publish must keep that order, as TextPages here takes
 * over the finished model. The variable id is then read from the first control, so a form needs at
 * least one.
 */
#include "tests/host/textpages/synthetic_forms.h"

#include "engine/forms/form_set_parser.h"
#include "engine/forms/setup_model.h"
#include "engine/text/languages.h"
#include "engine/variables/variable_cache.h"
#include "tests/firmware/machine.h"

namespace textpages_test {

ifr::Builder OneForm(const ifr::Builder& questions)
{
    ifr::Builder forms;
    forms.FormSet(TestFormSet, 1).VarStore(1, StoreSize, "TestStore").Form(1, 2);
    forms.Append(questions).End().End();
    return forms;
}

SyntheticForms::SyntheticForms(const std::vector<std::u16string>& texts, const ifr::Builder& questions,
                               uint16_t columns, uint16_t rows)
{
    Publish(texts, OneForm(questions), columns, rows);
}

SyntheticForms::SyntheticForms(const std::vector<std::u16string>& texts, Whole whole)
{
    Publish(texts, whole.forms, 80, 24);
}

void SyntheticForms::Publish(const std::vector<std::u16string>& texts, const ifr::Builder& forms, uint16_t columns,
                             uint16_t rows)
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    InitLanguageTable();
    // The store starts as 64 zeros, which tests rely on.
    driver.buffer.assign(StoreSize, 0);
    driver.Publish(ifr::PackageList(TestFormSet, {forms.Package(), ifr::StringPackage("en-US", texts)}));
    REQUIRE(BuildSetupModel() == EFI_SUCCESS);
    size_t page = 0;
    // Going from the last page to the first leaves the lowest index with the driver's handle: of
    // pages 4 and 5 it keeps 4. Zero stands for none found.
    for (size_t i = SetupData.pages.size(); i-- > 0;) {
        if (SetupData.pages[i]->handle == driver.hii)
            page = i;
    }
    REQUIRE(page != 0);
    pages = std::make_unique<TextPages>(columns, rows, TextPages::OverModel{page});
    variable = Control(0).record.variableId;
}

CONTROL_OBJECT& SyntheticForms::Control(uint32_t index) const
{
    CONTROL_OBJECT* control = FrameControl(pages->Main(), index);
    REQUIRE(control);
    return *control;
}

uint8_t SyntheticForms::Byte(size_t offset) const
{
    const VARIABLE_CACHE_ENTRY* entry = VariableCache->Entry(variable);
    REQUIRE(entry);
    // An offset past the value's end reads as 0.
    return offset < entry->value.size() ? entry->value[offset] : 0;
}

} // namespace textpages_test
