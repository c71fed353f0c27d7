// A PCI function as its driver reaches it: configuration space, its bars, and where it sits.
#pragma once

#include "uefi/base.h"

enum EFI_PCI_IO_PROTOCOL_WIDTH : uint32_t {
    EfiPciIoWidthUint8 = 0,
    EfiPciIoWidthUint16 = 1,
    EfiPciIoWidthUint32 = 2,
    EfiPciIoWidthUint64 = 3,
};

struct EFI_PCI_IO_PROTOCOL;

struct EFI_PCI_IO_PROTOCOL_ACCESS {
    EFI_STATUS(*Read)
    (EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint8_t bar, uint64_t offset, size_t count, void* buffer);
    EFI_STATUS(*Write)
    (EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint8_t bar, uint64_t offset, size_t count, void* buffer);
};

struct EFI_PCI_IO_PROTOCOL_CONFIG_ACCESS {
    EFI_STATUS (*Read)(EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint32_t offset, size_t count, void* buffer);
    EFI_STATUS (*Write)(EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint32_t offset, size_t count, void* buffer);
};

struct EFI_PCI_IO_PROTOCOL {
    static constexpr EFI_GUID Guid = "4CF5B200-68B8-4CA5-9EEC-B23E3F50029A"_guid;

    EFI_STATUS(*PollMem)
    (EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint8_t bar, uint64_t offset, uint64_t mask, uint64_t value,
     uint64_t delay, uint64_t* result);
    EFI_STATUS(*PollIo)
    (EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint8_t bar, uint64_t offset, uint64_t mask, uint64_t value,
     uint64_t delay, uint64_t* result);
    EFI_PCI_IO_PROTOCOL_ACCESS Mem;
    EFI_PCI_IO_PROTOCOL_ACCESS Io;
    EFI_PCI_IO_PROTOCOL_CONFIG_ACCESS Pci;
    void* CopyMem;
    void* Map;
    void* Unmap;
    void* AllocateBuffer;
    void* FreeBuffer;
    void* Flush;
    EFI_STATUS(*GetLocation)
    (EFI_PCI_IO_PROTOCOL*, size_t* segment, size_t* bus, size_t* device, size_t* function);
    void* Attributes;
    void* GetBarAttributes;
    void* SetBarAttributes;
    uint64_t RomSize;
    void* RomImage;
};
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, Pci) == 48 && offsetof(EFI_PCI_IO_PROTOCOL, GetLocation) == 112);
