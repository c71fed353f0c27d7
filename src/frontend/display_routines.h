// The display mode for the POST screen: the monitor's preferred timing when its EDID names one, else 1024 x 768;
// and the drive-security state that a drive-password page shows.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"

#include <optional>
#include <span>

struct DisplaySize {
    uint32_t width;
    uint32_t height;
    bool operator==(const DisplaySize&) const = default;
};

// The size of the first detailed timing when the EDID says that it is the preferred one. Nothing for a missing or
// short EDID, or a timing of no size.
std::optional<DisplaySize> PreferredSizeOfEdid(ByteSpan edid);

// The mode to set among the modes by number: the exact size, else the last of the same ratio, else the last
// 1024 x 768 one; nothing when none fits.
std::optional<uint32_t> ChooseDisplayMode(std::span<const DisplaySize> modes, std::optional<DisplaySize> wanted);

void SelectEdidPreferredMode();

// Reads the shown drive's security state into the cached drive-security variable again, after a password change.
void RefreshHddSecurityItems();
