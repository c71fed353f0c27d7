// Reading the colour and status tags of option texts.
#include "toolkit/widgets/option_tags.h"

namespace {

// The colours that a status tag names; they belong to the tag, not to the look.
constexpr uint32_t StatusFaultColour = 0xFFFF0037;
constexpr uint32_t StatusPlainColour = 0xFFFFFFFF;

constexpr size_t ColourTagTextStart = 25;
constexpr size_t StatusTagTextStart = 13;

// Upper-case digits only; any other character counts as 0, as the boards' tools write them.
uint32_t TagHex(WideView text, size_t start, size_t count)
{
    uint32_t value = 0;
    for (size_t i = start; i < start + count; ++i) {
        const char16_t c = text[i];
        uint32_t digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        value = value << 4 | digit;
    }
    return value;
}

WideView CutText(WideView option, size_t start, size_t length)
{
    return option.substr(start, length);
}

} // namespace

std::optional<ColourTag> ReadColourTag(WideView option)
{
    if (option.size() < ColourTagTextStart || !option.starts_with(u"[:C"))
        return std::nullopt;
    const size_t length = TagHex(option, 4, 2);
    if (length == 0)
        return std::nullopt;
    return ColourTag{CutText(option, ColourTagTextStart, length), TagHex(option, 7, 8), TagHex(option, 16, 8)};
}

std::optional<StatusTag> ReadStatusTag(WideView option)
{
    if (option.size() < StatusTagTextStart || option[0] != u'[' || option[1] != u':' || option[12] != u']')
        return std::nullopt;
    const size_t length = std::min<size_t>(TagHex(option, 4, 2), MaximumStatusTextLength);
    const uint32_t colour = option[7] == u'R' ? StatusFaultColour : StatusPlainColour;
    return StatusTag{option[2] != u'N', CutText(option, StatusTagTextStart, length), colour};
}
