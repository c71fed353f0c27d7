// Writes variable-store images as the platform keeps its defaults, for tests to read.
#pragma once

#include "uefi/base.h"

#include <cstdint>
#include <string>
#include <vector>

struct NvarRecord {
    std::u16string name;
    EFI_GUID vendor{};
    std::vector<uint8_t> data;
    bool asciiName = false;
    bool guidInRecord = false;
    bool checksum = true;
    bool wrongChecksum = false;
    bool deleted = false;              // flag 0x80 clear
    std::vector<NvarRecord> updates{}; // data-only records that follow this one's chain, newest last
};

// Records from the image's start, the GUID table at its end; free space is erased (0xFF).
class NvarImageWriter {
public:
    explicit NvarImageWriter(size_t size = 4096) : size{size} {}

    NvarImageWriter& Add(const NvarRecord& record);
    // Raw bytes at the current end of the records.
    NvarImageWriter& AddBytes(const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Image() const;

private:
    uint8_t GuidIndex(const EFI_GUID& guid);
    std::vector<uint8_t> Encode(const NvarRecord& record, bool dataOnly);

    size_t size;
    std::vector<uint8_t> records;
    std::vector<EFI_GUID> guids;
};
