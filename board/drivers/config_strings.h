// Configuration strings, as the HII routing hands them to a form set's driver and takes them back:
//     GUID=<guid bytes>&NAME=<characters>&PATH=<device path bytes>&OFFSET=<n>&WIDTH=<n>&VALUE=<number>...
// GUID, NAME and PATH are hex dumps (two digits a byte, four a character); OFFSET and WIDTH are hex numbers; VALUE is
// the block read as a little-endian number, most significant digit first.
#pragma once

#include "common/text.h"
#include "uefi/base.h"

#include <optional>

namespace board {

struct ConfigHeader {
    EFI_GUID guid{};
    WideString name;
    Bytes path;
};

// One block of a request or a configuration; a request's blocks have no value.
struct ConfigBlock {
    size_t offset = 0;
    size_t width = 0;
    Bytes value;
};

// A walk over one configuration string. Every read leaves the position at the first character that it did not take,
// which is what a caller reports as its progress when the string is refused.
class ConfigReader {
public:
    explicit ConfigReader(WideView text) : text{text} {}

    size_t Position() const { return position; }
    // Where the last header or block that was read starts: what a caller reports when it refuses that one.
    size_t LastStart() const { return lastStart; }
    bool AtEnd() const { return position == text.size(); }
    // A following configuration string starts here.
    bool AtNextHeader() const;

    // Nothing when the string does not start with a sound header.
    std::optional<ConfigHeader> ReadHeader();
    // Nothing at the end, at a following header, or when the block is not sound; `failed` tells the last apart.
    std::optional<ConfigBlock> ReadBlock(bool withValue, bool& failed);
    // A name/value store's element: "&NAME" in a request, "&NAME=digits" in a configuration, here given `width`
    // bytes. Nothing when the next element is not that name or its value is not sound.
    bool ReadNameRequest(WideView name);
    std::optional<Bytes> ReadNamedValue(WideView name, size_t width);

private:
    // "&NAME=" or, at the start, "NAME=": the hex digits up to the next '&'.
    std::optional<WideView> ReadField(WideView name);

    WideView text;
    size_t position = 0;
    size_t lastStart = 0;
};

// Appends the header, and the blocks with their values, in the form above. False when out of memory.
[[nodiscard]] bool AppendConfigHeader(WideString& text, const ConfigHeader& header);
[[nodiscard]] bool AppendConfigBlock(WideString& text, size_t offset, ByteSpan value);
// "&NAME=digits": a value of up to eight bytes as a number, a longer one as its UCS-2 characters, four digits each.
[[nodiscard]] bool AppendNamedValue(WideString& text, WideView name, ByteSpan value);

} // namespace board
