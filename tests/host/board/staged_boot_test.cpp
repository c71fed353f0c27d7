// The boots that the board stages on request: the HOB list it publishes for them, and the request taken once.
#include "board/platform/staged_boot.h"
#include "common/pool.h"
#include "common/variables.h"
#include "tests/firmware/nvram.h"
#include "tests/host/support/test.h"

#include <cstring>
#include <vector>

namespace {

// A hand-off HOB, one HOB of another kind and the end, as the early phase leaves them.
std::vector<uint64_t> HobList()
{
    // The size counts in 8-byte words: 7 for the 56-byte hand-off table, 3 for the 24-byte HOB
    // after it and 1 for the end marker, 11 in all. Storage in uint64_t keeps each header on the
    // 8-byte boundary that HOBs need.
    std::vector<uint64_t> words(sizeof(EFI_HOB_HANDOFF_INFO_TABLE) / 8 + 3 + 1);
    EFI_HOB_HANDOFF_INFO_TABLE handOff{};
    // EndOfHobList stays zero here, so the address that the first test finds in the staged copy
    // must have been worked out by StageHobList itself.
    handOff.Header = {EFI_HOB_TYPE_HANDOFF, sizeof(handOff), 0};
    handOff.BootMode = BOOT_WITH_FULL_CONFIGURATION;
    handOff.MemoryTop = 0x12345000;
    std::memcpy(words.data(), &handOff, sizeof(handOff));
    const EFI_HOB_GENERIC_HEADER other{0x0004, 24, 0};
    std::memcpy(&words[sizeof(handOff) / 8], &other, sizeof(other));
    const EFI_HOB_GENERIC_HEADER end{EFI_HOB_TYPE_END_OF_HOB_LIST, 8, 0};
    std::memcpy(&words[sizeof(handOff) / 8 + 3], &end, sizeof(end));
    return words;
}

// Steps by the length the HOB states about itself, so it suits lists whose lengths are sound; a
// length of zero would return the same HOB again.
const EFI_HOB_GENERIC_HEADER* Next(const EFI_HOB_GENERIC_HEADER* hob)
{
    return reinterpret_cast<const EFI_HOB_GENERIC_HEADER*>(reinterpret_cast<const uint8_t*>(hob) + hob->HobLength);
}

} // namespace

TEST_CASE("a staged list keeps the early phase's HOBs and adds the capsule before its end")
{
    const std::vector<uint64_t> original = HobList();
    const auto* hobs = reinterpret_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(original.data());
    const uint8_t capsule[40] = {1, 2, 3};

    // The capsule is given as a view, and the check of BaseAddress below expects the HOB to point
    // at this very array. The array therefore has to outlive the staged list.
    EFI_HOB_HANDOFF_INFO_TABLE* staged = board::StageHobList(hobs, BOOT_ON_FLASH_UPDATE, capsule);
    REQUIRE(staged);
    CHECK(staged->BootMode == BOOT_ON_FLASH_UPDATE);
    CHECK(staged->MemoryTop == 0x12345000);
    const auto* hob = Next(&staged->Header);
    CHECK(hob->HobType == 0x0004);
    hob = Next(hob);
    REQUIRE(hob->HobType == EFI_HOB_TYPE_UEFI_CAPSULE);
    const auto* carried = reinterpret_cast<const EFI_HOB_UEFI_CAPSULE*>(hob);
    CHECK(carried->BaseAddress == reinterpret_cast<uintptr_t>(capsule));
    CHECK(carried->Length == sizeof(capsule));
    hob = Next(hob);
    CHECK(hob->HobType == EFI_HOB_TYPE_END_OF_HOB_LIST);
    CHECK(staged->EndOfHobList == reinterpret_cast<uintptr_t>(hob));
    CHECK(hobs->BootMode == BOOT_WITH_FULL_CONFIGURATION);
    // The staged list is a pool allocation that belongs to the caller.
    FreePoolBuffer(staged);

    // A recovery boot carries no capsule.
    staged = board::StageHobList(hobs, BOOT_IN_RECOVERY_MODE, {});
    REQUIRE(staged);
    CHECK(staged->BootMode == BOOT_IN_RECOVERY_MODE);
    CHECK(Next(Next(&staged->Header))->HobType == EFI_HOB_TYPE_END_OF_HOB_LIST);
    FreePoolBuffer(staged);
}

TEST_CASE("a HOB list that does not hold together is not copied")
{
    // A length of 0 would keep a walk on the same HOB for ever, 4 is less than the 8-byte generic
    // header, and 12 is no multiple of 8 and would put the next header in the middle of the
    // 24-byte HOB.
    for (const uint16_t length : {0, 4, 12}) {
        CAPTURE(length);
        std::vector<uint64_t> broken = HobList();
        reinterpret_cast<EFI_HOB_GENERIC_HEADER*>(&broken[sizeof(EFI_HOB_HANDOFF_INFO_TABLE) / 8])->HobLength = length;
        CHECK_FALSE(board::StageHobList(reinterpret_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(broken.data()),
                                        BOOT_ON_FLASH_UPDATE, {}));
    }
    std::vector<uint64_t> notHandOff = HobList();
    reinterpret_cast<EFI_HOB_GENERIC_HEADER*>(notHandOff.data())->HobType = 0x0004;
    CHECK_FALSE(board::StageHobList(reinterpret_cast<const EFI_HOB_HANDOFF_INFO_TABLE*>(notHandOff.data()),
                                    BOOT_ON_FLASH_UPDATE, {}));
    CHECK_FALSE(board::StageHobList(nullptr, BOOT_ON_FLASH_UPDATE, {}));
}

TEST_CASE("a staged boot is taken once, and only a flash-update or a recovery boot is staged")
{
    // 17 stands for the stored values that are not accepted: it reads back as an ordinary full
    // boot, just as if nothing had been staged.
    struct Case {
        uint32_t stored;
        EFI_BOOT_MODE taken;
    } cases[] = {{18, BOOT_ON_FLASH_UPDATE}, {32, BOOT_IN_RECOVERY_MODE}, {17, BOOT_WITH_FULL_CONFIGURATION}};
    for (const Case& entry : cases) {
        CAPTURE(entry.stored);
        REQUIRE_FALSE(EFI_ERROR(
            WriteVariable(u"StagedBootMode", board::StagedBootVendor, StoredVariable, BytesOf(entry.stored))));
        CHECK(board::TakeStagedBootMode() == entry.taken);
        // The first call uses up the request, so the second finds none. Without that, a staged
        // update would start again at each boot.
        CHECK(board::TakeStagedBootMode() == BOOT_WITH_FULL_CONFIGURATION);
    }
    // The number is an accepted one but is stored in one byte instead of four, so the size of the
    // variable has to be checked as well as its value.
    const uint8_t shortValue = 18;
    REQUIRE_FALSE(
        EFI_ERROR(WriteVariable(u"StagedBootMode", board::StagedBootVendor, StoredVariable, BytesOf(shortValue))));
    CHECK(board::TakeStagedBootMode() == BOOT_WITH_FULL_CONFIGURATION);
}
