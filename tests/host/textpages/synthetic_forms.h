// A form set of the test's own, published by a driver of the simulated firmware and taken into the setup model,
// then shown as text pages.
#pragma once

#include "tests/host/support/form_driver.h"
#include "tests/host/support/ifr_builder.h"
#include "tests/host/textpages/text_pages_fixture.h"

#include <memory>

namespace textpages_test {

constexpr EFI_GUID TestFormSet = "5E1D0C2B-3A49-4F58-9E6D-7C8B9A0F1E2D"_guid;
constexpr uint16_t StoreSize = 64;

// Texts from id 1 on; a form set's own, besides "Form Set" and "Form".
struct SyntheticForms {
    sim::FormDriver driver;
    std::unique_ptr<TextPages> pages;
    uint32_t variable = 0; // the store's variable id

    SyntheticForms(const std::vector<std::u16string>& texts, const ifr::Builder& questions, uint16_t columns = 80,
                   uint16_t rows = 24);
    // A whole form set of the test's, shown from its first form.
    struct Whole {
        const ifr::Builder& forms;
    };
    SyntheticForms(const std::vector<std::u16string>& texts, Whole whole);

    CONTROL_OBJECT& Control(uint32_t index) const;
    uint8_t Byte(size_t offset) const;

private:
    void Publish(const std::vector<std::u16string>& texts, const ifr::Builder& forms, uint16_t columns, uint16_t rows);
};

// One form of the questions, over one buffer store of StoreSize bytes with id 1.
ifr::Builder OneForm(const ifr::Builder& questions);

} // namespace textpages_test
