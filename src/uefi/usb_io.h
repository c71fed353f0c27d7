// USB I/O: one interface of a USB device, its descriptors and its transfers.
#pragma once

#include "uefi/device_path.h"

struct [[gnu::packed]] EFI_USB_DEVICE_REQUEST {
    uint8_t RequestType;
    uint8_t Request;
    uint16_t Value;
    uint16_t Index;
    uint16_t Length;
};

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

struct [[gnu::packed]] EFI_USB_CONFIG_DESCRIPTOR {
    uint8_t Length;
    uint8_t DescriptorType;
    uint16_t TotalLength;
    uint8_t NumInterfaces;
    uint8_t ConfigurationValue;
    uint8_t Configuration;
    uint8_t Attributes;
    uint8_t MaxPower;
};

struct [[gnu::packed]] EFI_USB_INTERFACE_DESCRIPTOR {
    uint8_t Length;
    uint8_t DescriptorType;
    uint8_t InterfaceNumber;
    uint8_t AlternateSetting;
    uint8_t NumEndpoints;
    uint8_t InterfaceClass;
    uint8_t InterfaceSubClass;
    uint8_t InterfaceProtocol;
    uint8_t Interface;
};

struct [[gnu::packed]] EFI_USB_ENDPOINT_DESCRIPTOR {
    uint8_t Length;
    uint8_t DescriptorType;
    uint8_t EndpointAddress;
    uint8_t Attributes;
    uint16_t MaxPacketSize;
    uint8_t Interval;
};

enum EFI_USB_DATA_DIRECTION : uint32_t { EfiUsbDataIn, EfiUsbDataOut, EfiUsbNoData };

using EFI_ASYNC_USB_TRANSFER_CALLBACK = EFI_STATUS (*)(void* data, size_t length, void* context, uint32_t status);

struct EFI_USB_IO_PROTOCOL {
    static constexpr EFI_GUID Guid = "2B2F68D6-0CD2-44CF-8E8B-BBA20B1B5B75"_guid;

    using Self = EFI_USB_IO_PROTOCOL*;

    EFI_STATUS(*UsbControlTransfer)
    (Self, EFI_USB_DEVICE_REQUEST* request, EFI_USB_DATA_DIRECTION direction, uint32_t timeout, void* data,
     size_t length, uint32_t* status);
    EFI_STATUS (*UsbBulkTransfer)(Self, uint8_t endpoint, void* data, size_t* length, size_t timeout, uint32_t* status);
    EFI_STATUS(*UsbAsyncInterruptTransfer)
    (Self, uint8_t endpoint, bool isNewTransfer, size_t pollingInterval, size_t length,
     EFI_ASYNC_USB_TRANSFER_CALLBACK callback, void* context);
    EFI_STATUS(*UsbSyncInterruptTransfer)
    (Self, uint8_t endpoint, void* data, size_t* length, size_t timeout, uint32_t* status);
    void* UsbIsochronousTransfer;
    void* UsbAsyncIsochronousTransfer;
    EFI_STATUS (*UsbGetDeviceDescriptor)(Self, EFI_USB_DEVICE_DESCRIPTOR* descriptor);
    EFI_STATUS (*UsbGetConfigDescriptor)(Self, EFI_USB_CONFIG_DESCRIPTOR* descriptor);
    EFI_STATUS (*UsbGetInterfaceDescriptor)(Self, EFI_USB_INTERFACE_DESCRIPTOR* descriptor);
    EFI_STATUS (*UsbGetEndpointDescriptor)(Self, uint8_t index, EFI_USB_ENDPOINT_DESCRIPTOR* descriptor);
    EFI_STATUS (*UsbGetStringDescriptor)(Self, uint16_t language, uint8_t id, char16_t** text);
    EFI_STATUS (*UsbGetSupportedLanguages)(Self, uint16_t** table, uint16_t* size);
    void* UsbPortReset;
};

// A device named by its identity: 0xFFFF ids and 0xFF codes stand for any.
struct [[gnu::packed]] USB_CLASS_DEVICE_PATH {
    static constexpr uint8_t Type = MESSAGING_DEVICE_PATH;
    static constexpr uint8_t SubType = MSG_USB_CLASS_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t VendorId;
    uint16_t ProductId;
    uint8_t DeviceClass;
    uint8_t DeviceSubClass;
    uint8_t DeviceProtocol;
};

// The serial number follows as UCS-2 text to the end of the node.
struct [[gnu::packed]] USB_WWID_DEVICE_PATH {
    static constexpr uint8_t Type = MESSAGING_DEVICE_PATH;
    static constexpr uint8_t SubType = MSG_USB_WWID_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t InterfaceNumber;
    uint16_t VendorId;
    uint16_t ProductId;
};
