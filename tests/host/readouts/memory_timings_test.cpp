/*
 * Plays a memory controller to the readout code and checks the text that comes back for tuning
 * keys. A case builds a Controller, which starts the board and driver, sets the variant and hooks
 * memory writes, then fills its register maps and asks for texts. The hook looks in the maps at
 * the moment a select or index register is written, so a map must be filled before the read that
 * needs it. The voltage case sets the board's rail readings instead.
 */
#include "board/devices/board_devices.h"
#include "common/pool.h"
#include "frontend/board_data/board_data.h"
#include "frontend/readouts/memory_timings.h"
#include "tests/firmware/hardware.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/test.h"

#include <map>
#include <string>

namespace {

constexpr uint64_t Select = 0xF80C110C;
constexpr uint64_t Function2 = 0xF80C2000;
constexpr uint64_t PhyIndex = 0xF80C2098;
constexpr uint64_t PhyData = 0xF80C209C;
constexpr uint64_t NetworkIndex = 0xF80000B8;
constexpr uint64_t NetworkData = 0xF80000BC;

uint32_t Read32(uint64_t address)
{
    return hardware::ReadMemory32(address);
}

void Poke32(uint64_t address, uint32_t value)
{
    // Lowest byte first, so 0x02BC0123 is stored as 23 01 BC 02.
    for (int i = 0; i < 4; ++i)
        sim::TheHardware().memory[address + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A memory controller behind the configuration window: two channels of registers behind the select register, a PHY
// that answers (or never does), and the system-management network's index and data pair.
struct Controller {
    std::map<uint32_t, uint32_t> channel[2]; // function 2 registers by offset
    std::map<uint32_t, uint32_t> phy[2];     // by index value
    std::map<uint32_t, uint32_t> network;    // by address
    bool phyAnswers = true;

    explicit Controller(uint8_t variant)
    {
        sim::StartBoard();
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        board::SetPlatformVariantRegister(variant);
        // The hook holds a pointer to this object, so the destructor has to remove it before the
        // object is gone.
        sim::TheHardware().afterMemoryWrite = [this](uint64_t address) { Written(address); };
    }
    ~Controller() { sim::TheHardware().afterMemoryWrite = nullptr; }

    uint8_t Selected() const { return Read32(Select) & 1; }

    void Written(uint64_t address)
    {
        if (address == Select) {
            for (const auto& [offset, value] : channel[Selected()])
                Poke32(Function2 + offset, value);
            // Offsets that only the other channel has are cleared, or its values would still show
            // after the switch.
            for (const auto& [offset, value] : channel[1 - Selected()])
                if (!channel[Selected()].contains(offset))
                    Poke32(Function2 + offset, 0);
        } else if (address == PhyIndex) {
            // Bit 31 is the answer flag, not part of the index. The data is stored even when
            // phyAnswers is false, so a reading of 0 then comes from the missing flag and not from
            // missing data.
            const uint32_t index = Read32(PhyIndex) & 0x7FFFFFFF;
            Poke32(PhyData, phy[Selected()][index]);
            if (phyAnswers)
                Poke32(PhyIndex, index | 0x80000000);
        } else if (address == NetworkIndex) {
            // An address the map does not hold reads as 0, the value operator[] adds it with.
            Poke32(NetworkData, network[Read32(NetworkIndex)]);
        }
    }
};

std::u16string Column(uint16_t key, uint8_t column)
{
    // The text is a pool buffer that the caller must free, so it is copied first. The null start
    // lets REQUIRE catch a call that gives no text.
    char16_t* text = nullptr;
    FormatTuningValue(key, column, &text);
    REQUIRE(text);
    std::u16string copy{text};
    FreePoolBuffer(text);
    return copy;
}

// Presets the count to 7, which no accepted key gives here, so that a refused key can be seen to
// leave it alone.
bool IsReadout(uint16_t key, uint8_t* columns)
{
    *columns = 7;
    return IsDramTimingItem(key, columns);
}

} // namespace

TEST_CASE("the controller's own registers give each channel's timings")
{
    Controller controller(1);
    // Timings are fields of a register: in 0x16141312 the low byte 0x12 is 18 for key 2048 and the
    // top byte 0x16 is 22 for key 2054. Bit 20 of 0x094 is the command rate less one.
    controller.channel[0] = {{0x40, 1}, {0x200, 0x16141312}, {0x2A0, 0x02BC0123}, {0x228, 0x3412}, {0x094, 0}};
    controller.channel[1] = {{0x48, 1}, {0x200, 0x1A191817}, {0x2A0, 0x02BC0123}, {0x228, 0x3412}, {0x094, 1 << 20}};
    uint8_t columns = 0;
    CHECK(IsReadout(2048, &columns));
    CHECK(columns == 1);
    CHECK(Column(2048, 0) == u"   18");
    CHECK(Column(2048, 1) == u"   23");
    CHECK(Column(2054, 0) == u"   22");
    // Two channels in one register: channel B in the upper half or the second byte.
    CHECK(Column(2060, 0) == u"  291");
    CHECK(Column(2060, 1) == u"  700");
    CHECK(Column(2240, 0) == u"   18");
    CHECK(Column(2240, 1) == u"   52");
    // The command rate counts from 1.
    CHECK(Column(2116, 0) == u"    1");
    CHECK(Column(2116, 1) == u"    2");
    // Keys of the other controller form are not readouts here.
    CHECK_FALSE(IsReadout(2246, &columns));
    CHECK(columns == 7);
}

TEST_CASE("a channel that is not fitted shows nothing")
{
    Controller controller(1);
    controller.channel[0] = {{0x40, 1}, {0x094, 0}};
    controller.channel[1] = {{0x40, 0}, {0x48, 0}}; // an empty bus would read as all ones
    uint8_t columns = 0;
    CHECK(IsReadout(2116, &columns));
    CHECK(Column(2116, 0) == u"    1");
    CHECK(Column(2116, 1) == u"");
    CHECK(Column(2122, 1) == u"");
}

TEST_CASE("PHY settings show as impedances, and a PHY that never answers reads as 0")
{
    Controller controller(1);
    controller.channel[0] = {{0x40, 1}};
    controller.phy[0] = {{0x00018041, 49}, {0x00010041, 50}, {0x00003041, 0x47}};
    uint8_t columns = 0;
    CHECK(IsReadout(2123, &columns));
    CHECK(Column(2123, 0) == u" 53.3");
    CHECK(Column(2122, 0) == u"    0"); // 50 is no termination value
    CHECK(Column(2118, 0) == u"   40"); // 0x47 masked to 7
    char16_t buffer[81] = {};
    char16_t* text = buffer;
    // The return value is the raw PHY setting; the buffer gets the printed form.
    CHECK(FormatDramPhyValue(2123, 0, &text) == 49);
    controller.phyAnswers = false;
    CHECK(FormatDramPhyValue(2123, 0, &text) == 0);
    CHECK(std::u16string{buffer} == u"    0");
    CHECK(Column(9999, 0) == u"");
}

TEST_CASE("the system-management network gives the timings on variants 2 to 5, channels by variant")
{
    const struct {
        uint8_t variant;
        uint32_t aBase;
    } cases[] = {{3, 0x50000}, {4, 0x50000}, {2, 0x150000}, {5, 0x150000}};
    for (const auto& each : cases) {
        CAPTURE(each.variant);
        Controller controller(each.variant);
        // Only the channel at the A base answers its probe.
        const uint32_t bBase = each.aBase ^ 0x100000;
        // In 0x131A the low byte 0x1A is 26 for key 2048, and 0x13 above it is 19 for key 2054.
        controller.network = {{each.aBase + 0x200, 0x11}, {each.aBase + 0x204, 0x0000131A}, {bBase + 0x200, 0x80}};
        uint8_t columns = 0;
        CHECK(IsReadout(2246, &columns));
        CHECK(columns == 1);
        CHECK(Column(2048, 0) == u"   26");
        CHECK(Column(2054, 0) == u"   19");
        CHECK(Column(2048, 1) == u"");
        CHECK(Column(2246, 0) == u"    0");
        CHECK_FALSE(IsReadout(2116, &columns));
    }
}

TEST_CASE("voltage readouts show volts with three decimals, 0.000V without their rail")
{
    Controller controller(0);
    uint8_t columns = 0;
    CHECK(IsReadout(1872, &columns));
    // For a voltage the count is a marker, which is passed back as the column when the text is
    // asked for.
    CHECK(columns == VoltageColumn);
    CHECK_FALSE(IsReadout(2048, &columns));
    // 1005 and 1050 would look alike or wrong if the decimals lost their leading zero.
    const std::pair<uint64_t, std::u16string_view> cases[] = {
        {1005, u"1.005V"}, {1050, u"1.050V"}, {1200, u"1.200V"}, {0, u"0.000V"}, {12345, u"12.345V"},
    };
    for (const auto& [millivolts, text] : cases) {
        board::Readings().drifting = false;
        board::Readings().railMv[0] = millivolts;
        CHECK(Column(1872, VoltageColumn) == text);
    }
    CHECK(Column(1234, VoltageColumn) == u"0.000V");
}
