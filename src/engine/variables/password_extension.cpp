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
    // Only a value that was read is extended: a cache entry left empty by a failed read would come back as a
    // variable of zeros, and the passwords would be gone.
    const auto* current = VariableCache ? VariableCache->Entry(PasswordVariable) : nullptr;
    if (!EFI_ERROR(status) && current && current->IsLoaded() && current->Size() < PasswordVariableSize) {
        Bytes extended;
        if (!extended.Resize(PasswordVariableSize)) {
            status = EFI_OUT_OF_RESOURCES;
        } else {
            CopyBytes(extended, current->value);
            status = WriteVariableById(PasswordVariable, extended);
            WipeMemory(extended.data(), extended.size());
        }
        // Default tables that could not be built have no entry to reload.
        for (auto* table : {ManufacturingDefaults.get(), StandardDefaults.get()}) {
            if (!EFI_ERROR(status) && table && table->Entry(PasswordVariable))
                ReloadCacheEntry(*table->Entry(PasswordVariable), PasswordVariable);
        }
    }
    FreeOriginalVariables();
    return status;
}
