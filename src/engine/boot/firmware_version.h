// The firmware version line of the setup, from the board's firmware version or the engine's own.
#pragma once

#include "common/text.h"
#include "uefi/base.h"

#include <optional>

struct FirmwareVersion {
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t year;
};

// The engine's own numbers. Each decimal digit becomes one hexadecimal digit, so that "%x" prints it as it stands.
FirmwareVersion FallbackFirmwareVersion();

// "1.14.1030.2020": nothing unless every number is made of digits.
std::optional<FirmwareVersion> ParseFirmwareVersion(std::string_view text);

// Replaces the format by the formatted text; the board's version, or an error and the format left alone.
EFI_STATUS FormatFirmwareVersion(WideString& format);

// The version line (string 4) in every language, with the fallback numbers where the board has none.
void RefreshVersionStrings();
// That, and the title line (string 3) with the build year.
void FillVersionStrings();
