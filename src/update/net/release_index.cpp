#include "update/net/release_index.h"

#include "common/text.h"

namespace {

constexpr std::string_view VersionTag = "<version>";
constexpr std::string_view DateTag = "<release-date>";
constexpr std::string_view PathTag = "<path>";

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

// The digits that open the text; a value too large for 64 bits stays at its largest.
uint64_t DecimalValue(std::string_view text)
{
    uint64_t value = 0;
    for (size_t i = 0; i < text.size() && IsDigit(text[i]); ++i)
        value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + static_cast<uint64_t>(text[i] - '0');
    return value;
}

std::string_view Line(std::string_view text)
{
    return text.substr(0, text.find('\n'));
}

char16_t* Widen(std::string_view text)
{
    WideString wide = WideString::WithRoomFor(text.size());
    if (!wide)
        return nullptr;
    char16_t* characters = wide.Data();
    for (size_t i = 0; i < text.size(); ++i)
        characters[i] = static_cast<uint8_t>(text[i]);
    return wide.Release();
}

void FreeEntry(IDX_DATA& entry)
{
    FreePoolAndNull(entry.Name);
    FreePoolAndNull(entry.ROMPath);
}

// Day "/" month "/" year; a missing separator leaves the fields after it at 0.
void AnalyzeIdx_Date(std::string_view text, IDX_DATA& entry)
{
    text = Line(SkipBlanks(text));
    const size_t first = text.find('/');
    if (first == std::string_view::npos)
        return;
    entry.Day = static_cast<uint8_t>(DecimalValue(text));
    text.remove_prefix(first + 1);
    const size_t second = text.find('/');
    if (second == std::string_view::npos)
        return;
    entry.Month = static_cast<uint8_t>(DecimalValue(text));
    entry.Year = static_cast<uint8_t>(DecimalValue(text.substr(second + 1)) - 2000);
}

// The path from its first separator on, split at its last one into a new folder and a new name; false when memory
// runs out.
bool GetPath_Split(std::string_view path, char separator, char16_t*& folder, char16_t*& name)
{
    const size_t last = path.rfind(separator);
    name = Widen(path.substr(last + 1));
    folder = Widen(path.substr(0, last));
    return name && folder;
}

// The folder and the name of a path whose parts are split by "\" or else by "/".
bool GetPath(std::string_view text, IDX_DATA& entry)
{
    std::string_view line = Line(text);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const char separator = line.find('\\') != std::string_view::npos ? '\\' : '/';
    const size_t first = line.find(separator);
    if (first == std::string_view::npos)
        return true;
    return GetPath_Split(line.substr(first), separator, entry.ROMPath, entry.Name);
}

// One release from the cursor on; false when its tags are not all there.
bool AnalyzeEntry(std::string_view& cursor, IDX_DATA& entry)
{
    const size_t version = cursor.find(VersionTag);
    if (version == std::string_view::npos)
        return false;
    const std::string_view afterVersion = cursor.substr(version + VersionTag.size());
    const size_t date = afterVersion.find(DateTag);
    if (date == std::string_view::npos)
        return false;
    const std::string_view afterDate = afterVersion.substr(date + DateTag.size());
    const size_t path = afterDate.find(PathTag);
    if (path == std::string_view::npos)
        return false;

    entry.Version = DecimalValue(SkipBlanks(afterVersion));
    AnalyzeIdx_Date(afterDate, entry);
    cursor = afterDate.substr(path + PathTag.size());
    return GetPath(cursor, entry);
}

bool TakeAsNewest(IDX_DATA& summary, const IDX_DATA& entry)
{
    FreeEntry(summary);
    summary.Version = entry.Version;
    summary.Name = entry.Name ? WideString::Copy(entry.Name).Release() : nullptr;
    summary.ROMPath = entry.ROMPath ? WideString::Copy(entry.ROMPath).Release() : nullptr;
    return !entry.Name || (summary.Name && summary.ROMPath);
}

} // namespace

IDX_DATA* AnalyzeIdx(std::string_view text, uint8_t& count)
{
    count = 0;
    auto* entries = static_cast<IDX_DATA*>(AllocZeroedPool(IndexEntryCapacity * sizeof(IDX_DATA)));
    if (!entries)
        return nullptr;
    entries[0].Version = IndexBaseVersion;

    std::string_view cursor = text;
    for (size_t i = 0; i < IndexEntryCapacity; ++i) {
        IDX_DATA entry{};
        if (!AnalyzeEntry(cursor, entry)) {
            FreeEntry(entry);
            break;
        }
        if (i == 0) {
            FreeEntry(entries[0]);
            entries[0] = entry;
        } else {
            entries[i] = entry;
            if (entries[0].Version < entry.Version && !TakeAsNewest(entries[0], entry))
                break;
        }
        count = static_cast<uint8_t>(i + 1);
    }
    return entries;
}

void FreeIndexEntries(IDX_DATA* entries)
{
    if (!entries)
        return;
    for (size_t i = 0; i < IndexEntryCapacity; ++i)
        FreeEntry(entries[i]);
    FreePoolBuffer(entries);
}
