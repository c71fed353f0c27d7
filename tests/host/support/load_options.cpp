/*
 * Builds load options and order lists as bytes, seeds them as simulated variables and reads back
 * what became of them. The option number ties the parts together: OptionName turns it into the
 * variable's name and OptionPath into an image path, under which AddBootOption registers the image
 * and by which StartedOptions knows it again.
 */
#include "tests/host/support/load_options.h"

#include <cstring>

namespace fixture {

std::vector<uint8_t> LoadOption(uint32_t attributes, std::u16string_view description, ByteSpan path,
                                ByteSpan optionalData)
{
    // Four bytes of attributes and two of path length, without padding. The optional data gets no
    // length of its own: it is whatever lies behind the path.
    std::vector<uint8_t> option(6);
    std::memcpy(option.data(), &attributes, 4);
    const auto length = static_cast<uint16_t>(path.size());
    std::memcpy(option.data() + 4, &length, 2);
    for (const char16_t character : std::u16string{description} + u'\0') {
        option.push_back(static_cast<uint8_t>(character));
        option.push_back(static_cast<uint8_t>(character >> 8));
    }
    option.insert(option.end(), path.begin(), path.end());
    option.insert(option.end(), optionalData.begin(), optionalData.end());
    return option;
}

std::u16string OptionName(std::u16string_view prefix, uint16_t number)
{
    char16_t digits[5] = {};
    // Fills the digits from the right, so leading zeros stay: 0x1A becomes "001A". The fifth
    // element remains zero and ends the text.
    for (int at = 3; at >= 0; --at, number >>= 4)
        digits[at] = u"0123456789ABCDEF"[number & 0xF];
    return std::u16string{prefix} + digits;
}

std::vector<uint8_t> OptionPath(uint16_t number)
{
    return sim::MakePath({sim::FileNode(u"\\boot\\" + OptionName(u"image", number) + u".efi")});
}

sim::BootTarget& AddBootOption(uint16_t number, EFI_STATUS result, uint32_t attributes)
{
    const std::vector<uint8_t> path = OptionPath(number);
    SeedVariable(OptionName(u"Boot", number), EFI_GLOBAL_VARIABLE,
                 LoadOption(attributes, u"Option " + OptionName(u"", number), path));
    // The result is captured by value, because the image runs long after this call has returned.
    return sim::AddBootTarget(path, [result](EFI_LOADED_IMAGE_PROTOCOL&) { return result; });
}

void SeedVariable(std::u16string_view name, const EFI_GUID& vendor, std::vector<uint8_t> data, uint32_t attributes)
{
    // A second seeding replaces data and attributes in place, so that a name and vendor never
    // stand in the list twice through this function.
    if (auto* variable = sim::FindVariable(name, vendor)) {
        variable->data = std::move(data);
        variable->attributes = attributes;
        return;
    }
    sim::Variables().push_back({std::u16string{name}, vendor, attributes, std::move(data)});
}

void SeedOrder(std::u16string_view name, std::vector<uint16_t> order)
{
    std::vector<uint8_t> bytes(order.size() * 2);
    std::memcpy(bytes.data(), order.data(), bytes.size());
    SeedVariable(name, EFI_GLOBAL_VARIABLE, bytes);
}

std::vector<uint16_t> StoredOrder(std::u16string_view name)
{
    const auto* variable = sim::FindVariable(name, EFI_GLOBAL_VARIABLE);
    if (!variable)
        return {};
    // Two bytes make a number; an odd byte at the end is dropped, so 5 bytes give 2 numbers.
    std::vector<uint16_t> order(variable->data.size() / 2);
    std::memcpy(order.data(), variable->data.data(), order.size() * 2);
    return order;
}

std::vector<uint16_t> StartedOptions()
{
    std::vector<uint16_t> numbers;
    for (const auto& path : sim::StartedImages()) {
        // Only numbers below 0x100 are recognised, and images at other paths are passed over. An
        // image started twice is listed twice.
        for (uint16_t number = 0; number < 0x100; ++number) {
            if (path == OptionPath(number))
                numbers.push_back(number);
        }
    }
    return numbers;
}

} // namespace fixture
