// The handle database, protocol notifications and configuration tables.
#pragma once

#include "uefi/base.h"

#include <functional>

namespace sim {

void InstallHandleServices();

// Over all handles.
size_t InstalledProtocolCount();

// Is told of every installation, also of one that is taken back at once as a signal.
void WatchProtocolInstalls(std::function<void(const EFI_GUID&)> watcher);

} // namespace sim
