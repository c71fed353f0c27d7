// Routes configuration strings to the drivers that own the settings.
#pragma once

#include "uefi/device_path.h"

struct EFI_HII_CONFIG_ROUTING_PROTOCOL {
    static constexpr EFI_GUID Guid = "587E72D7-CC50-4F79-8209-CA291FC1A10F"_guid;

    EFI_STATUS(*ExtractConfig)
    (const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const char16_t* request, const char16_t** progress, char16_t** results);
    EFI_STATUS (*ExportConfig)(const EFI_HII_CONFIG_ROUTING_PROTOCOL*, char16_t** results);
    EFI_STATUS(*RouteConfig)
    (const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const char16_t* configuration, const char16_t** progress);
    EFI_STATUS(*BlockToConfig)
    (const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const char16_t* request, const uint8_t* block, size_t blockSize,
     char16_t** configuration, const char16_t** progress);
    EFI_STATUS(*ConfigToBlock)
    (const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const char16_t* configuration, uint8_t* block, size_t* blockSize,
     const char16_t** progress);
    EFI_STATUS(*GetAltConfig)
    (const EFI_HII_CONFIG_ROUTING_PROTOCOL*, const char16_t* configuration, const EFI_GUID*, const char16_t* name,
     const EFI_DEVICE_PATH_PROTOCOL*, const uint16_t* altConfigId, char16_t** result);
};
