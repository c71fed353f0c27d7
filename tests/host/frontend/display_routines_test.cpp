/*
 * Checks how a monitor's EDID leads to a display mode: PreferredSizeOfEdid yields a wanted size or
 * none, and ChooseDisplayMode turns that and the list of modes into an index, or none if nothing
 * fits.
 */
#include "frontend/display_routines.h"
#include "tests/host/support/test.h"

#include <vector>

namespace {

// Fills only the bytes that matter; header and checksum stay zero. Each size is split into its low
// eight bits and, in the high half of another byte, its upper four: 1920 is 0x780, so byte 56 is
// 0x80 and byte 58 is 0x70.
std::vector<uint8_t> Edid(uint32_t width, uint32_t height, bool preferred = true)
{
    std::vector<uint8_t> edid(128);
    edid[24] = preferred ? 0x02 : 0;
    edid[56] = static_cast<uint8_t>(width);
    edid[58] = static_cast<uint8_t>((width >> 8) << 4);
    edid[59] = static_cast<uint8_t>(height);
    edid[61] = static_cast<uint8_t>((height >> 8) << 4);
    return edid;
}

} // namespace

TEST_CASE("the preferred timing picks the exact mode, else one of its ratio, else 1024 x 768")
{
    const std::optional<DisplaySize> full = PreferredSizeOfEdid(Edid(1920, 1080));
    REQUIRE(full);
    CHECK(*full == DisplaySize{1920, 1080});
    struct Case {
        std::vector<DisplaySize> modes;
        std::optional<uint32_t> chosen;
    };
    // 1280 x 720 shares the 16:9 of 1920 x 1080; 1280 x 1024 does not.
    const Case cases[] = {
        {{{1024, 600}, {1024, 768}, {1920, 1080}, {1280, 720}}, 2},
        {{{1280, 720}, {1024, 768}}, 0},
        {{{1280, 1024}, {1024, 768}}, 1},
        {{{1280, 1024}, {800, 600}}, std::nullopt},
    };
    for (const Case& c : cases) {
        CAPTURE(c.modes.size());
        CHECK(ChooseDisplayMode(c.modes, full) == c.chosen);
    }
    // Without a wanted size only 1024 x 768 counts.
    const std::vector<DisplaySize> modes{{1920, 1080}, {1024, 768}};
    CHECK(ChooseDisplayMode(modes, std::nullopt) == 1u);
}

TEST_CASE("a short EDID, one without a preferred timing, or a timing of no size wants no size")
{
    std::vector<uint8_t> shortEdid = Edid(1920, 1080);
    // The timing's bytes, up to 61, are still there, so the length alone decides.
    shortEdid.resize(100);
    CHECK(!PreferredSizeOfEdid(shortEdid));
    CHECK(!PreferredSizeOfEdid({}));
    CHECK(!PreferredSizeOfEdid(Edid(1920, 1080, false)));
    CHECK(!PreferredSizeOfEdid(Edid(0, 0)));
    // A zero size would match every ratio; it must not steer the choice away from 1024 x 768.
    const std::vector<DisplaySize> modes{{1280, 720}, {1024, 768}};
    CHECK(ChooseDisplayMode(modes, PreferredSizeOfEdid(Edid(0, 0))) == 1u);
}
