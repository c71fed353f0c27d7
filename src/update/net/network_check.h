// A check of the network client against real servers, which the test build of the board's volume runs: it opens
// the link that its settings name (the cable's lease or a PPPoE session), resolves the update server, fetches the
// index and its newest release, and writes each result to the debug log, where the machine tests read them.
#pragma once

#include "uefi/base.h"

// The variable that asks for the check. It holds lines of a key, a blank and a value:
//   link cable|pppoe   host NAME   index PATH   dns ADDRESS (else the router, or the one PPP gave)
//   login NAME   password TEXT   copy yes (the release also goes to every USB volume)
// It is deleted once read, so that the credentials do not stay in the store.
constexpr char16_t NetworkCheckVariable[] = u"NetworkCheck";
constexpr EFI_GUID NetworkCheckVendor = "5E0C2B7A-8F41-4D93-A6D2-1B7C39E4F805"_guid;

// Does nothing and answers EFI_NOT_STARTED when the variable is missing.
EFI_STATUS RunNetworkCheck();
