// A driver with forms of its own, as the browser's other users meet it: asked by "FormSenderCheck", it hands the
// board's setup form set to the Form Browser 2 protocol among package lists that have no forms, before the POST flow.
#pragma once

#include "uefi/base.h"

namespace board {

constexpr EFI_GUID FormSenderVendor = "9D4E2C71-3B8A-4F06-A5D2-6C1E8B7F9A34"_guid;

// Does nothing unless the variable asks for it.
EFI_STATUS RunFormSender();

} // namespace board
