// Editing the boot, driver and legacy orders one position at a time, as setup's order questions do. A value written
// to one position becomes a whole new order, so that an option never stands in two positions.
#pragma once

#include "common/vector.h"
#include "uefi/base.h"

// Each takes the value written and the byte offset of its position, and gives the whole new variable. A position
// outside the order, or an order that is not there, fails and changes nothing.
EFI_STATUS EditBootOrderValue(uint16_t value, uint32_t offset, Bytes& order);
EFI_STATUS EditDriverOrderValue(uint16_t value, uint32_t offset, Bytes& order);
EFI_STATUS EditLegacyDevOrderValue(uint16_t value, uint32_t offset, Bytes& order);

// The pure edit over an order of 16-bit entries, in which `marker` stands for a disabled position.
EFI_STATUS EditOrderPosition(std::span<uint16_t> order, size_t position, uint16_t value, uint16_t marker);

// The entry beside the legacy position at `offset` of the cached "LegacyDevOrder".
EFI_STATUS GetAdjacentLegacyDevice(uint32_t offset, bool up, uint16_t& device);

// Take the option out of the list and the cached order; the stored order no longer names it once saved, and saving
// deletes its variable. A legacy option, or a number not in the list, is left alone.
EFI_STATUS DeleteBootOption(uint16_t number);
EFI_STATUS DeleteDriverOption(uint16_t number);

// Saving deletes the variables of the deleted options; discarding brings the options back.
void DeleteRemovedOptionVariables();
void RestoreRemovedOptions();
