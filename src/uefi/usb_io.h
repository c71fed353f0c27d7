// USB devices, as far as the boot manager looks at them.
#pragma once

#include "uefi/device_path.h"

struct [[gnu::packed]] EFI_USB_DEVICE_DESCRIPTOR {
    uint8_t Length;
    uint8_t DescriptorType;
    uint16_t BcdUSB;
    uint8_t DeviceClass;
    uint8_t DeviceSubClass;
    uint8_t DeviceProtocol;
    uint8_t MaxPacketSize0;
    uint16_t IdVendor;
    uint16_t IdProduct;
    uint16_t BcdDevice;
    uint8_t StrManufacturer;
    uint8_t StrProduct;
    uint8_t StrSerialNumber;
    uint8_t NumConfigurations;
};
static_assert(sizeof(EFI_USB_DEVICE_DESCRIPTOR) == 18);

struct EFI_USB_IO_PROTOCOL {
    static constexpr EFI_GUID Guid = "2B2F68D6-0CD2-44CF-8E8B-BBA20B1B5B75"_guid;

    void* UsbControlTransfer;
    void* UsbBulkTransfer;
    void* UsbAsyncInterruptTransfer;
    void* UsbSyncInterruptTransfer;
    void* UsbIsochronousTransfer;
    void* UsbAsyncIsochronousTransfer;
    EFI_STATUS (*UsbGetDeviceDescriptor)(EFI_USB_IO_PROTOCOL*, EFI_USB_DEVICE_DESCRIPTOR*);
    void* UsbGetConfigDescriptor;
    void* UsbGetInterfaceDescriptor;
    void* UsbGetEndpointDescriptor;
    EFI_STATUS (*UsbGetStringDescriptor)(EFI_USB_IO_PROTOCOL*, uint16_t language, uint8_t id, char16_t** text);
    EFI_STATUS (*UsbGetSupportedLanguages)(EFI_USB_IO_PROTOCOL*, uint16_t** table, uint16_t* size);
    void* UsbPortReset;
};

struct [[gnu::packed]] USB_CLASS_DEVICE_PATH {
    static constexpr uint8_t Type = 3;
    static constexpr uint8_t SubType = 15;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t VendorId;
    uint16_t ProductId;
    uint8_t DeviceClass;
    uint8_t DeviceSubClass;
    uint8_t DeviceProtocol;
};

// The serial number follows as UCS-2 text to the end of the node.
struct [[gnu::packed]] USB_WWID_DEVICE_PATH {
    static constexpr uint8_t Type = 3;
    static constexpr uint8_t SubType = 16;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t InterfaceNumber;
    uint16_t VendorId;
    uint16_t ProductId;
};
