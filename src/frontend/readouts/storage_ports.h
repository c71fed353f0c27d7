// What sits on each of the board's five storage ports (four SATA ports and the M.2 socket), worked out once from
// the disks' identify data and where their controllers hang in the processor's and the chipset's PCI tree.
#pragma once

#include "uefi/base.h"

constexpr size_t StoragePorts = 5;
constexpr size_t StoragePortTextLength = 128;

void BuildStoragePortTexts();
