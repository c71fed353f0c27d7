// Configuration strings come to the board from the HII routing, which takes them from any driver: any text must get
// an answer that points inside it, and a refused one must leave the variables as they were.
#include "board/drivers/setup_forms.h"
#include "common/services.h"
#include "common/text.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/fuzz/fuzz.h"

#include <cstring>
#include <string>

namespace {

void CheckProgress(const std::u16string& text, const char16_t* progress)
{
    if (progress < text.c_str() || progress > text.c_str() + ViewOf(text.c_str()).size())
        __builtin_trap();
}

} // namespace

void FuzzOneInput(ByteSpan input)
{
    sim::StartBoard();
    const auto* access = HandleProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(board::SetupFormsHandle());
    std::u16string text(input.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), input.data(), text.size() * sizeof(char16_t));

    const char16_t* progress = nullptr;
    char16_t* results = nullptr;
    const EFI_STATUS extracted = access->ExtractConfig(access, text.c_str(), &progress, &results);
    CheckProgress(text, progress);
    if (EFI_ERROR(extracted) == (results != nullptr))
        __builtin_trap();
    if (results)
        BootServices->FreePool(results);

    const auto before = sim::Variables();
    const EFI_STATUS routed = access->RouteConfig(access, text.c_str(), &progress);
    CheckProgress(text, progress);
    if (EFI_ERROR(routed) && sim::Variables() != before)
        __builtin_trap();
    for (const auto& variable : sim::Variables()) {
        if (variable.name == u"Setup" && variable.data.size() != 455)
            __builtin_trap();
    }
}
