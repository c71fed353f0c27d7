// The older IPv4 configuration protocol, which the firmware's network stack no longer publishes, served from each
// interface's current configuration: the update utility counts the interfaces that carry it before it uses fixed
// addresses.
#pragma once

namespace board {

// Serves the interfaces there are and those that come.
void InstallIp4ConfigStandIn();

} // namespace board
