// The variable cache: one buffer for each setup variable, by variable id, through which every question reads and
// writes its value. Beside the working values live the two default tables and the values last read from storage.
//
// A variable id is the variable's index in the setup data's variable list. Controls address a value by id, byte
// offset and width; the language and the three orders are converted between what is stored and what a control edits.
#pragma once

#include "common/bytes.h"
#include "common/vector.h"
#include "engine/setup_records.h"

// An entry without bytes has not been loaded.
struct VARIABLE_CACHE_ENTRY {
    Bytes value;

    bool IsLoaded() const { return !value.empty(); }
    uint64_t Size() const { return value.size(); }
};

// One entry for each variable of the variable list, by variable id.
struct VARIABLE_CACHE {
    Vector<VARIABLE_CACHE_ENTRY> entries;

    size_t Count() const { return entries.size(); }
    VARIABLE_CACHE_ENTRY* Entry(uint32_t id) { return id < entries.size() ? &entries[id] : nullptr; }
    const VARIABLE_CACHE_ENTRY* Entry(uint32_t id) const { return id < entries.size() ? &entries[id] : nullptr; }

    // Null when there is no memory for the entries.
    static Owned<VARIABLE_CACHE> Make(size_t count);
};

// The variables whose id means something to the engine.
enum VariableId : uint32_t {
    LanguageVariable = 1,        // "PlatformLang": stored as the 8-bit code, edited as an index of the language table
    BootTimeoutVariable = 2,     // 16-bit seconds
    UserDefaultsVariable = 3,    // USER_DEFAULTS_BLOB
    FormSetCallbackVariable = 4, // a 16-bit count, 2 bytes unused, then FORMSET_CALLBACK_ROW from byte 4
    PasswordVariable = 5,        // two encoded 40-byte passwords, then the quiet-boot byte
    DriveSecurityVariable = 6,
    BootOrderVariable = 7,      // "BootOrder", disabled positions as BootDisabledMarker
    LegacyDevOrderVariable = 8, // "LegacyDevOrder", disabled devices as BootDisabledMarker
    BootOptionCountVariable = 11,
    BootEntryCountVariable = 12, // with every device of a legacy group counted
    LegacyGroupDeviceCountVariable = 15,
    DynamicPageCountVariable = 18,
    DriverOptionCountVariable = 22,
    DriverOrderVariable = 23, // "DriverOrder", disabled positions as DriverDisabledMarker
};

// A row of variable 4, one for each form set that a kind-3 special control lists.
struct [[gnu::packed]] FORMSET_CALLBACK_ROW {
    uint64_t handle;
    EFI_STRING_ID title;
    EFI_STRING_ID help;
};
static_assert(sizeof(FORMSET_CALLBACK_ROW) == 12);
constexpr size_t FormSetCallbackRowsOffset = 4;

// The working values; null until the cache is built, and after teardown.
extern Owned<VARIABLE_CACHE> VariableCache;
// Filled when the default tables are built.
extern Owned<VARIABLE_CACHE> ManufacturingDefaults;
extern Owned<VARIABLE_CACHE> StandardDefaults;

// Changes exist that must be saved; the graphical setup resets the platform when it ends with this set.
extern bool ResetRequired;
// Set by SetControlValue for the variables that run HOOK_VALUE_CHANGED; the front end clears it after it has
// expanded the special controls.
extern bool ValuesEdited;
// Values were saved in this run of the setup.
extern bool ValuesSaved;

// The number of variables of the variable list.
size_t VariableCount();
// Null for an id beyond the variable list.
SETUP_VARIABLE_RECORD* FindVariableRecord(uint32_t id);

// Read and written with GetVariable and SetVariable; every other variable through its form set's configuration.
bool IsDirectNvramVariable(uint32_t id, const SETUP_VARIABLE_RECORD& record);

// (Re)builds the working values from storage; a variable that cannot be read takes its entry of `fallback`.
EFI_STATUS LoadVariableCache(const VARIABLE_CACHE* fallback = nullptr);
// Frees all four tables (teardown).
void FreeVariableCache();

// A new table copying the values last read from storage, which are read first when needed.
EFI_STATUS CopyOriginalVariables(Owned<VARIABLE_CACHE>& copy);
void FreeOriginalVariables();

// A new copy of the variable as stored; empty when there is none.
Bytes ReadVariableById(uint32_t id);
// Writes the whole variable to its storage (a read-only one is not written), then reloads its working entry.
EFI_STATUS WriteVariableById(uint32_t id, ByteSpan data);
// Re-reads one working entry from storage, building the cache first when there is none.
EFI_STATUS ReloadCachedVariable(uint32_t id);
// Re-reads one variable into an entry of any table.
EFI_STATUS ReloadCacheEntry(VARIABLE_CACHE_ENTRY& entry, uint32_t id);

enum class CacheAccess : uint8_t { Read = 0, Write = 1 };

// The byte copy under the value operations. A read zero-fills `width` bytes and copies what the entry holds of
// them; a write grows the entry as needed. An entry that is not loaded is read from storage first.
EFI_STATUS AccessCachedBytes(CacheAccess mode, VARIABLE_CACHE* table, uint32_t id, uint32_t offset, uint32_t width,
                             void* buffer);

// Width bytes of the working value, or of the standard defaults. The language variable reads as the 16-bit index of
// its LANGUAGE_ENTRY.
EFI_STATUS GetControlValue(uint32_t id, uint32_t offset, uint32_t width, void* value,
                           bool fromStandardDefaults = false);
// Stores into the working value with conversion; the language goes to NVRAM at once; most ids run
// HOOK_VALUE_CHANGED and set ValuesEdited.
EFI_STATUS SetControlValue(uint32_t id, uint32_t offset, uint32_t width, const void* value);
// The same store and conversion, without the language write, the hook or the flag.
EFI_STATUS StoreControlValue(uint32_t id, uint32_t offset, uint32_t width, const void* value);

// A copy of a working entry, at most `limit` bytes of it (0: all); empty when the entry is.
Bytes CopyCachedVariable(uint32_t id, size_t limit = 0);
// The cached copy, else the stored one.
Bytes GetVariableCopy(uint32_t id);

// The cache's own buffer of the variable with exactly this name and vendor. What is written into it is a change
// that a later save commits. EFI_NOT_FOUND when no such variable is cached.
EFI_STATUS FindCachedVariable(const char16_t* name, const EFI_GUID& vendor, void** buffer, size_t* size);

// Before a boot without setup: gives an engine password variable of the older, 80-byte layout its last byte, taking
// the model, the callbacks and the defaults along.
EFI_STATUS ExtendPasswordVariable();

// The variable whose varstore id marks a completed save, or null.
SETUP_VARIABLE_RECORD* FindSaveMarkerVariable(uint32_t* id = nullptr);
constexpr uint32_t SaveMarkerVarStoreId = 0xF017;
