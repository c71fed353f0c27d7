// The board's hash service.
#pragma once

#include "uefi/base.h"

constexpr EFI_GUID HashAlgorithmSha256 = "51AA59DE-FDF2-4EA3-BC63-875FB7842EE9"_guid;

struct BOARD_DIGEST_PROTOCOL {
    static constexpr EFI_GUID Guid = "5F87BA17-957D-433D-9E15-C0E7C8798899"_guid;

    void* Reserved0;
    void* Reserved1;
    EFI_STATUS(*Hash)
    (BOARD_DIGEST_PROTOCOL* This, const EFI_GUID* algorithm, size_t count, const uint8_t** data, const size_t* lengths,
     uint8_t* digest);
};
