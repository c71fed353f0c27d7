// Device paths and the nodes that the program looks into.
#pragma once

#include "uefi/base.h"

struct [[gnu::packed]] EFI_DEVICE_PATH_PROTOCOL {
    static constexpr EFI_GUID Guid = "09576E91-6D3F-11D2-8E39-00A0C969723B"_guid;

    uint8_t Type;
    uint8_t SubType;
    uint16_t Length;
};

enum : uint8_t {
    HARDWARE_DEVICE_PATH = 1,
    ACPI_DEVICE_PATH = 2,
    MESSAGING_DEVICE_PATH = 3,
    MEDIA_DEVICE_PATH = 4,
    BBS_DEVICE_PATH = 5,
    END_DEVICE_PATH_TYPE = 0x7F,
};
enum : uint8_t { HW_PCI_DP = 1, HW_PCCARD_DP = 2, HW_MEMMAP_DP = 3, HW_VENDOR_DP = 4, HW_CONTROLLER_DP = 5 };
enum : uint8_t { ACPI_DP = 1, ACPI_EXTENDED_DP = 2, ACPI_ADR_DP = 3 };
enum : uint8_t {
    MSG_ATAPI_DP = 1,
    MSG_SCSI_DP = 2,
    MSG_FIBRECHANNEL_DP = 3,
    MSG_1394_DP = 4,
    MSG_USB_DP = 5,
    MSG_I2O_DP = 6,
    MSG_INFINIBAND_DP = 9,
    MSG_VENDOR_DP = 10,
    MSG_MAC_ADDR_DP = 11,
    MSG_IPv4_DP = 12,
    MSG_IPv6_DP = 13,
    MSG_UART_DP = 14,
    MSG_USB_CLASS_DP = 15,
    MSG_USB_WWID_DP = 16,
    MSG_SATA_DP = 18,
    MSG_NVME_NAMESPACE_DP = 23,
};
enum : uint8_t {
    MEDIA_HARDDRIVE_DP = 1,
    MEDIA_CDROM_DP = 2,
    MEDIA_VENDOR_DP = 3,
    MEDIA_FILEPATH_DP = 4,
    MEDIA_PROTOCOL_DP = 5,
    MEDIA_PIWG_FW_FILE_DP = 6,
    MEDIA_PIWG_FW_VOL_DP = 7,
};
enum : uint8_t { BBS_BBS_DP = 1 };
enum : uint8_t { END_INSTANCE_DEVICE_PATH_SUBTYPE = 1, END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xFF };
enum : uint8_t { SIGNATURE_TYPE_MBR = 1, SIGNATURE_TYPE_GUID = 2 };

struct [[gnu::packed]] PCI_DEVICE_PATH {
    static constexpr uint8_t Type = HARDWARE_DEVICE_PATH;
    static constexpr uint8_t SubType = HW_PCI_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t Function;
    uint8_t Device;
};

struct [[gnu::packed]] VENDOR_DEVICE_PATH {
    static constexpr uint8_t Type = HARDWARE_DEVICE_PATH;
    static constexpr uint8_t SubType = HW_VENDOR_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_GUID Guid;
};

struct [[gnu::packed]] ACPI_HID_DEVICE_PATH {
    static constexpr uint8_t Type = ACPI_DEVICE_PATH;
    static constexpr uint8_t SubType = ACPI_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t Hid;
    uint32_t Uid;
};

struct [[gnu::packed]] ATAPI_DEVICE_PATH {
    static constexpr uint8_t Type = MESSAGING_DEVICE_PATH;
    static constexpr uint8_t SubType = MSG_ATAPI_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t PrimarySecondary;
    uint8_t SlaveMaster;
    uint16_t Lun;
};

struct [[gnu::packed]] USB_DEVICE_PATH {
    static constexpr uint8_t Type = MESSAGING_DEVICE_PATH;
    static constexpr uint8_t SubType = MSG_USB_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint8_t ParentPortNumber;
    uint8_t InterfaceNumber;
};

struct [[gnu::packed]] SATA_DEVICE_PATH {
    static constexpr uint8_t Type = MESSAGING_DEVICE_PATH;
    static constexpr uint8_t SubType = MSG_SATA_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t HbaPortNumber;
    uint16_t PortMultiplierPortNumber;
    uint16_t Lun;
};

struct [[gnu::packed]] HARDDRIVE_DEVICE_PATH {
    static constexpr uint8_t Type = MEDIA_DEVICE_PATH;
    static constexpr uint8_t SubType = MEDIA_HARDDRIVE_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint32_t PartitionNumber;
    uint64_t PartitionStart;
    uint64_t PartitionSize;
    uint8_t Signature[16];
    uint8_t MbrType;
    uint8_t SignatureType;
};

struct [[gnu::packed]] MEDIA_FW_VOL_FILEPATH_DEVICE_PATH {
    static constexpr uint8_t Type = MEDIA_DEVICE_PATH;
    static constexpr uint8_t SubType = MEDIA_PIWG_FW_FILE_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    EFI_GUID FvFileName;
};

struct [[gnu::packed]] BBS_BBS_DEVICE_PATH {
    static constexpr uint8_t Type = BBS_DEVICE_PATH;
    static constexpr uint8_t SubType = BBS_BBS_DP;

    EFI_DEVICE_PATH_PROTOCOL Header;
    uint16_t DeviceType;
    uint16_t StatusFlag;
};
