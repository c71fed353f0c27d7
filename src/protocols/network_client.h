// The network client's five protocols, through which the update utility leases an address (cable or PPPoE),
// resolves the update server, fetches its release index and downloads a release. The records that cross them are
// here too; the session records behind the opaque pointers belong to the client.
#pragma once

#include "uefi/network.h"

struct NET_ROUTE_ENTRY {
    EFI_IPv4_ADDRESS SubnetAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    EFI_IPv4_ADDRESS GatewayAddress;
};
static_assert(sizeof(NET_ROUTE_ENTRY) == 12);

// A lease, or a static configuration: the station, its mask and its routes. The route table is pool memory that
// stays with the lease.
struct CABLE_LEASE {
    EFI_IPv4_ADDRESS ClientAddress;
    EFI_IPv4_ADDRESS SubnetMask;
    uint32_t RouteTableSize;
    NET_ROUTE_ENTRY* RouteTable;
};
static_assert(sizeof(CABLE_LEASE) == 24);

constexpr size_t PppoeCredentialLength = 40;

// The PPPoE settings, filled partly by the utility (credentials, wanted DNS servers) and partly by the client.
struct PPPOE_CONFIG {
    uint8_t* ServiceName;
    uint32_t ServiceNameLength;
    uint8_t* ACName;
    uint32_t ACNameLength;
    uint8_t* ACCookie;
    uint32_t ACCookieLength;
    uint32_t RetryCount;
    uint16_t CurrentProtocol;
    uint16_t LcpRequestLength;
    uint16_t Mru;
    uint8_t AccmRequest;
    uint8_t MruRequest;
    uint8_t LoginNameLength;
    uint8_t PasswordLength;
    char Login_Name[PppoeCredentialLength + 1];
    char Login_Password[PppoeCredentialLength + 1];
    EFI_IPv4_ADDRESS IpAddress;
    EFI_IPv4_ADDRESS PrimaryDns;
    EFI_IPv4_ADDRESS SecondaryDns;
};

// One release of the server's index; entry 0 sums the index up with its newest release.
struct IDX_DATA {
    char16_t* Module_name;
    char16_t* Name;
    uint64_t Version;
    uint16_t Year;
    uint8_t Month;
    uint8_t Day;
    char16_t* ROMPath;
};

constexpr size_t IndexEntryCapacity = 20;
constexpr size_t ZipEntryNameCapacity = 128;

struct DNS_DATA;
struct PPPOE_SERVICE;
class TCP4_PACK;
struct EFI_TCP4_CONFIG_DATA;

// The HTTP session. The utility reads the entry count and the entries, and hands the record back.
struct HTTP_DATA {
    const struct CABLE_LEASE* RouteTable;
    uint8_t* Image;
    size_t RomSize;
    uint8_t* Body;
    size_t zipRomSize;
    char16_t outFileName[ZipEntryNameCapacity];
    TCP4_PACK* Transport;
    EFI_HANDLE ImageHandle;
    EFI_HANDLE ProtocolHandle;
    uint8_t EntryCount;
    IDX_DATA* IdexDataptr;
    EFI_TCP4_CONFIG_DATA* TcpConfiguration;
    EFI_HANDLE Controller;
};

struct VELK_CABLE_PROTOCOL {
    static constexpr EFI_GUID Guid = "AD5308BB-8507-4A42-A917-45370EDBCFFB"_guid;

    EFI_HANDLE ImageHandle;
    EFI_STATUS (*DeviceHandle)(VELK_CABLE_PROTOCOL*, size_t* count, EFI_HANDLE** handles);
    EFI_STATUS (*Start)(VELK_CABLE_PROTOCOL*, EFI_HANDLE controller, CABLE_LEASE* lease);
    EFI_STATUS (*Stop)(VELK_CABLE_PROTOCOL*);
};

struct VELK_PPPOE_PROTOCOL {
    static constexpr EFI_GUID Guid = "22F737C9-F55B-4DAF-AC4E-D75EB60FE65A"_guid;

    EFI_HANDLE ImageHandle;
    EFI_HANDLE ProtocolHandle;
    EFI_STATUS (*DeviceHandle)(VELK_PPPOE_PROTOCOL*, size_t* count, EFI_HANDLE** handles);
    EFI_STATUS(*PPPOEInit)
    (VELK_PPPOE_PROTOCOL*, EFI_HANDLE controller, PPPOE_SERVICE** service, PPPOE_CONFIG* config);
    EFI_STATUS (*Discovery)(VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE* service);
    EFI_STATUS(*Session)
    (VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE* service, EFI_IPv4_ADDRESS* localAddress, EFI_IPv4_ADDRESS* dnsAddress);
    EFI_STATUS (*Stop)(VELK_PPPOE_PROTOCOL*, PPPOE_SERVICE* service);
};

// GetIPbyName answers 1, a success by the sign test, when the reply held no usable address.
constexpr EFI_STATUS DnsNoUsableAnswer = 1;

struct VELK_DNS_PROTOCOL {
    static constexpr EFI_GUID Guid = "523E5D4F-0EEA-44E3-9513-D15B92D20F96"_guid;

    EFI_HANDLE ImageHandle;
    EFI_HANDLE ProtocolHandle;
    EFI_STATUS (*DNSDeviceHandle)(VELK_DNS_PROTOCOL*, size_t* count, EFI_HANDLE** handles);
    EFI_STATUS (*DNSInit)(VELK_DNS_PROTOCOL*, DNS_DATA** session, const EFI_IPv4_ADDRESS* subnetMask);
    EFI_STATUS (*DNSConnect)(VELK_DNS_PROTOCOL*, EFI_HANDLE controller, const CABLE_LEASE* routes, DNS_DATA* session);
    EFI_STATUS (*GetIPbyName)(VELK_DNS_PROTOCOL*, DNS_DATA* session, const char* hostName);
    EFI_STATUS (*GetIdxIPbyName)(VELK_DNS_PROTOCOL*, DNS_DATA* session);
};

// What the HTTP members answer for an HTTP failure: all bits set.
constexpr EFI_STATUS HttpFailure = ~EFI_STATUS{0};

struct VELK_HTTP_PROTOCOL {
    static constexpr EFI_GUID Guid = "91B026B9-6411-4E82-8426-3AB17C27FC56"_guid;

    EFI_HANDLE ImageHandle;
    EFI_HANDLE ProtocolHandle;
    HTTP_DATA* HttpSession;
    EFI_STATUS (*DeviceHandle)(VELK_HTTP_PROTOCOL*, size_t* count, EFI_HANDLE** handles);
    EFI_STATUS (*TextToIp)(const char16_t* text, EFI_IPv4_ADDRESS* address);
    EFI_STATUS(*HTTPInit)
    (VELK_HTTP_PROTOCOL*, HTTP_DATA** session, const EFI_IPv4_ADDRESS* stationAddress,
     const EFI_IPv4_ADDRESS* subnetMask);
    EFI_STATUS (*HTTPConnect)(VELK_HTTP_PROTOCOL*, EFI_HANDLE controller, const CABLE_LEASE* routes, HTTP_DATA*);
    EFI_STATUS (*GetIdx)(VELK_HTTP_PROTOCOL*, HTTP_DATA* session, const char* host, const char* path);
    void* Reserved;
    EFI_STATUS (*HTTPDisconnect)(VELK_HTTP_PROTOCOL*, HTTP_DATA* session);
};

struct VELK_DOWNLOAD_PROTOCOL {
    static constexpr EFI_GUID Guid = "F43B7AC1-F230-4037-B208-095D64858CB6"_guid;

    HTTP_DATA* HttpSession;
    EFI_STATUS(*Download_File)
    (VELK_DOWNLOAD_PROTOCOL*, const char* host, const char* path, bool unzip, bool copyToUsb, void** image,
     size_t* imageSize);
    EFI_STATUS (*GetProgress)(VELK_DOWNLOAD_PROTOCOL*, uint64_t* total, uint64_t* received);
    char16_t* FileName;
};

// The record of the open PPPoE session, which drivers under the IP stack read to carry IP in session frames.
struct [[gnu::packed]] VelkPppoeData {
    static constexpr EFI_GUID Guid = "A9ED37BF-4A20-469B-86C2-B90FB6F3F7F4"_guid;

    uint8_t Active;
    uint8_t ClientAddress[6];
    uint8_t ServerAddress[6];
    uint8_t Pad;
    uint16_t EtherType; // 0x8864, little-endian
    uint8_t VerType;
    uint8_t Code;
    uint8_t SessionId[2]; // as the PADS carried it
    uint16_t Protocol;    // 0x0021, little-endian
};
static_assert(sizeof(VelkPppoeData) == 22);
