#include "toolkit/widgets/item_text.h"

#include "engine/text/strings.h"

WideString ItemText(Str::Id id, const char16_t* english)
{
    WideString text = GetHiiString(OwnPackageList(), id);
    return text && !text.IsEmpty() ? std::move(text) : WideString::Copy(ViewOf(english));
}
