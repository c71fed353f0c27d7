// A driver with forms of its own, as the browser's other users meet it. Asked by "FormSenderCheck", before the POST
// flow: 1 hands the board's setup form set to the Form Browser 2 protocol among package lists that have no forms; 2
// publishes the sender's own form set, whose variable the sender reads and rewrites through the browser while the
// form set is shown.
#pragma once

#include "uefi/base.h"

namespace board {

constexpr EFI_GUID FormSenderVendor = "9D4E2C71-3B8A-4F06-A5D2-6C1E8B7F9A34"_guid;

// Does nothing unless the variable asks for it.
EFI_STATUS RunFormSender();

} // namespace board
