// The firmware's decompressor for the compression sections of its volumes, and the extraction protocols of sections
// whose encoding a GUID names.
#pragma once

#include "uefi/base.h"

struct EFI_DECOMPRESS_PROTOCOL {
    static constexpr EFI_GUID Guid = "D8117CFE-94A6-11D4-9A3A-0090273FC14D"_guid;

    EFI_STATUS(*GetInfo)
    (EFI_DECOMPRESS_PROTOCOL*, const void* source, uint32_t sourceSize, uint32_t* destinationSize,
     uint32_t* scratchSize);
    EFI_STATUS(*Decompress)
    (EFI_DECOMPRESS_PROTOCOL*, const void* source, uint32_t sourceSize, void* destination, uint32_t destinationSize,
     void* scratch, uint32_t scratchSize);
};

// Installed under the GUID of the encoding it undoes.
struct EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL {
    EFI_STATUS(*ExtractSection)
    (EFI_GUIDED_SECTION_EXTRACTION_PROTOCOL*, const void* section, void** output, size_t* outputSize,
     uint32_t* authenticationStatus);
    void* GetInfo;
};

constexpr EFI_GUID LzmaCustomDecompressGuid = "EE4E5898-3914-4259-9D6E-DC7BD79403CF"_guid;
