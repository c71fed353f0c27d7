// Forms packages as any driver may publish them, damaged in any way: the setup model is built from them, every
// condition and option list is evaluated, and the model is freed again.
#include "common/services.h"
#include "engine/forms/conditions.h"
#include "engine/forms/form_set_parser.h"
#include "engine/forms/option_list.h"
#include "engine/forms/question_values.h"
#include "tests/firmware/machine.h"
#include "tests/fuzz/fuzz.h"
#include "uefi/hii_database.h"

#include <cstring>
#include <vector>

namespace {

constexpr EFI_GUID ListGuid = "F1E2D3C4-B5A6-4978-8695-A4B3C2D1E0F9"_guid;

// Wraps the bytes as a list of one forms package and an end package. Ten bytes of ops give a
// package of 14 and a list of 20 + 14 + 4 = 38 bytes.
std::vector<uint8_t> PackageListOf(ByteSpan ops)
{
    // Only reserves room for the list header, which needs the total length and is written last.
    std::vector<uint8_t> list(sizeof(EFI_HII_PACKAGE_LIST_HEADER));
    const EFI_HII_PACKAGE_HEADER forms{static_cast<uint32_t>(sizeof(forms) + ops.size()), EFI_HII_PACKAGE_FORMS};
    const EFI_HII_PACKAGE_HEADER end{sizeof(end), EFI_HII_PACKAGE_END};
    list.insert(list.end(), reinterpret_cast<const uint8_t*>(&forms), reinterpret_cast<const uint8_t*>(&forms + 1));
    list.insert(list.end(), ops.begin(), ops.end());
    list.insert(list.end(), reinterpret_cast<const uint8_t*>(&end), reinterpret_cast<const uint8_t*>(&end + 1));
    const EFI_HII_PACKAGE_LIST_HEADER header{ListGuid, static_cast<uint32_t>(list.size())};
    std::memcpy(list.data(), &header, sizeof(header));
    return list;
}

} // namespace

// Registers the input, builds and walks the model, then undoes both, so that the list of one input
// is not left for the next.
void FuzzOneInput(ByteSpan input)
{
    // The forms package is at most 16 MB long.
    if (input.size() > 0xFFFF || EFI_ERROR(sim::StartDriver()))
        return;
    const auto* database = LocateProtocol<EFI_HII_DATABASE_PROTOCOL>();
    const std::vector<uint8_t> list = PackageListOf(input);
    EFI_HII_HANDLE handle = nullptr;
    if (EFI_ERROR(database->NewPackageList(database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER*>(list.data()),
                                           ImageHandle, &handle)))
        return;
    if (!EFI_ERROR(BuildSetupModel())) {
        for (size_t i = 0; i < SetupData.pages.size(); ++i) {
            const auto* page = SetupData.pages[i];
            // The model may hold pages of other form sets; the handle test in the loop condition
            // skips them.
            for (uint32_t c = 0; page->handle == handle && c < page->controlCount; ++c) {
                const auto& control = SetupData.ControlAt(page->controlOffsets[c]);
                EvaluateControlCondition(control);
                // A new list for each control, so no options carry over from the one before.
                OptionList options;
                GetOptionList(control, options);
                LoadControlValue(control);
            }
        }
        CheckNoSubmitIf();
    }
    // Runs after a failed build too, and before the package list that the model was built from is
    // removed.
    FreeSetupModel();
    database->RemovePackageList(database, handle);
}
