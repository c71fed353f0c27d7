// Random keys and clicks over the whole setup, as a cat on the keyboard and a child with the mouse would give them,
// for one life of the machine: from power-on until the setup resets it or boots. The sanitizers and the test's own
// time limit judge. VELK_RANDOM_SEED and VELK_RANDOM_EVENTS choose another life and its length; the line "random
// events N" tells how many were given before the life ended.
#include "board/drivers/pointer_service.h"
#include "engine/post/post_state.h"
#include "tests/firmware/keyboard.h"
#include "tests/firmware/machine.h"
#include "tests/firmware/processor.h"
#include "tests/host/support/load_options.h"
#include "tests/host/support/test.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

constexpr uint32_t Width = 1024, Height = 768;
constexpr size_t DefaultEvents = 400;
// Attempts to enter setup again, once it has been left, before the life counts as over.
constexpr int EntryAttempts = 20;

constexpr std::array<uint16_t, 22> ScanCodes = {
    SCAN_UP,  SCAN_DOWN, SCAN_RIGHT, SCAN_LEFT, SCAN_HOME, SCAN_END,   SCAN_PAGE_UP, SCAN_PAGE_DOWN,
    SCAN_ESC, SCAN_F1,   SCAN_F2,    SCAN_F3,   SCAN_F4,   SCAN_F5,    SCAN_F6,      SCAN_F7,
    SCAN_F8,  SCAN_F9,   SCAN_F10,   SCAN_F11,  SCAN_F12,  SCAN_DELETE};
constexpr std::u16string_view Characters = u"\r\r\r\t\b +-0123456789aAzZ.:/ ";

size_t Setting(const char* name, size_t fallback)
{
    const char* text = std::getenv(name);
    return text ? std::strtoull(text, nullptr, 10) : fallback;
}

void Report(uint32_t x, uint32_t y, uint8_t buttons)
{
    const uint32_t tabletX = x * board::TabletRange / (Width - 1), tabletY = y * board::TabletRange / (Height - 1);
    const uint8_t report[6] = {buttons,
                               static_cast<uint8_t>(tabletX),
                               static_cast<uint8_t>(tabletX >> 8),
                               static_cast<uint8_t>(tabletY),
                               static_cast<uint8_t>(tabletY >> 8),
                               0};
    board::TakeTabletReport(report);
}

class Cat {
public:
    explicit Cat(uint64_t seed) : random(seed) {}

    // One key, click, drag or pause, and the time the setup has for it.
    void Act()
    {
        switch (Pick(10)) {
        case 0:
        case 1:
        case 2:
        case 3:
            sim::PressKey(ScanCodes[Pick(ScanCodes.size())], Pick(8) == 0 ? EFI_LEFT_SHIFT_PRESSED : 0u);
            break;
        case 4:
        case 5:
            sim::PressKey(Characters[Pick(Characters.size())]);
            break;
        case 6:
        case 7: {
            const uint32_t x = Pick(Width), y = Pick(Height);
            Report(x, y, 0);
            Report(x, y, POINTER_BUTTON_PRIMARY);
            Report(x, y, 0);
            break;
        }
        case 8: {
            Report(Pick(Width), Pick(Height), POINTER_BUTTON_PRIMARY);
            sim::RunFor(1 + Pick(50));
            Report(Pick(Width), Pick(Height), POINTER_BUTTON_PRIMARY);
            sim::RunFor(1 + Pick(50));
            Report(Pick(Width), Pick(Height), 0);
            break;
        }
        default:
            Report(Pick(Width), Pick(Height), 0);
            break;
        }
        // Mostly quicker than the setup settles, now and then long enough for a slide or a timer.
        sim::RunFor(Pick(6) == 0 ? 300 + Pick(1'000) : 1 + Pick(60));
    }

private:
    uint32_t Pick(size_t below) { return static_cast<uint32_t>(random() % below); }

    std::mt19937_64 random;
};

bool InSetup()
{
    return sim::IsRunning() && SetupRunning;
}

// Setup again after it was left, as long as the machine still runs: POST comes round when a boot fails.
bool EnterSetup()
{
    for (int attempt = 0; attempt < EntryAttempts && sim::IsRunning(); ++attempt) {
        sim::PressKey(SCAN_DELETE);
        if (sim::RunUntil(InSetup, 500))
            return true;
    }
    return false;
}

size_t Life(uint64_t seed)
{
    fixture::SeedVariable(u"Timeout", EFI_GLOBAL_VARIABLE, {0x02, 0x00});
    fixture::AddBootOption(1);
    fixture::AddBootOption(2);
    sim::PowerOn();
    sim::RunFor(300);
    const size_t events = Setting("VELK_RANDOM_EVENTS", DefaultEvents);
    Cat cat{Setting("VELK_RANDOM_SEED", seed)};
    size_t given = 0;
    while (given < events && (InSetup() || EnterSetup())) {
        cat.Act();
        ++given;
    }
    std::printf("random events %zu\n", given);
    return given;
}

} // namespace

TEST_CASE("random keys and clicks from power-on leave no sanitizer report and no hang")
{
    CHECK(Life(1) > 0);
}

TEST_CASE("another life of random keys and clicks")
{
    CHECK(Life(2) > 0);
}
