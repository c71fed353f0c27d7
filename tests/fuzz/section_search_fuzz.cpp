// A firmware image searched for its update driver, with the standard decompressor's place taken by one that refuses.
#include "common/services.h"
#include "tests/fuzz/fuzz.h"
#include "uefi/decompress.h"
#include "update/volume/section_search.h"

namespace {

EFI_DECOMPRESS_PROTOCOL Decompressor{
    [](EFI_DECOMPRESS_PROTOCOL*, const void*, uint32_t, uint32_t*, uint32_t*) { return EFI_VOLUME_CORRUPTED; },
    [](EFI_DECOMPRESS_PROTOCOL*, const void*, uint32_t, void*, uint32_t, void*, uint32_t) {
        return EFI_VOLUME_CORRUPTED;
    },
};

} // namespace

void FuzzOneInput(ByteSpan input)
{
    static const bool installed = InstallProtocolOnNewHandle(EFI_DECOMPRESS_PROTOCOL::Guid, &Decompressor) == 0;
    (void)installed;
    const void* section = nullptr;
    uint32_t size = 0;
    FindFfsSection(input.data(), input.size(), &UpdateDriverFileGuid, 0x10, &section, &size);
    FindFfsSection(input.data(), input.size(), nullptr, 0x10, &section, &size);
}
