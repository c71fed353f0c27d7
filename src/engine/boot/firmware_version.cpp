#include "engine/boot/firmware_version.h"

#include "common/format.h"
#include "common/services.h"
#include "engine/post/program_strings.h"
#include "protocols/board_services.h"

namespace {

// Four digits, as the compiler gives the date of the build.
constexpr std::string_view BuildYear = std::string_view{__DATE__}.substr(7, 4);

constexpr size_t VersionTextLength = 14;

std::optional<uint32_t> DigitsAsHex(std::string_view digits)
{
    uint32_t value = 0;
    for (const char digit : digits) {
        if (!IsDigit(digit))
            return std::nullopt;
        value = value << 4 | static_cast<uint32_t>(digit - '0');
    }
    return value;
}

WideString Formatted(WideView format, const FirmwareVersion& version)
{
    return FormatText(format, version.major, version.minor, version.build, version.year);
}

template <typename Visit>
void ForEachLanguage(Visit visit)
{
    const AsciiString languages = GetProgramLanguages();
    std::string_view rest = languages.View();
    while (!rest.empty()) {
        const size_t end = std::min(rest.find(';'), rest.size());
        const AsciiString language = AsciiString::Copy(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!language || !visit(language.CStr()))
            return;
    }
}

bool RefreshVersionString(const char* language)
{
    WideString format = GetProgramString(Str::VersionLine, language);
    if (!format)
        return false;
    WideString line = format.Clone();
    if (!line || EFI_ERROR(FormatFirmwareVersion(line)))
        line = Formatted(format, FallbackFirmwareVersion());
    if (line)
        SetProgramString(Str::VersionLine, language, line);
    return true;
}

} // namespace

FirmwareVersion FallbackFirmwareVersion()
{
    return {1, 0x14, 0x1030, DigitsAsHex(BuildYear).value_or(0)};
}

std::optional<FirmwareVersion> ParseFirmwareVersion(std::string_view text)
{
    if (text.size() < VersionTextLength)
        return std::nullopt;
    const auto major = DigitsAsHex(text.substr(0, 1));
    const auto minor = DigitsAsHex(text.substr(2, 2));
    const auto build = DigitsAsHex(text.substr(5, 4));
    const auto year = DigitsAsHex(text.substr(10, 4));
    if (!major || !minor || !build || !year)
        return std::nullopt;
    return FirmwareVersion{*major, *minor, *build, *year};
}

EFI_STATUS FormatFirmwareVersion(WideString& format)
{
    const auto* board = LocateProtocol<BOARD_INFO_PROTOCOL>();
    if (!board)
        return EFI_NOT_FOUND;
    void* data = nullptr;
    size_t size = 0;
    if (const EFI_STATUS status = board->GetItem(BOARD_INFO_PROTOCOL::FirmwareVersion, &data, &size); EFI_ERROR(status))
        return status;
    if (!data)
        return EFI_NOT_FOUND;
    const auto version = ParseFirmwareVersion({static_cast<const char*>(data), size});
    if (!version)
        return EFI_UNSUPPORTED;
    WideString line = Formatted(format, *version);
    if (!line)
        return EFI_OUT_OF_RESOURCES;
    format = std::move(line);
    return EFI_SUCCESS;
}

void RefreshVersionStrings()
{
    ForEachLanguage(RefreshVersionString);
}

void FillVersionStrings()
{
    const auto year = DigitsAsHex(BuildYear).value_or(0);
    ForEachLanguage([year](const char* language) {
        if (!RefreshVersionString(language))
            return false;
        const WideString title = GetProgramString(Str::TitleLine, language);
        if (!title)
            return false;
        if (const WideString line = FormatText(title, year))
            SetProgramString(Str::TitleLine, language, line);
        return true;
    });
}
