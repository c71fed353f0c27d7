/*
 * Reads the live memory timings, PHY settings and rail voltages from the hardware and turns them
 * into short texts for the tuning form. IsDramTimingItem must come first: it decides whether a key
 * has a readout and fills `present`, which the value functions consult before they touch a
 * channel's registers. FormatTuningValue then picks its path by column and platform variant:
 * voltages come from a protocol, variant 1 reads memory-mapped controller and PHY registers,
 * variants 2 to 5 go through an index and data pair. On variant 1 the channel selection is shared
 * hardware state, so each timing read selects its channel first.
 */
#include "frontend/readouts/memory_timings.h"

#include "common/format.h"
#include "common/hardware.h"
#include "common/pool.h"
#include "common/services.h"
#include "engine/hooks/board_hooks.h"
#include "protocols/voltage_readout.h"

#include <cstring>

namespace {

// Bus 0 of the memory-mapped PCI Express configuration space.
constexpr uint64_t ConfigWindow = 0xF8000000;

// Each device takes 0x8000 bytes and each function 0x1000, so Config(0x18, 2, 0x9C) is 0xF8000000
// + 0xC0000 + 0x2000 + 0x9C = 0xF80C209C.
constexpr uint64_t Config(uint32_t device, uint32_t function, uint32_t reg)
{
    return ConfigWindow + device * 0x8000 + function * 0x1000 + reg;
}

// Its low three bits decide which channel the function 2 registers below show; SelectChannel sets
// them.
constexpr uint64_t ChannelSelect = Config(0x18, 1, 0x10C);
constexpr uint64_t TimingBase = Config(0x18, 2, 0);
constexpr uint64_t PresenceA = Config(0x18, 2, 0x40);
constexpr uint64_t PresenceB = Config(0x18, 2, 0x48);
// An index and data pair: the register number goes into the index, whose top bit then reports that
// the data register holds the answer.
constexpr uint64_t PhyIndex = Config(0x18, 2, 0x98);
constexpr uint64_t PhyData = Config(0x18, 2, 0x9C);
// A second pair of this kind, which ReadNetwork uses without waiting for a ready bit.
constexpr uint64_t NetworkIndex = Config(0, 0, 0xB8);
constexpr uint64_t NetworkData = Config(0, 0, 0xBC);

constexpr uint32_t PhyReady = 0x80000000;
// Polls of the PHY index before a setting counts as unreadable (0); the PHY answers within a few.
constexpr uint32_t PhyPolls = 1000;
constexpr uint32_t PhyPollMicroseconds = 1;

// A nonzero value in the low seven bits of a probe counts as that channel being there.
constexpr uint32_t LowChannelProbe = 0x00050200;
constexpr uint32_t HighChannelProbe = 0x00150200;
constexpr uint32_t LowChannelBase = 0x50000;
constexpr uint32_t HighChannelBase = 0x150000;

// Keys whose two channels sit in one register, channel B in its upper part.
enum SharedKey : uint16_t {
    // Channel B's field begins at bit 16 for this key and at bit 8 for the next, whatever shift
    // their table rows hold.
    RefreshKey = 2060,
    TurnaroundKey = 2240,
    // Its field counts from 0; the form counts from 1.
    CommandRateKey = 2116,
};

// One field of a 32-bit register. The mask applies after the shift: {2054, 0x200, 0x3F, 24} takes
// bits 24 to 29 of register 0x200.
struct TimingField {
    uint16_t key;
    uint16_t reg;
    uint32_t mask;
    uint8_t shift;
};

// The memory controller's own registers (variant 1).
constexpr TimingField ControllerFields[] = {
    {2048, 0x200, 0x1F, 0}, {2050, 0x200, 0x1F, 8},   {2052, 0x200, 0x1F, 16},  {2054, 0x200, 0x3F, 24},
    {2116, 0x094, 0x1, 20}, {2056, 0x204, 0x7F, 0},   {2155, 0x204, 0xF, 24},   {2157, 0x204, 0xF, 8},
    {2163, 0x204, 0xF, 12}, {2058, 0x20C, 0xF, 8},    {2165, 0x20C, 0xF, 12},   {2153, 0x20C, 0x1F, 0},
    {2159, 0x22C, 0x1F, 0}, {2161, 0x204, 0x3F, 16},  {2060, 0x2A0, 0x7FF, 0},  {2175, 0x218, 0x3, 30},
    {2177, 0x218, 0xF, 24}, {2179, 0x218, 0xF, 16},   {2181, 0x218, 0xF, 8},    {2183, 0x218, 0xF, 0},
    {2185, 0x21C, 0xF, 28}, {2187, 0x21C, 0xF, 24},   {2189, 0x21C, 0x1F, 16},  {2191, 0x21C, 0x1F, 8},
    {2218, 0x214, 0xF, 16}, {2220, 0x214, 0xF, 8},    {2222, 0x214, 0xF, 0},    {2224, 0x20C, 0x7FF, 20},
    {2216, 0x094, 0x1, 15}, {2226, 0x208, 0x3FF, 20}, {2228, 0x208, 0xFFFF, 0}, {2230, 0x220, 0x3F, 8},
    {2232, 0x220, 0xF, 0},  {2234, 0x224, 0xFF, 24},  {2236, 0x224, 0xF, 8},    {2238, 0x224, 0x1F, 0},
    {2240, 0x228, 0xFF, 0}, {2244, 0x22C, 0xFF, 24},
};

// The same timings as the system-management network shows them (variants 2 to 5), by offset from a channel base.
constexpr TimingField NetworkFields[] = {
    {2048, 0x204, 0x3F, 0},  {2052, 0x208, 0x3F, 16}, {2054, 0x204, 0x7F, 8},   {2193, 0x204, 0x3F, 16},
    {2195, 0x204, 0x3F, 24}, {2163, 0x20C, 0x1F, 8},  {2157, 0x20C, 0x1F, 0},   {2246, 0x208, 0xFF, 0},
    {2248, 0x20C, 0x1F, 0},  {2250, 0x20C, 0x1F, 8},  {2252, 0x210, 0x7F, 0},   {2254, 0x214, 0x1F, 8},
    {2256, 0x214, 0x7F, 16}, {2258, 0x218, 0x7F, 0},  {2260, 0x21C, 0xFFF, 20}, {2262, 0x220, 0xF, 24},
    {2264, 0x224, 0xF, 24},  {2266, 0x260, 0x7FF, 0}, {2268, 0x260, 0x7FF, 11}, {2270, 0x260, 0x3FF, 22},
    {2272, 0x214, 0x3F, 0},  {2274, 0x20C, 0x1F, 24}, {2276, 0x228, 0x1F, 8},   {2278, 0x228, 0xF, 0},
    {2280, 0x224, 0xF, 16},  {2282, 0x224, 0xF, 8},   {2284, 0x224, 0xF, 0},    {2286, 0x220, 0xF, 16},
    {2288, 0x220, 0xF, 8},   {2290, 0x220, 0xF, 0},   {2292, 0x254, 0x1F, 24},
};

// One setting behind the PHY's index register. Its field starts at bit 0, so a mask is enough.
struct PhyField {
    uint16_t key;
    uint32_t index;
    uint32_t mask;
};

constexpr PhyField PhyFields[] = {
    {2118, 0x00003041, 0x3F}, {2119, 0x00209041, 0x3F}, {2120, 0x00004041, 0x3F}, {2121, 0x00102041, 0x3F},
    {2122, 0x00010041, 0x7F}, {2123, 0x00018041, 0x7F}, {2124, 0x0001B04D, 0xF},
};
// Keys from this one on are looked up in Terminations, lower ones in DriveStrengths; a new row of
// PhyFields must keep to that split.
constexpr uint16_t FirstTerminationKey = 2122;

// A raw register code and its text, padded to five characters to line up with the %5d of the
// timings.
struct Impedance {
    uint32_t value;
    const char16_t* text;
};

constexpr Impedance DriveStrengths[] = {
    {0, u"    0"}, {1, u"  120"}, {3, u"   60"}, {7, u"   40"}, {15, u"   30"}, {31, u"   24"}, {63, u"   20"},
};

constexpr Impedance Terminations[] = {
    {0, u"    0"},   {1, u"  480"},   {4, u"  240"},   {5, u"  160"},   {12, u"  120"},
    {13, u"   96"},  {15, u"   80"},  {21, u"   68"},  {48, u"   60"},  {49, u" 53.3"},
    {52, u"   48"},  {53, u" 43.6"},  {112, u"   40"}, {113, u" 36.9"}, {116, u" 34.3"},
    {117, u"   32"}, {124, u"   30"}, {125, u" 28.2"}, {127, u" 26.7"},
};

// Which channels the controller has; refreshed by IsDramTimingItem.
bool present[2] = {false, false};

struct Platform {
    uint8_t variant;
    uint8_t flag;
};

// The structure starts zeroed, so if the call leaves it untouched the variant is 0, which takes
// neither timing path.
Platform ReadPlatform()
{
    Platform platform{};
    ReadPlatformVariant(&platform.variant, &platform.flag);
    return platform;
}

bool UsesNetwork(uint8_t variant)
{
    return variant >= 2 && variant <= 5;
}

// Reads, changes and writes back, so the bits above the low three stay as they were. Channel 0
// clears all three; channel 1 clears bits 1 and 2 and sets bit 0. The selection stays in force
// after the caller's read.
void SelectChannel(uint8_t channel)
{
    const uint32_t value = hardware::ReadMemory32(ChannelSelect);
    hardware::WriteMemory32(ChannelSelect, channel == 0 ? value & ~0x7u : (value & ~0x6u) | 1u);
}

// The address must be written before the data is read, and nothing else may use the index register
// in between.
uint32_t ReadNetwork(uint32_t address)
{
    hardware::WriteMemory32(NetworkIndex, address);
    return hardware::ReadMemory32(NetworkData);
}

// Variants 3 and 4 have channel A at the low base, 2 and 5 at the high one. For variant 3 and
// channel 1 the comparison is false == true, which gives HighChannelBase.
uint32_t NetworkBase(uint8_t variant, uint8_t channel)
{
    const bool lowFirst = variant == 3 || variant == 4;
    return (channel == 0) == lowFirst ? LowChannelBase : HighChannelBase;
}

template <typename Row, size_t Count>
bool InTable(const Row (&table)[Count], uint16_t key)
{
    for (const Row& row : table)
        if (row.key == key)
            return true;
    return false;
}

// Stops after TuningValueLength characters, so the destination needs room for one more, the
// terminator.
void Copy(char16_t* text, const char16_t* source)
{
    size_t i = 0;
    for (; source[i] && i < TuningValueLength; ++i)
        text[i] = source[i];
    text[i] = 0;
}

} // namespace

// Probes the channels before it looks up the key, so `present` is refreshed even when the key
// turns out to be a voltage or no readout at all. *columns is written only when the result is
// true.
bool IsDramTimingItem(uint16_t key, uint8_t* columns)
{
    const Platform platform = ReadPlatform();
    if (platform.variant == 1) {
        for (uint8_t channel = 0; channel < 2; ++channel) {
            SelectChannel(channel);
            // Either presence register is enough. Both are read with the channel selected, so the
            // selection has to come first.
            present[channel] = hardware::ReadMemory32(PresenceA) != 0 || hardware::ReadMemory32(PresenceB) != 0;
        }
        if (InTable(ControllerFields, key) || InTable(PhyFields, key)) {
            *columns = 1;
            return true;
        }
    } else if (UsesNetwork(platform.variant)) {
        // The same pairing as in NetworkBase. The two must agree, or a channel's presence would be
        // judged by the other channel's probe.
        const bool lowFirst = platform.variant == 3 || platform.variant == 4;
        const bool low = (ReadNetwork(LowChannelProbe) & 0x7F) != 0;
        const bool high = (ReadNetwork(HighChannelProbe) & 0x7F) != 0;
        present[0] = lowFirst ? low : high;
        present[1] = lowFirst ? high : low;
        if (InTable(NetworkFields, key)) {
            *columns = 1;
            return true;
        }
    }
    for (const VoltageRail& rail : VoltageRails) {
        if (rail.key == key) {
            *columns = VoltageColumn;
            return true;
        }
    }
    return false;
}

// Sets *found to 1 for a key of ControllerFields and leaves it alone otherwise, so the caller must
// clear it first.
uint32_t ReadDramTimingValue(uint16_t key, uint8_t channel, uint8_t* found)
{
    uint32_t value = 0;
    for (const TimingField& row : ControllerFields) {
        if (row.key != key)
            continue;
        *found = 1;
        // The range test stands first because `present` has only two entries.
        if (channel < 2 && present[channel]) {
            SelectChannel(channel);
            const uint32_t reg = hardware::ReadMemory32(TimingBase + row.reg);
            uint8_t shift = row.shift;
            // For the shared keys the channel decides the shift. With key 2240, channel 1 and a
            // register of 0x2C16, (0x2C16 >> 8) & 0xFF gives 0x2C, that is 44.
            if (key == RefreshKey)
                shift = channel == 0 ? 0 : 16;
            else if (key == TurnaroundKey)
                shift = channel == 0 ? 0 : 8;
            value = (reg >> shift) & row.mask;
        }
        // A register bit of 0 is thus shown as 1 and a bit of 1 as 2.
        if (key == CommandRateKey)
            value += 1;
    }
    return value;
}

// Reads one PHY setting and, given a buffer of TuningValueLength + 1 characters, writes its
// impedance text there. A key outside PhyFields returns 0 and leaves the text as it is.
uint32_t FormatDramPhyValue(uint16_t key, uint8_t channel, char16_t** text)
{
    uint32_t value = 0;
    bool known = false;
    for (const PhyField& row : PhyFields) {
        if (row.key != key)
            continue;
        known = true;
        if (channel >= 2 || !present[channel])
            continue;
        SelectChannel(channel);
        hardware::WriteMemory32(PhyIndex, row.index);
        bool ready = false;
        // Stalls for at most 1000 microseconds in all. The data register is read only after the
        // ready bit was seen.
        for (uint32_t poll = 0; poll < PhyPolls && !ready; ++poll) {
            ready = (hardware::ReadMemory32(PhyIndex) & PhyReady) != 0;
            if (!ready)
                BootServices->Stall(PhyPollMicroseconds);
        }
        value = ready ? hardware::ReadMemory32(PhyData) & row.mask : 0;
    }
    if (!known || !text || !*text)
        return value;
    const bool termination = key >= FirstTerminationKey;
    const Impedance* table = termination ? Terminations : DriveStrengths;
    const size_t count = termination ? std::size(Terminations) : std::size(DriveStrengths);
    // Stands for a raw code that has no row in the table.
    const char16_t* shown = u"    0";
    for (size_t i = 0; i < count; ++i)
        if (table[i].value == value)
            shown = table[i].text;
    Copy(*text, shown);
    return value;
}

// Frees the old text before it allocates, so a copy of the old pointer is stale afterwards. The
// new buffer starts zeroed, so an early return leaves an empty string; a failed allocation leaves
// *text null.
void FormatTuningValue(uint16_t key, uint8_t column, char16_t** text)
{
    if (!text)
        return;
    FreePoolAndNull(*text);
    *text = static_cast<char16_t*>(AllocZeroedPool((TuningValueLength + 1) * sizeof(char16_t)));
    if (!*text)
        return;
    const std::span<char16_t> out{*text, TuningValueLength + 1};
    const Platform platform = ReadPlatform();
    // Tested before the range check below, which would turn VoltageColumn away.
    if (column == VoltageColumn) {
        uint64_t millivolts = 0;
        for (const VoltageRail& rail : VoltageRails) {
            if (rail.key != key)
                continue;
            auto* readout = LocateProtocol<VOLTAGE_READOUT_PROTOCOL>(rail.guid);
            if (!readout || !readout->ReadMillivolts || EFI_ERROR(readout->ReadMillivolts(&millivolts)))
                millivolts = 0;
        }
        // 1050 millivolts split into 1 and 50, and the zero padding makes that 1.050V rather than
        // 1.50V.
        FormatWideString(out, u"%d.%03dV", static_cast<uint32_t>(millivolts / 1000),
                         static_cast<uint32_t>(millivolts % 1000));
        return;
    }
    if (column > 1)
        return;
    if (platform.variant == 1) {
        uint8_t found = 0;
        // The controller table is tried first. A key that is not in it goes to the PHY, which
        // writes its own text into *text, so only controller values are formatted here.
        uint32_t value = ReadDramTimingValue(key, column, &found);
        if (!found)
            value = FormatDramPhyValue(key, column, text);
        // Blanks the text of an absent channel, also where the PHY path has already written its 0.
        if (!present[column])
            (*text)[0] = 0;
        else if (found)
            FormatWideString(out, u"%5d", value);
    } else if (UsesNetwork(platform.variant)) {
        uint32_t value = 0;
        for (const TimingField& row : NetworkFields) {
            if (row.key == key && present[column])
                value = (ReadNetwork(NetworkBase(platform.variant, column) + row.reg) >> row.shift) & row.mask;
        }
        if (present[column])
            FormatWideString(out, u"%5d", value);
    }
}
