// State messages to systemd ("READY=1", "STOPPING=1", ...) as datagrams to
// the socket that it names in NOTIFY_SOCKET, the protocol of sd_notify(3),
// without linking libsystemd.
#pragma once

#include <string_view>

namespace qm::platform {

// Sends the message; false when NOTIFY_SOCKET is not set or the datagram
// cannot be sent. A name starting with "@" is in the abstract namespace.
bool notifyServiceManager(std::string_view message);

}  // namespace qm::platform
