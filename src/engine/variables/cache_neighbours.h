// What the variable cache asks of the engine parts built beside it: the POST flow's state, the boot and driver
// option lists with their order editing, and the forms layer's HII configuration routing. Each such call of the cache
// sits here.
#pragma once

#include "common/vector.h"
#include "engine/setup_records.h"

#include <optional>

// True once the POST flow has moved on to the graphical setup (status 5 and above).
bool PastSetupEntry();

// The marker that stands for a disabled position in the cached order `id` (7, 8 or 23); nothing while the option
// list behind that order has not been built.
std::optional<uint16_t> DisabledOrderMarker(uint32_t id);

// True when the option list behind order 7 or 23 holds the option and it is neither active nor hidden.
bool IsInactiveListedOption(uint32_t id, uint16_t number);

// The whole order `id` after `value` was written at byte `offset`: the option then holds no other position.
// EFI_UNSUPPORTED while the option lists are not built, EFI_OUT_OF_RESOURCES when the new order cannot be made.
EFI_STATUS EditCachedOrder(uint32_t id, uint16_t value, uint32_t offset, Bytes& order);

// The variable of a form set through HII configuration routing: `width` bytes from `offset`.
EFI_STATUS ReadFormSetVariable(const SETUP_VARIABLE_RECORD& variable, uint32_t offset, uint32_t width, Bytes& value);
EFI_STATUS WriteFormSetVariable(const SETUP_VARIABLE_RECORD& variable, ByteSpan data);

// Loading defaults: the default order `id` (7 or 23) fitted to the options of today, one entry for each. Without the
// option lists EFI_UNSUPPORTED, and the order stays as given.
EFI_STATUS FitDefaultOrder(uint32_t id, Bytes& order);

// The engine's yes/no message box with two texts of the program; false unless the user agrees.
bool ConfirmWithMessageBox(EFI_STRING_ID title, EFI_STRING_ID message);

// The boot option of the current legacy group, which loading defaults keeps current.
std::optional<uint16_t> CurrentLegacyGroupOption();
// Makes that option's group current again and stores its device count in variable 15; none clears it.
void ReselectLegacyGroup(std::optional<uint16_t> option);
