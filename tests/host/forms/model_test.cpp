/*
 * Prints the setup model for a person to read; the only thing required is that the driver starts.
 * The first test builds the model and lists its pages with their controls, and the second lists
 * the form set records before the build and the model's entries after it.
 */
#include "common/format.h"
#include "engine/forms/conditions.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/setup_model.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"

#include <cstdio>

TEST_CASE("debug start")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    const EFI_STATUS status = BuildSetupModel();
    // The status is printed and not required, so the firmware log can still be read when the build
    // fails.
    std::printf("%s\nstatus %lx\n", sim::TheHardware().log.c_str(), status);
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        const auto* page = SetupData.pages[i];
        std::printf("page %zu handle %p form %x parent %d flags %x controls %u\n", i, page->handle, page->formId,
                    page->parentPageId, page->flags, page->controlCount);
        for (uint32_t c = 0; c < page->controlCount; ++c) {
            // A page holds only offsets; the records themselves lie in a control table shared by
            // the pages.
            const auto& control = SetupData.ControlAt(page->controlOffsets[c]);
            std::printf("   type %d q %d var %u dest %d cond %d flags %x d %d\n", int(control.type), control.questionId,
                        control.variableId, control.destinationPageId, EvaluateControlCondition(control), control.flags,
                        control.defaultSize);
        }
    }
    FreeSetupModel();
}

TEST_CASE("debug static")
{
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    // Read before BuildSetupModel, so this shows the records as they are once the driver has
    // started.
    for (const auto* record : SetupData.formSets)
        std::printf("record %s class %d sub %d\n", ToUtf8(FormatText(u"%g", record->guid)).c_str(),
                    record->formSetClass, record->subclass);
    for (const auto& length : SetupData.packageLengths)
        std::printf("length %u\n", length.length);
    BuildSetupModel();
    for (const auto& entry : Model.formSets)
        std::printf("entry %s class %d sub %d len %zu\n", ToUtf8(FormatText(u"%g", entry.FormSetGuid())).c_str(),
                    entry.formSetClass, entry.subclass, entry.PackageLength());
}
