/*
 * Checks the texts and settings that the setup screen shows about the board, against a simulated
 * machine. Most tests build a Board, which starts the machine, loads the variable cache and hands
 * out pointers into the cached variables; a test then changes those bytes or the simulated
 * readings and looks at what the next call gives. The readings and the cache are shared state that
 * outlives a single call, so the order of steps within a test matters. Texts come back as pool
 * buffers that the test frees. The capsule search at the end needs no settings and works on a HOB
 * list of its own.
 */
#include "board/devices/board_devices.h"
#include "common/services.h"
#include "engine/hooks.h"
#include "engine/text/languages.h"
#include "engine/variables/variable_cache.h"
#include "frontend/board_data/board_data.h"
#include "protocols/memory_module_info.h"
#include "protocols/voltage_readout.h"
#include "tests/firmware/machine.h"
#include "tests/host/support/cached_variables.h"
#include "tests/host/support/test.h"
#include "uefi/hob.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Colour prefixes as the formatters emit them. A reading within its limits carries none, so a
// missing prefix is part of what the tests compare.
const std::u16string Grey = u"\x1b[;37;m";
const std::u16string White = u"\x1b[;45;m";
const std::u16string Red = u"\x1b[;42;m";

// The pointers lead into the variable cache itself, so a byte written through them is what the
// code under test reads next, with no reload. The sizes cover the highest offsets the tests use,
// such as byte 20 of the 21 in oc.
struct Board {
    uint8_t* setup;
    uint8_t* ventu;
    uint8_t* oc;

    Board()
    {
        sim::StartBoard();
        REQUIRE(sim::StartDriver() == EFI_SUCCESS);
        // With drift on, the readings could move between a test setting them and the text being
        // made.
        board::Readings().drifting = false;
        RunHook(HOOK_SETUP_ENTERED);
        // The cache has to be loaded before its bytes can be fetched, and InitBoardData runs last,
        // when the three variables are in place.
        REQUIRE(LoadVariableCache() == EFI_SUCCESS);
        setup = fixture::CachedBytes(u"Setup", 455);
        ventu = fixture::CachedBytes(u"Ventu", 40);
        oc = fixture::CachedBytes(u"VARSTORE_OCMR_SETTINGS_NAME", 21);
        InitBoardData();
    }
};

// Starts from a null pointer, copies the text and frees the buffer, so callers have nothing to
// release. An id that yields no text gives "<null>", while the status is still expected to be
// success.
std::u16string Info(uint32_t id, uint64_t* raw = nullptr)
{
    char16_t* text = nullptr;
    CHECK(FormatInfoText(id, &text, raw) == EFI_SUCCESS);
    std::u16string copy = text ? std::u16string{text} : u"<null>";
    FreePoolBuffer(text);
    return copy;
}

} // namespace

TEST_CASE("ratios drop the fraction's trailing zeros and keep its leading ones")
{
    // Ratios are in thousandths: 3050 is 3 and 050, whose last zero goes and whose first stays,
    // giving 3.05x. With no fraction left the point goes too.
    const std::pair<uint32_t, std::u16string_view> cases[] = {
        {3000, u"3x"}, {3250, u"3.25x"}, {3500, u"3.5x"}, {3125, u"3.125x"}, {3050, u"3.05x"}, {36250, u"36.25x"},
    };
    for (const auto& [ratio, text] : cases) {
        char16_t out[24] = {};
        FormatRatio(ratio, out, std::size(out));
        CHECK(std::u16string_view{out} == text);
    }
}

TEST_CASE("a long processor name breaks at the last blank of its first 38 characters")
{
    // The first name has 37 characters and stays as it is despite its blank. The second is longer
    // but has no blank among its first 38. In the third the blanks are at 9 and 29, and the one at
    // 29 becomes the line break.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(18, 'a') + " " + std::string(18, 'b'), std::string(18, 'a') + " " + std::string(18, 'b')},
        {std::string(40, 'a') + " " + std::string(4, 'b'), std::string(40, 'a') + " " + std::string(4, 'b')},
        {std::string(9, 'a') + " " + std::string(19, 'b') + " " + std::string(20, 'c'),
         std::string(9, 'a') + " " + std::string(19, 'b') + "\n" + std::string(20, 'c')},
    };
    for (auto [name, wrapped] : cases) {
        // The name is changed in place, and its length stays the same because a blank is swapped
        // for a line feed. The loop takes its pairs by value to have a writable copy.
        WrapProcessorName(name.data());
        CHECK(name == wrapped);
    }
}

TEST_CASE("readings past their limits are red, and a reading that moves shows at the next call")
{
    Board board;
    auto& readings = board::Readings();
    const size_t memoryRail = 2;
    // Ties the index used in railMv to the memory rail; if the table were reordered, the cases for
    // id 10 would otherwise set another rail.
    REQUIRE(VoltageRails[memoryRail].guid == MemoryVoltageRail);
    struct Case {
        uint32_t id;
        std::function<void()> set;
        std::u16string text;
    };
    // Each limit is tested on both sides. Voltages are red past the limit (1630 mV passes, 1631
    // does not), temperatures already at it (850 tenths). Tenths of a degree are cut off and not
    // rounded, so 849 shows as 84. The 12 V rail has a limit at either end, 10800 and 13200.
    const Case cases[] = {
        {5, [&] { readings.coreMv = 1630; }, u"1.630 V"},
        {5, [&] { readings.coreMv = 1631; }, Red + u"1.631 V"},
        {6, [&] { readings.processorTenths = 849; }, u"84\u00b0C"},
        {6, [&] { readings.processorTenths = 850; }, Red + u"85\u00b0C"},
        {7, [&] { readings.boardTenths = 599; }, u"59\u00b0C"},
        {7, [&] { readings.boardTenths = 600; }, Red + u"60\u00b0C"},
        {10, [&] { readings.railMv[memoryRail] = 2000; }, u"2.000 V"},
        {10, [&] { readings.railMv[memoryRail] = 2001; }, Red + u"2.001 V"},
        {15, [&] { readings.rail12vMv = 10800; }, u"10.800 V"},
        {15, [&] { readings.rail12vMv = 13200; }, u"13.200 V"},
        {15, [&] { readings.rail12vMv = 10799; }, Red + u"10.799 V"},
        {15, [&] { readings.rail12vMv = 13201; }, Red + u"13.201 V"},
        {13, [&] { readings.rail3v3Mv = 2969; }, Red + u"2.969 V"},
        {14, [&] { readings.rail5vMv = 5000; }, u"5.000 V"},
        {3, [&] { readings.referenceClock = 999; }, u"99.9 MHz"},
        {8, [&] { readings.memoryMb = 16384, readings.memoryMhz = 1600; }, u"16384 MB (DDR4 1600MHz)"},
        {11, [] {}, u"0.000 V"},
        {18, [] {}, u"<null>"},
    };
    for (const Case& each : cases) {
        CAPTURE(each.id);
        each.set();
        CHECK(Info(each.id) == each.text);
    }
}

TEST_CASE("fan speeds are grey when stopped and red at or below the limit the setting gives")
{
    Board board;
    auto& readings = board::Readings();
    // Setting 0 gives no limit that 120 RPM would fall under, while setting 2 puts it at 300,
    // which itself still counts as too slow. A standstill shows as grey N/A, not as red.
    const std::tuple<uint8_t, int32_t, std::u16string> cases[] = {
        {0, 0, Grey + u"N/A"},
        {0, 120, u"120 RPM"},
        {2, 300, Red + u"300 RPM"},
        {2, 301, u"301 RPM"},
    };
    for (const auto& [setting, rpm, text] : cases) {
        board.ventu[4] = setting;
        readings.processorFanRpm = rpm;
        // Starts at a value that none of the cases has, so the check also proves that a raw 0 is
        // written for a stopped fan.
        uint64_t raw = 99;
        CHECK(Info(16, &raw) == text);
        CHECK(raw == static_cast<uint64_t>(rpm));
    }
    board.ventu[22] = 9;
    readings.chassisFanRpm = 1000;
    CHECK(Info(17) == Red + u"1000 RPM");
}

TEST_CASE("the board's line and a missing reading come in the current language")
{
    Board board;
    std::strcpy(CurrentLanguageCode, "de-DE");
    CHECK(Info(0) == u"VK-X570 Pro    BIOS-Vers. 1.04");
    board::Readings().processorFanRpm = 0;
    CHECK(Info(16) == Grey + u"k. A.");
}

TEST_CASE("without its variables an information text stays as it was, with them an unknown id leaves none")
{
    Board board;
    // The text has to come from the pool, as one left by an earlier call would, because
    // FormatInfoText may replace it.
    char16_t* text = static_cast<char16_t*>(AllocZeroedPool(8));
    REQUIRE(text);
    // A "Setup" too short for the bytes read counts as missing.
    fixture::CachedBytes(u"Setup", 100);
    char16_t* kept = text;
    FormatInfoText(2, &text, nullptr);
    CHECK(text == kept);
    fixture::CachedBytes(u"Setup", 455);
    // Unlike the call with the variable missing, this one does touch the pointer: an unknown id
    // clears the old text.
    FormatInfoText(18, &text, nullptr);
    CHECK(text == nullptr);
    CHECK(Info(0) == u"VK-X570 Pro    BIOS Ver. 1.04");
}

TEST_CASE("memory slots show the module, an existing text is kept, and a long module name stays in its field")
{
    Board board;
    char16_t* text = nullptr;
    FormatDimmSlotText(0, &text);
    REQUIRE(text);
    CHECK(std::u16string{text} == Grey + u"DIMM_A1: " + White + u"DDR4-3200 UDIMM 8192MB 1600MHz");
    char16_t* kept = text;
    // A pointer that is not null counts as a text already made, so the second slot is not even
    // shown. FreePoolAndNull resets the pointer, without which the later calls would do nothing.
    FormatDimmSlotText(1, &text);
    CHECK(text == kept);
    FreePoolAndNull(text);

    // A module driver that fills the whole name field, and one that fails.
    for (const EFI_HANDLE handle : LocateHandles(MEMORY_MODULE_INFO_PROTOCOL::Guid))
        UninstallProtocol(handle, MEMORY_MODULE_INFO_PROTOCOL::Guid,
                          HandleProtocol<MEMORY_MODULE_INFO_PROTOCOL>(handle));
    // Static because the protocol database keeps the pointer after the test ends. Every slot but
    // the first fails, which has to show as N/A.
    static MEMORY_MODULE_INFO_PROTOCOL wide{[](uint8_t slot, MEMORY_MODULE_RECORD* record) -> EFI_STATUS {
        if (slot != 0)
            return EFI_DEVICE_ERROR;
        // The name fills its field with no terminator, and the Z bytes mark the reserved field. A
        // formatter that ran past the name would bring a Z into the text.
        std::fill(std::begin(record->Name), std::end(record->Name), u'M');
        std::fill(std::begin(record->Reserved), std::end(record->Reserved), uint8_t{'Z'});
        record->SizeMb = 4096;
        record->SpeedMhz = 1333;
        return EFI_SUCCESS;
    }};
    REQUIRE(InstallProtocolOnNewHandle(MEMORY_MODULE_INFO_PROTOCOL::Guid, &wide) == EFI_SUCCESS);
    FormatDimmSlotText(0, &text);
    const std::u16string shown{text};
    CHECK(shown.size() == InfoTextLength);
    CHECK(shown.find(u'Z') == std::u16string::npos);
    // Together the two searches pin the longest run of M to exactly 52.
    CHECK(shown.find(std::u16string(52, u'M')) != std::u16string::npos);
    CHECK(shown.find(std::u16string(53, u'M')) == std::u16string::npos);
    FreePoolAndNull(text);
    FormatDimmSlotText(1, &text);
    CHECK(std::u16string{text} == Grey + u"DIMM_B1: " + White + u"N/A");
    FreePoolAndNull(text);
}

TEST_CASE("the tuning mode drives the overclocking switches, and hand changes to them show as mode 3")
{
    Board board;
    board.setup[452] = 1;
    ResetRequired = false;
    // 7 is a value that none of the modes writes. Setting the mode that is already active must
    // leave both switches and ResetRequired alone.
    board.oc[15] = 7;
    board.oc[20] = 7;
    SetSystemTuningMode(1);
    CHECK(!ResetRequired);
    CHECK(board.oc[15] == 7);

    // The order 0, 2, 1 makes each step a real change from the mode before it. The second value
    // belongs to oc[20] and the third to oc[15]: mode 0 turns on the first, mode 2 the other, and
    // mode 1 neither.
    const std::tuple<uint8_t, uint8_t, uint8_t> modes[] = {{0, 1, 0}, {2, 0, 1}, {1, 0, 0}};
    for (const auto& [mode, a, b] : modes) {
        SetSystemTuningMode(mode);
        CHECK(board.setup[452] == mode);
        CHECK(board.oc[20] == a);
        CHECK(board.oc[15] == b);
    }
    CHECK(ResetRequired);
    uint8_t mode = 9, count = 0;
    CHECK(GetSystemTuningMode(&mode, &count) == EFI_SUCCESS);
    CHECK((mode == 1 && count == 4));

    // This sync finds the switches as mode 1 left them and keeps the mode. The change to oc[15]
    // after it then differs from what was remembered, and the mode becomes 3.
    SyncOcSettings();
    CHECK(board.setup[452] == 1);
    board.oc[15] = 1;
    SyncOcSettings();
    CHECK(board.setup[452] == 3);
}

TEST_CASE("the first hand change after entry is caught, since the first sync only remembers")
{
    Board board;
    board.setup[452] = 0;
    board.oc[20] = 1;
    // Nothing has been remembered yet, so this call takes the switches as they are and leaves the
    // mode. It has to come before the hand change, which would otherwise become the starting point
    // itself.
    SyncOcSettings();
    CHECK(board.setup[452] == 0);
    board.oc[20] = 0;
    SyncOcSettings();
    CHECK(board.setup[452] == 3);
}

TEST_CASE("an update capsule is found with or without its wrapper, and broken ones are passed over")
{
    sim::StartBoard();
    REQUIRE(sim::StartDriver() == EFI_SUCCESS);
    constexpr EFI_GUID Wrapper = "0A77A6AA-6371-55A2-A9A3-8E4E314E45F6"_guid;
    constexpr EFI_GUID Image = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"_guid;
    // Writes the GUID, the header size at offset 16 and the image size at 24. The real length is a
    // separate argument, so a capsule can claim sizes that it does not have.
    const auto capsule = [](const EFI_GUID& guid, uint32_t headerSize, uint32_t imageSize, size_t length) {
        std::vector<uint8_t> bytes(length);
        std::memcpy(bytes.data(), &guid, sizeof(guid));
        std::memcpy(bytes.data() + 16, &headerSize, 4);
        std::memcpy(bytes.data() + 24, &imageSize, 4);
        return bytes;
    };
    // A wrapper that claims more header than it has, a stub too short to hold a header, then a wrapped image.
    std::vector<uint8_t> broken = capsule(Wrapper, 4096, 0, 64);
    std::vector<uint8_t> stub(12);
    std::vector<uint8_t> wrapped = capsule(Wrapper, 32, 0, 96);
    const std::vector<uint8_t> inner = capsule(Image, 28, 40, 64);
    std::memcpy(wrapped.data() + 32, inner.data(), inner.size());
    std::vector<uint8_t> bare = capsule(Image, 28, 100, 100);

    // The vector doubles as the HOB list: its elements lie back to back and each states its own
    // size as its length. It holds bare addresses, so the capsule buffers must live until the last
    // search.
    std::vector<EFI_HOB_UEFI_CAPSULE> hobs;
    for (std::vector<uint8_t>* each : {&broken, &stub, &wrapped, &bare})
        hobs.push_back({{EFI_HOB_TYPE_UEFI_CAPSULE, sizeof(EFI_HOB_UEFI_CAPSULE), 0},
                        reinterpret_cast<uintptr_t>(each->data()),
                        each->size()});
    hobs.push_back({{EFI_HOB_TYPE_END_OF_HOB_LIST, sizeof(EFI_HOB_GENERIC_HEADER), 0}, 0, 0});
    REQUIRE(BootServices->InstallConfigurationTable(&EFI_HOB_LIST_GUID, hobs.data()) == EFI_SUCCESS);

    void* found = nullptr;
    uint64_t size = 0;
    FindUpdateCapsule(&found, &size);
    // The wrapped image is found first although the bare one would do as well. The address skips
    // the wrapper's 32 bytes, and the size is what remains of the HOB's length, 96 - 32 = 64, not
    // the 40 that the inner header states.
    CHECK(found == wrapped.data() + 32);
    CHECK(size == 64);

    // Takes out the wrapped capsule. Erasing moves the later HOBs down without reallocating, so
    // the installed table pointer stays valid and the list now reads broken, stub, bare, end.
    hobs.erase(hobs.begin() + 2);
    FindUpdateCapsule(&found, &size);
    CHECK(found == bare.data());
    CHECK(size == 100);
}
