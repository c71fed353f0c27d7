// The stock firmware's own menu, a hidden boot option of a file in a firmware volume, is taken away at every start,
// whether the order lists it or not; the systems' own hidden options stay.
#include "tests/firmware/hardware.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/nvram.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace fixture;

namespace {

constexpr uint32_t ActiveHiddenApplication = 0x109;

// A load option whose path is one node of a firmware-volume file, or of a file path, and the end node.
std::vector<uint8_t> Option(uint32_t attributes, std::u16string_view description, bool inFirmwareVolume)
{
    std::vector<uint8_t> path;
    if (inFirmwareVolume) {
        path = {4, 6, 20, 0};
        path.resize(20, 0x5A); // the file's GUID
    } else {
        const std::u16string file = u"\\EFI\\SYSTEM\\LOADER.EFI";
        const size_t size = 4 + (file.size() + 1) * 2;
        path = {4, 4, static_cast<uint8_t>(size), 0};
        path.resize(size, 0);
        std::memcpy(path.data() + 4, file.data(), file.size() * 2);
    }
    path.insert(path.end(), {0x7F, 0xFF, 4, 0});
    std::vector<uint8_t> option(6);
    std::memcpy(option.data(), &attributes, 4);
    const auto length = static_cast<uint16_t>(path.size());
    std::memcpy(option.data() + 4, &length, 2);
    for (const char16_t c : description)
        option.insert(option.end(), {static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8)});
    option.insert(option.end(), {0, 0});
    option.insert(option.end(), path.begin(), path.end());
    return option;
}

// One start with the menu option listed in the order or not.
void StartWithMenuOption(bool listed)
{
    SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0xFF, 0xFF});
    AddBootOption(1);
    SeedVariable(u"Boot0000", EFI_GLOBAL_VARIABLE, Option(ActiveHiddenApplication, u"UiApp", true));
    SeedVariable(u"Boot0005", EFI_GLOBAL_VARIABLE, Option(0x9, u"Recovery", false));
    SeedOrder(u"BootOrder", listed ? std::vector<uint16_t>{1, 0, 5} : std::vector<uint16_t>{1, 5});
    sim::PowerOn();
    REQUIRE(sim::RunUntil([] { return sim::LogContains("Setup: POST manager installed"); }));
    sim::RunFor(500);
    CHECK(sim::FindVariable(u"Boot0000", EFI_GLOBAL_VARIABLE) == nullptr);
    CHECK(sim::FindVariable(u"Boot0005", EFI_GLOBAL_VARIABLE) != nullptr);
    const std::vector<uint16_t> order = StoredOrder();
    CHECK(std::find(order.begin(), order.end(), uint16_t{0}) == order.end());
    CHECK(std::find(order.begin(), order.end(), uint16_t{5}) != order.end());
}

} // namespace

TEST_CASE("the firmware's own menu option that the order lists goes at the start, and a system's hidden one stays")
{
    StartWithMenuOption(true);
}

// The stock firmware makes it anew at a start after a reset without listing it; the setup would list it again.
TEST_CASE("the firmware's own menu option that the order leaves out goes at the start too")
{
    StartWithMenuOption(false);
}
