// A defaults image read from NVRAM is outside input: any bytes must give an answer without a read beyond them.
#include "engine/variables/nvar_store.h"
#include "tests/fuzz/fuzz.h"

#include <array>

void FuzzOneInput(ByteSpan input)
{
    constexpr EFI_GUID vendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
    NVAR_STORE store;
    OpenNvarStore(store, input);
    std::array<uint8_t, 64> buffer{};
    for (const char16_t* name : {u"Setup", u"S", u""}) {
        size_t size = buffer.size();
        GetNvarVariable(name, &vendor, nullptr, &size, buffer.data(), store);
    }
}
