// The board's live data as the pages show it: numeric readings by index, ready-made texts by information id, the
// memory slots, and the system tuning mode kept in "Setup" and mirrored into the overclocking store. The pages read
// it all through one table of counts and operations.
#pragma once

#include "protocols/memory_profile.h"
#include "protocols/setup_services.h"

struct BOARD_DATA_PROVIDER_TABLE {
    uint64_t processorEntries;
    uint64_t memoryEntries;
    uint64_t voltageEntries;
    EFI_STATUS (*getBoardValue)(uint32_t index, uint64_t* value);
    uint64_t fanCount;
    uint64_t memorySlotCount;
    void (*formatDimmSlotText)(uint8_t slot, char16_t** text);
    EFI_STATUS (*formatInfoText)(uint32_t id, char16_t** text, uint64_t* raw);
    uint64_t simpleFanEntries;
    EFI_STATUS (*getSystemTuningMode)(uint8_t* mode, uint8_t* count);
    void (*setSystemTuningMode)(uint8_t mode);
    uint64_t storagePortCount;
    EFI_STATUS (*getInfoRecord)(uint8_t port, char16_t** text);
    uint64_t storageToolEntries;
    uint8_t (*queryStorageTool)();
    EFI_STATUS (*launchStorageTool)(uint8_t entry);
    // The tuning form's readouts: which questions have them, and the text of one column.
    bool (*isDramTimingItem)(uint16_t key, uint8_t* columns);
    void (*formatTuningValue)(uint16_t key, uint8_t column, char16_t** text);
};
extern BOARD_DATA_PROVIDER_TABLE BoardDataProviders;

// The pages that InitBoardData builds, filled in by their own code.
struct BoardDataBuilders {
    void (*buildFanPresets)() = nullptr;
    void (*buildStoragePortTexts)() = nullptr;
};
extern BoardDataBuilders BoardBuilders;

// The storage ports' texts, kept by the storage page; null until it allocates them.
extern char16_t** StoragePortTexts;

extern SETUP_SERVICES_PROTOCOL* BoardSetupServices;
extern MEMORY_PROFILE_PROTOCOL* MemoryProfiles;

// Characters of an information text, without its terminator.
constexpr size_t InfoTextLength = 80;

// Model name and firmware version shown by the monitor's first line.
inline constexpr const char* BoardModelName = "VK-X570 Pro";
inline constexpr const char* FirmwareVersionMajor = "1";
inline constexpr const char* FirmwareVersionMinor = ".04";

EFI_STATUS GetBoardValue(uint32_t index, uint64_t* value);
EFI_STATUS FormatInfoText(uint32_t id, char16_t** text, uint64_t* raw);
void FormatDimmSlotText(uint8_t slot, char16_t** text);
EFI_STATUS GetInfoRecord(uint8_t port, char16_t** text);
EFI_STATUS GetSystemTuningMode(uint8_t* mode, uint8_t* count);
void SetSystemTuningMode(uint8_t mode);
void SyncOcSettings();
void RememberOcSettings();
void ApplyTuningModeToOc();
void InitBoardData();
bool IsPageAnimationEnabled();
// The setup opens in the simple mode when the cached "Setup" asks for it; the board's default is the advanced mode.
bool IsSimpleModeFirst();
EFI_STATUS GetHiiStringGrowing(EFI_HII_HANDLE handle, EFI_STRING_ID id, size_t* size, char16_t** buffer);
void FindUpdateCapsule(void** image, uint64_t* size);

// Wraps a long processor name at the last blank of its first 38 characters.
void WrapProcessorName(char* name);
// The ratio in thousandths as "3.25x": trailing zeros of the fraction dropped, leading ones kept.
void FormatRatio(uint32_t thousandths, char16_t* text, size_t capacity);
