// Access to the configuration space behind a PCI root bridge. Only the members that this driver calls are typed.
#pragma once

#include "uefi/base.h"

enum EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH : uint32_t {
    EfiPciWidthUint8 = 0,
    EfiPciWidthUint16 = 1,
    EfiPciWidthUint32 = 2,
};

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL;

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS {
    EFI_STATUS(*Read)
    (EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH, uint64_t address, size_t count,
     void* buffer);
    EFI_STATUS(*Write)
    (EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL*, EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_WIDTH, uint64_t address, size_t count,
     void* buffer);
};

struct EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL {
    static constexpr EFI_GUID Guid = "2F707EBB-4A1A-11D4-9A38-0090273FC14D"_guid;

    EFI_HANDLE ParentHandle;
    void* PollMem;
    void* PollIo;
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS Mem;
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS Io;
    EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL_ACCESS Pci;
    void* Rest[9];
    uint32_t SegmentNumber;
};
static_assert(offsetof(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL, Pci) == 56 &&
              offsetof(EFI_PCI_ROOT_BRIDGE_IO_PROTOCOL, SegmentNumber) == 144);

// The address of a configuration register as the root bridge takes it.
constexpr uint64_t PciRootBridgeAddress(uint8_t bus, uint8_t device, uint8_t function, uint8_t reg)
{
    return uint64_t{bus} << 24 | uint64_t{device} << 16 | uint64_t{function} << 8 | reg;
}
