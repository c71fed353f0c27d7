// Configuration responses come back from any driver: whatever text it returns, the checks and decoders stay inside
// it, a decoded value has exactly the width that was asked for, and a storage name found is one the text spells.
#include "engine/forms/config_strings.h"
#include "tests/fuzz/fuzz.h"

#include <vector>

void FuzzOneInput(ByteSpan input)
{
    if (input.empty())
        return;
    const size_t width = input[0];
    std::vector<char16_t> text((input.size() - 1) / 2 + 1);
    std::memcpy(text.data(), input.data() + 1, input.size() - 1 - (input.size() - 1) % 2);
    const WideView response{text.data(), text.size() - 1};
    CheckConfigResponse(response, false);
    CheckConfigResponse(response, true);
    const Bytes number = DecodeConfigNumber(response);
    if (number.size() > (response.size() + 1) / 2)
        __builtin_trap();
    DecodeConfigString(response);
    Bytes value;
    if (!EFI_ERROR(DecodeConfigStringBuffer(response, width, value)) && value.size() != width)
        __builtin_trap();
    const WideString encoded = EncodeConfigValue(BytesOfRange(response));
    (void)encoded;
    // The vendor of the blocks that a driver's answer for all it holds begins with.
    constexpr EFI_GUID Vendor = "01020304-0506-0708-090A-0B0C0D0E0F10"_guid;
    const WideString name = FindStorageName(response, Vendor);
    if (name && (name.View().empty() || 4 * name.View().size() > response.size()))
        __builtin_trap();
}
