// The default tables beside the working values, and the user defaults.
//
// Both tables start from the values stored now, take the default values that the setup data keeps behind each
// control, and then those of the platform's two defaults images ("StdDefaults", "MfgDefaults"). The boot, driver and
// legacy orders have defaults of their own, in the standard table only.
#pragma once

#include "engine/variables/variable_cache.h"

struct EXIT_CONFIRM_MESSAGE;
struct NVAR_STORE;

// One record of variable 3, followed by its data. A stored format: the header stays 102 bytes.
struct [[gnu::packed]] USER_DEFAULT_RECORD {
    uint32_t variableId;
    uint16_t size;
    EFI_GUID vendor;
    char16_t name[40]; // zero-terminated and zero-filled
};
static_assert(sizeof(USER_DEFAULT_RECORD) == 102);

// Variable 3: a 32-bit record count, then the records back to back.
struct [[gnu::packed]] USER_DEFAULTS_BLOB {
    uint32_t count;
};

constexpr EFI_GUID DefaultsImageGuid = "4599D26F-1A11-49B8-B91F-858745CFF824"_guid;
constexpr EFI_GUID DefaultBootOrderGuid = "45CF35F6-0D6E-4D04-856A-0370A5B16F53"_guid;
constexpr EFI_GUID DefaultDriverOrderGuid = "DE788BED-B6E2-4290-BDC8-2ABB65D62178"_guid;
constexpr EFI_GUID DefaultLegacyDevOrderGuid = "3C4EAD08-45AE-4315-8D15-A60EAA8CAF69"_guid;
constexpr EFI_GUID SIGNAL_AFTER_DEFAULTS = "855FBEB3-0535-4A69-9B6C-2A90E5739707"_guid;
constexpr EFI_GUID SIGNAL_BOOT_ORDER_CHANGED = "1B6BC809-C986-4937-934F-1EA58622FE50"_guid;

// The language as it was when the default tables were built; discarding writes it back.
extern Bytes LanguageAtDefaults;

// (Re)builds both default tables and the order defaults, then runs HOOK_DEFAULTS_LOADED.
EFI_STATUS LoadDefaultVariables();
EFI_STATUS LoadDefaultsFromImages();
// Lays the image's value of the variable over the table entry.
void ReadImageDefault(uint32_t id, const NVAR_STORE& image, VARIABLE_CACHE_ENTRY& entry);
// Lays the defaults image that the variable of this name holds over every entry of the table.
void ReadDefaultsImage(const char16_t* name, VARIABLE_CACHE& table);
// The default "LegacyDevOrder" with its groups in the order of the stored one; empty when they cannot be paired.
Bytes OrderDefaultLegacyGroups(ByteSpan defaultOrder);
// The defaults of a page added to the model later; variables above `idLimit` take them as working values too.
EFI_STATUS CopyPageDefaults(const SETUP_PAGE_RECORD& page, uint32_t idLimit);

// Copies a default table into the working values, question by question; with a confirmation row, only when the
// user agrees. The default of HOOK_LOAD_DEFAULTS.
void LoadDefaults(VARIABLE_CACHE* table, const EXIT_CONFIRM_MESSAGE* confirmation);
EFI_STATUS MergeDefaultLegacyDevOrder(VARIABLE_CACHE_ENTRY& working, const VARIABLE_CACHE_ENTRY& defaults);

// Writes the working values as variable 3.
EFI_STATUS SaveUserDefaults();
// Applies variable 3 to the working values.
void RestoreUserDefaults();
