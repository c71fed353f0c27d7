// Run-time texts under a fixed string id: a formatted text set in every language of a package, so that whatever
// shows the id in any language shows the new text.
#pragma once

#include "common/format.h"
#include "uefi/hii.h"

// The longest text set, in characters; a longer result is cut.
constexpr size_t FormattedStringLength = 2048;

// The first language that refuses the text ends the loop, and its status is returned.
EFI_STATUS SetHiiStringFormattedV(EFI_HII_HANDLE package, EFI_STRING_ID id, WideView format, FormatArguments arguments);

template <typename... Arguments>
EFI_STATUS SetHiiStringFormatted(EFI_HII_HANDLE package, EFI_STRING_ID id, WideView format,
                                 const Arguments&... arguments)
{
    return SetHiiStringFormattedV(package, id, format, MakeFormatArguments(arguments...));
}
