// The board's update service: the facts an image carries, and what makes it refuse an image.
#include "board/drivers/setup_forms.h"
#include "board/update/firmware_facts.h"
#include "board/update/firmware_info.h"
#include "board/update/flash_store.h"
#include "board/update/update_service.h"
#include "board/update/volume_signature.h"
#include "common/services.h"
#include "generated/volume_fixture.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"
#include "uefi/hii_string.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Blob = std::vector<uint8_t>;

constexpr EFI_GUID FactsFile = "5E2A7C41-8B0D-4F63-9A1E-3D7F6B2C9084"_guid;

// REQUIRE ends the test when the text does not parse, so callers pass well-formed lines; broken
// ones go to ParseFirmwareFacts directly.
board::FirmwareFacts Facts(const std::string& text)
{
    const auto facts = board::ParseFirmwareFacts({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    REQUIRE(facts);
    return *facts;
}

// A sound volume of one block that holds a facts file.
Blob Volume(const std::string& facts)
{
    // 0xFF is the state of erased flash, so what the file does not cover counts as free space. The
    // first 72 bytes become the header and are zeroed, which also leaves the checksum field at
    // zero for the sum taken further down.
    Blob volume(4096, 0xFF);
    std::memset(volume.data(), 0, 72);
    const uint64_t length = volume.size();
    std::memcpy(volume.data() + 32, &length, 8);
    std::memcpy(volume.data() + 40, "_FVH", 4);
    volume[48] = 72;
    uint8_t* file = volume.data() + 72;
    std::memcpy(file, &FactsFile, 16);
    // The file size counts its own 24-byte header and the 4-byte section header. The line in Next
    // has 43 characters, which gives a section of 47 bytes and a file of 71.
    const uint32_t size = static_cast<uint32_t>(24 + 4 + facts.size());
    file[18] = 0x02;
    std::memcpy(file + 20, &size, 3);
    file[23] = 0xF8;
    // A section header packs a 24-bit size and, in the top byte, the type: 47 bytes of type 0x19
    // give 0x1900002F.
    const uint32_t section = static_cast<uint32_t>(4 + facts.size()) | 0x19u << 24;
    std::memcpy(file + 24, &section, 4);
    std::memcpy(file + 28, facts.data(), facts.size());
    uint16_t sum = 0;
    for (size_t i = 0; i < 72; i += 2)
        sum = static_cast<uint16_t>(sum + (volume[i] | volume[i + 1] << 8));
    // The 16-bit words of a sound header add up to zero, so the field takes the negated sum:
    // 0x1234 would give 0xEDCC.
    const uint16_t checksum = static_cast<uint16_t>(-sum);
    std::memcpy(volume.data() + 50, &checksum, 2);
    return volume;
}

// Sets the volume's length and seals its header again.
void Reseal(Blob& volume, uint64_t length)
{
    std::memcpy(volume.data() + 32, &length, 8);
    // The old checksum must be cleared before summing, or it would count towards the new one. The
    // length is written first because the sum covers it too.
    volume[50] = volume[51] = 0;
    uint16_t sum = 0;
    for (size_t i = 0; i < 72; i += 2)
        sum = static_cast<uint16_t>(sum + (volume[i] | volume[i + 1] << 8));
    const uint16_t checksum = static_cast<uint16_t>(-sum);
    std::memcpy(volume.data() + 50, &checksum, 2);
}

const Blob Signed(std::begin(VolumeSignedByBuildKey), std::end(VolumeSignedByBuildKey));
const Blob SignedByOther(std::begin(VolumeSignedByOtherKey), std::end(VolumeSignedByOtherKey));

// Gives the offset of the signature's bytes within the volume. It works because the section found
// is a view into the volume and not a copy, and the offset then also fits any unshortened copy of
// the same volume.
size_t SignatureAt(const Blob& volume)
{
    const ByteSpan signature = board::FindVolumeFileSection(volume, board::VolumeSignatureFile);
    REQUIRE(signature.size() == 256);
    return static_cast<size_t>(signature.data() - volume.data());
}

// The ways a signed volume stops being one: a byte changed in a file, in the free space or in the signature itself;
// another key's signature; no signature file; the volume cut short inside its signature.
std::vector<std::pair<std::string, Blob>> UnsignedVariants()
{
    std::vector<std::pair<std::string, Blob>> variants;
    Blob inFile = Signed;
    // The signature's own file and section headers take 28 bytes in front of it, so 40 bytes back
    // lies ahead of them.
    inFile[SignatureAt(Signed) - 40] ^= 0x01;
    variants.emplace_back("a byte of a file changed", inFile);
    Blob inFreeSpace = Signed;
    inFreeSpace.back() = 0x00;
    variants.emplace_back("a byte of the free space changed", inFreeSpace);
    Blob inSignature = Signed;
    inSignature[SignatureAt(Signed) + 100] ^= 0x80;
    variants.emplace_back("a byte of the signature changed", inSignature);
    variants.emplace_back("signed by another key", SignedByOther);
    // Keeps 128 of the signature's 256 bytes. Resealing then makes the header agree with the
    // shorter length, so the volume is refused for its signature and not as damaged, and nobody
    // follows the old length past the end of the buffer.
    Blob cut(Signed.begin(), Signed.begin() + static_cast<std::ptrdiff_t>(SignatureAt(Signed) + 128));
    Reseal(cut, cut.size());
    variants.emplace_back("cut short inside the signature", cut);
    return variants;
}

// Five fields parted by bars, among them the model first, version2 third, the date fourth and the
// version line last. Both lines name the same model, so an image with Next counts as one for the
// board that runs Current.
const std::string Current = "VK-X570 Pro|10|00|01/01/2026|1.14.1030.2026";
const std::string Next = "VK-X570 Pro|10|01|03/15/2027|1.15.1030.2027";

} // namespace

TEST_CASE("facts are read whole or not at all")
{
    const board::FirmwareFacts facts = Facts(Next);
    CHECK(std::string{facts.model} == "VK-X570 Pro");
    CHECK(std::string{facts.version2} == "01");
    CHECK(std::string{facts.versionLine} == "1.15.1030.2027");
    // In turn: no text, four fields instead of five, a second field of three characters, a model
    // too long for its field, and an empty second field.
    for (const char* broken : {"", "VK|10|01|03/15/2027", "VK|100|01|03/15/2027|1.15.1030.2027",
                               "a model name much longer than thirty-one characters|10|01|d|v", "VK||01|d|v"}) {
        CAPTURE(broken);
        CHECK_FALSE(board::ParseFirmwareFacts({reinterpret_cast<const uint8_t*>(broken), std::strlen(broken)}));
    }
    const Blob volume = Volume(Next);
    REQUIRE(board::FactsOfVolume(volume));
    CHECK(std::string{board::FactsOfVolume(volume)->date} == "03/15/2027");
}

TEST_CASE("an image is taken only when it is sound, fits, is the driver's own, is for this board and is signed")
{
    const board::FirmwareFacts next = Facts(Next);
    const board::FirmwareFacts running = Facts(Current);
    const auto described = board::FactsOfVolume(Signed);
    REQUIRE(described);
    // Comparing the whole structs bytewise means that two parses of the same line must also agree
    // in the bytes after each text.
    REQUIRE(std::memcmp(&*described, &next, sizeof(next)) == 0);
    CHECK(board::RefusalOf(Signed.data(), next, &running, 1 << 20) == nullptr);

    Blob damaged = Signed;
    // One flipped bit in the first 16 bytes upsets the header's sum; the volume is deliberately
    // not resealed.
    damaged[10] ^= 1;
    const Blob otherFacts = Volume(Current);
    const board::FirmwareFacts foreign = Facts("VK-B550 Lite|20|03|02/02/2027|2.03.1030.2027");
    const Blob foreignImage = Volume("VK-B550 Lite|20|03|02/02/2027|2.03.1030.2027");
    const Blob unsignedImage = Volume(Next);
    // The cases follow the order of the checks. The images with other facts and for another board
    // carry no signature either, yet they are refused for their earlier fault, so a reordering of
    // the checks in RefusalOf would show here.
    struct Case {
        const char* what;
        const Blob* image;
        const board::FirmwareFacts* facts;
        uint64_t capacity;
        const char* refusal;
    } cases[] = {
        {"no flash part", &Signed, &next, 0, "This board has no flash part to write."},
        {"too large for the part", &Signed, &next, 2048, "The image does not fit the flash part."},
        {"a damaged header", &damaged, &next, 1 << 20, "The image is damaged."},
        {"another image than the driver's", &otherFacts, &next, 1 << 20,
         "The image is not the one its update driver was made for."},
        {"another board", &foreignImage, &foreign, 1 << 20, "The image is for another board."},
        {"no signature", &unsignedImage, &next, 1 << 20, "The image is not signed by this board's key."},
    };
    for (const Case& refused : cases) {
        CAPTURE(refused.what);
        // RefusalOf gets a bare pointer without a size, so the extent of the image has to come
        // from its own header.
        const char* refusal = board::RefusalOf(refused.image->data(), *refused.facts, &running, refused.capacity);
        REQUIRE(refusal);
        CHECK(std::string{refusal} == refused.refusal);
    }
    for (const auto& variant : UnsignedVariants()) {
        CAPTURE(variant.first);
        const char* refusal = board::RefusalOf(variant.second.data(), next, &running, 1 << 20);
        REQUIRE(refusal);
        CHECK(std::string{refusal} == "The image is not signed by this board's key.");
    }
}

namespace {

// A flash part in memory: the name block, then room for a volume.
struct MemoryFlashPart {
    // 64 KiB in blocks of 512 bytes are 128 blocks, so the last one is number 127.
    EFI_BLOCK_IO_MEDIA media{1, false, true, false, false, false, 512, 0, (64 * 1024) / 512 - 1};
    EFI_BLOCK_IO_PROTOCOL protocol{};
    Blob bytes = Blob(64 * 1024, 0xFF);

    // Gets from the protocol back to the part that holds it by subtracting the member's offset.
    // The pointer must be the protocol member of a MemoryFlashPart; a copy of the protocol
    // elsewhere would lead to unrelated memory.
    static MemoryFlashPart& Of(EFI_BLOCK_IO_PROTOCOL* protocol)
    {
        return *reinterpret_cast<MemoryFlashPart*>(reinterpret_cast<uint8_t*>(protocol) -
                                                   offsetof(MemoryFlashPart, protocol));
    }

    MemoryFlashPart()
    {
        // The 16 bytes are the 15 characters and their terminator. The rest of the part stays
        // erased.
        std::memcpy(bytes.data(), "VELK FLASH PART", 16);
        // The protocol points at this object's own media, so a part must stay where it was built:
        // a copy would still refer to the original's.
        protocol.Media = &media;
        protocol.ReadBlocks = [](EFI_BLOCK_IO_PROTOCOL* self, uint32_t, EFI_LBA lba, size_t size, void* buffer) {
            std::memcpy(buffer, Of(self).bytes.data() + lba * 512, size);
            return EFI_SUCCESS;
        };
        protocol.WriteBlocks = [](EFI_BLOCK_IO_PROTOCOL* self, uint32_t, EFI_LBA lba, size_t size, const void* buffer) {
            std::memcpy(Of(self).bytes.data() + lba * 512, buffer, size);
            return EFI_SUCCESS;
        };
    }
};

} // namespace

TEST_CASE("the board starts from a flashed volume only while its signature holds")
{
    // Static because the protocol stays installed when the test ends, and the handle database
    // keeps pointing at it.
    static MemoryFlashPart part;
    REQUIRE_FALSE(EFI_ERROR(InstallProtocolOnNewHandle(EFI_BLOCK_IO_PROTOCOL::Guid, &part.protocol)));
    REQUIRE(board::FindFlashStore() == &part.protocol);
    const Blob builtIn = Volume(Current);

    // Past the name block the part is still erased, so there is no volume to choose and the very
    // span passed in comes back.
    const ByteSpan nothingFlashed = board::ChooseStartVolume(builtIn);
    CHECK(nothingFlashed.data() == builtIn.data());

    auto flash = [](const Blob& volume) {
        REQUIRE_FALSE(EFI_ERROR(board::WriteFlashedVolume(
            &part.protocol, volume, [](void*) {}, nullptr)));
    };
    flash(Signed);
    // The address shows that the built-in volume was not chosen, and the content that the flashed
    // one came back whole.
    const ByteSpan chosen = board::ChooseStartVolume(builtIn);
    CHECK(chosen.data() != builtIn.data());
    CHECK(Blob(chosen.begin(), chosen.end()) == Signed);

    auto variants = UnsignedVariants();
    variants.emplace_back("no signature", Volume(Next));
    // Each round writes over the volume before it, starting from the accepted one, so a choice
    // remembered from an earlier call would fail here.
    for (const auto& variant : variants) {
        CAPTURE(variant.first);
        flash(variant.second);
        const ByteSpan fallback = board::ChooseStartVolume(builtIn);
        CHECK(fallback.data() == builtIn.data());
        CHECK(fallback.size() == builtIn.size());
    }
}

TEST_CASE("the Main form shows the version and date of the firmware that runs, in every language")
{
    const Blob volume = Volume(Next);
    // The facts are published before the board starts, so the strings read below are those of a
    // board that came up with them in place.
    REQUIRE_FALSE(EFI_ERROR(board::PublishFirmwareFacts({volume.data(), volume.size()})));
    sim::StartBoard();
    const auto* strings = LocateProtocol<EFI_HII_STRING_PROTOCOL>();
    REQUIRE(strings);
    REQUIRE_FALSE(board::SetupFormsPackageLists().empty());
    const EFI_HII_HANDLE list = board::SetupFormsPackageLists()[0];
    for (const char* language : {"en-US", "de-DE", "ja-JP"}) {
        CAPTURE(language);
        // String 4000 shows the version line without its last part: 1.15.1030.2027 becomes
        // 1.15.1030. The first pair is spelled out because it fixes the type for the other.
        for (const auto& [id, shown] :
             {std::pair{EFI_STRING_ID{4000}, u"1.15.1030"}, {EFI_STRING_ID{4001}, u"03/15/2027"}}) {
            char16_t text[32] = {};
            // GetString takes the size in bytes and writes the actual one back, so it is set anew
            // for every string.
            size_t size = sizeof(text);
            REQUIRE_FALSE(EFI_ERROR(strings->GetString(strings, language, list, id, text, &size, nullptr)));
            CHECK(std::u16string{text} == shown);
        }
    }
}
