// The board's update service: the facts an image carries, and what makes it refuse an image.
#include "board/drivers/setup_forms.h"
#include "board/update/firmware_facts.h"
#include "board/update/firmware_info.h"
#include "board/update/update_service.h"
#include "common/services.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"
#include "uefi/hii_string.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Blob = std::vector<uint8_t>;

constexpr EFI_GUID FactsFile = "5E2A7C41-8B0D-4F63-9A1E-3D7F6B2C9084"_guid;

board::FirmwareFacts Facts(const std::string& text)
{
    const auto facts = board::ParseFirmwareFacts({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    REQUIRE(facts);
    return *facts;
}

// A sound volume of one block that holds a facts file.
Blob Volume(const std::string& facts)
{
    Blob volume(4096, 0xFF);
    std::memset(volume.data(), 0, 72);
    const uint64_t length = volume.size();
    std::memcpy(volume.data() + 32, &length, 8);
    std::memcpy(volume.data() + 40, "_FVH", 4);
    volume[48] = 72;
    uint8_t* file = volume.data() + 72;
    std::memcpy(file, &FactsFile, 16);
    const uint32_t size = static_cast<uint32_t>(24 + 4 + facts.size());
    file[18] = 0x02;
    std::memcpy(file + 20, &size, 3);
    file[23] = 0xF8;
    const uint32_t section = static_cast<uint32_t>(4 + facts.size()) | 0x19u << 24;
    std::memcpy(file + 24, &section, 4);
    std::memcpy(file + 28, facts.data(), facts.size());
    uint16_t sum = 0;
    for (size_t i = 0; i < 72; i += 2)
        sum = static_cast<uint16_t>(sum + (volume[i] | volume[i + 1] << 8));
    const uint16_t checksum = static_cast<uint16_t>(-sum);
    std::memcpy(volume.data() + 50, &checksum, 2);
    return volume;
}

const std::string Current = "VK-X570 Pro|10|00|01/01/2026|1.14.1030.2026";
const std::string Next = "VK-X570 Pro|10|01|03/15/2027|1.15.1030.2027";

} // namespace

TEST_CASE("facts are read whole or not at all")
{
    const board::FirmwareFacts facts = Facts(Next);
    CHECK(std::string{facts.model} == "VK-X570 Pro");
    CHECK(std::string{facts.version2} == "01");
    CHECK(std::string{facts.versionLine} == "1.15.1030.2027");
    for (const char* broken : {"", "VK|10|01|03/15/2027", "VK|100|01|03/15/2027|1.15.1030.2027",
                               "a model name much longer than thirty-one characters|10|01|d|v", "VK||01|d|v"}) {
        CAPTURE(broken);
        CHECK_FALSE(board::ParseFirmwareFacts({reinterpret_cast<const uint8_t*>(broken), std::strlen(broken)}));
    }
    const Blob volume = Volume(Next);
    REQUIRE(board::FactsOfVolume(volume));
    CHECK(std::string{board::FactsOfVolume(volume)->date} == "03/15/2027");
}

TEST_CASE("an image is taken only when it is sound, fits, is the driver's own and is for this board")
{
    const board::FirmwareFacts next = Facts(Next);
    const board::FirmwareFacts running = Facts(Current);
    const Blob good = Volume(Next);
    CHECK(board::RefusalOf(good.data(), next, &running, 1 << 20) == nullptr);

    Blob damaged = good;
    damaged[10] ^= 1;
    Blob otherFacts = Volume(Current);
    const board::FirmwareFacts foreign = Facts("VK-B550 Lite|20|03|02/02/2027|2.03.1030.2027");
    const Blob foreignImage = Volume("VK-B550 Lite|20|03|02/02/2027|2.03.1030.2027");
    struct Case {
        const char* what;
        const Blob* image;
        const board::FirmwareFacts* facts;
        uint64_t capacity;
    } cases[] = {
        {"no flash part", &good, &next, 0},
        {"too large for the part", &good, &next, 2048},
        {"a damaged header", &damaged, &next, 1 << 20},
        {"another image than the driver's", &otherFacts, &next, 1 << 20},
        {"another board", &foreignImage, &foreign, 1 << 20},
    };
    for (const Case& refused : cases) {
        CAPTURE(refused.what);
        CHECK(board::RefusalOf(refused.image->data(), *refused.facts, &running, refused.capacity) != nullptr);
    }
}

TEST_CASE("the Main form shows the version and date of the firmware that runs, in every language")
{
    const Blob volume = Volume(Next);
    REQUIRE_FALSE(EFI_ERROR(board::PublishFirmwareFacts({volume.data(), volume.size()})));
    sim::StartBoard();
    const auto* strings = LocateProtocol<EFI_HII_STRING_PROTOCOL>();
    REQUIRE(strings);
    REQUIRE_FALSE(board::SetupFormsPackageLists().empty());
    const EFI_HII_HANDLE list = board::SetupFormsPackageLists()[0];
    for (const char* language : {"en-US", "de-DE", "ja-JP"}) {
        CAPTURE(language);
        for (const auto& [id, shown] :
             {std::pair{EFI_STRING_ID{4000}, u"1.15.1030"}, {EFI_STRING_ID{4001}, u"03/15/2027"}}) {
            char16_t text[32] = {};
            size_t size = sizeof(text);
            REQUIRE_FALSE(EFI_ERROR(strings->GetString(strings, language, list, id, text, &size, nullptr)));
            CHECK(std::u16string{text} == shown);
        }
    }
}
