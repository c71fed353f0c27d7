// The setup variables that the boot manager reads and writes by their fixed ids, as the variable cache holds them.
#pragma once

#include "common/bytes.h"
#include "common/vector.h"
#include "uefi/base.h"

enum SetupVariableId : uint16_t {
    VariableLanguage = 1,
    VariableBootTimeout = 2,
    VariableEnginePasswords = 5,
    VariableBootOrder = 7,
    VariableLegacyDevOrder = 8,
    VariableBootOptionCount = 11,
    VariableBootEntryCount = 12,
    VariableLegacyGroupDeviceCount = 15,
    VariableDriverOptionCount = 22,
    VariableDriverOrder = 23,
};

// False when the variable is not cached.
bool ReadSetupVariable(uint16_t id, Bytes& value);

// True when a value of at least `size` bytes is kept, whether or not there was room to read it.
bool SetupVariableHolds(uint16_t id, size_t size);

// Replaces the cached value as a control does, without writing it to storage.
EFI_STATUS SetSetupVariable(uint16_t id, ByteSpan value);

// Writes the value to storage and caches it.
EFI_STATUS WriteSetupVariable(uint16_t id, ByteSpan value);

// Takes the cached value from storage again.
void ReloadSetupVariable(uint16_t id);
