// Before a boot that skipped the setup, an engine password variable of an earlier, shorter layout is given its
// quiet-boot byte.
#include "engine/forms/callbacks.h"
#include "engine/forms/form_set_parser.h"
#include "engine/variables/defaults.h"

namespace {

constexpr size_t PasswordVariableSize = 81;

} // namespace

EFI_STATUS ExtendPasswordVariable()
{
    BuildSetupModel();
    InvokeAllCallbacks(RequestFormOpen);
    LoadDefaultVariables();
    EFI_STATUS status = LoadVariableCache(StandardDefaults.get());
    InvokeAllCallbacks(RequestRetrieve);
    const Bytes current = CopyCachedVariable(PasswordVariable);
    if (!EFI_ERROR(status) && current.size() < PasswordVariableSize) {
        Bytes extended;
        if (!extended.Resize(PasswordVariableSize)) {
            status = EFI_OUT_OF_RESOURCES;
        } else {
            CopyBytes(extended, current);
            status = WriteVariableById(PasswordVariable, extended);
        }
        if (!EFI_ERROR(status)) {
            ReloadCacheEntry(ManufacturingDefaults->entries[PasswordVariable], PasswordVariable);
            ReloadCacheEntry(StandardDefaults->entries[PasswordVariable], PasswordVariable);
        }
    }
    FreeOriginalVariables();
    return status;
}
