/*
 * Sends one datagram to the socket named in NOTIFY_SOCKET over a new Unix datagram socket, which
 * is closed when the function returns.
 */
#include "platform/service_control/service_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fileio/file_descriptor.h"

namespace qm::platform {

bool notifyServiceManager(std::string_view message) {
  const char* name = std::getenv("NOTIFY_SOCKET");
  if (name == nullptr) return false;
  const std::string path = name;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Only an absolute path or an abstract name fits, and it must leave a byte of sun_path free.
  if (path.empty() || path.size() >= sizeof address.sun_path || (path[0] != '/' && path[0] != '@')) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  // The @ becomes the leading NUL of an abstract address.
  if (path[0] == '@') address.sun_path[0] = '\0';
  // An abstract address's length ends at its last byte; a path's length also counts the NUL that
  // the zeroed struct leaves after it.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (path[0] == '@' ? 0 : 1));
  const fileio::FileDescriptor socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return false;
  const auto sent = ::sendto(socket.get(), message.data(), message.size(), MSG_NOSIGNAL,
                             reinterpret_cast<const sockaddr*>(&address), length);
  return sent == static_cast<ssize_t>(message.size());
}

}  // namespace qm::platform
