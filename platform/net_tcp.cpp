// TCP for the GDB server with POSIX sockets, non-blocking throughout.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/net.h"

namespace {

bool nonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  // The new flag is added to the ones just read, because F_SETFL replaces the whole set.
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

NetSocket netListen(uint16_t port, uint16_t* bound, std::string* error) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    *error = std::strerror(errno);
    return NET_NONE;
  }
  int yes = 1;
  // Lets a restarted server take its port again while connections of the previous run linger in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // this machine only
  socklen_t length = sizeof address;
  // The chain stops at the first failure, so errno still belongs to that call when it is read,
  // before close can change it. getsockname writes the real port into address, which is how a
  // request for port 0 learns its number.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0 ||
      !nonBlocking(fd) || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    *error = std::strerror(errno);
    close(fd);
    return NET_NONE;
  }
  *bound = ntohs(address.sin_port);
  return fd;
}

NetSocket netAccept(NetSocket listener) {
  if (listener == NET_NONE) return NET_NONE;
  // On Linux an accepted socket does not inherit the listener's O_NONBLOCK, so it is asked for
  // here.
  int fd = accept4(int(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return NET_NONE;
  int yes = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);  // a reply is one small packet
  return fd;
}

bool netWait(NetSocket socket, int milliseconds) {
  if (socket == NET_NONE) return false;
  pollfd p{int(socket), POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, milliseconds);
  } while (ready < 0 && errno == EINTR);
  // poll also reports a hangup or an error, though only POLLIN was asked for.
  return ready > 0;
}

long netRead(NetSocket socket, uint8_t* buffer, size_t size) {
  if (socket == NET_NONE) return -1;
  ssize_t n;
  do {
    n = recv(int(socket), buffer, size, 0);
  } while (n < 0 && errno == EINTR);
  if (n > 0) return long(n);
  // recv gives 0 for an orderly close, so that case falls through to -1, and 0 is kept for
  // "nothing yet".
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  return -1;  // closed by the peer, or failed
}

long netWrite(NetSocket socket, const uint8_t* data, size_t size) {
  if (socket == NET_NONE) return -1;
  ssize_t n;
  do {
    // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE, which ends the
    // process by default.
    n = send(int(socket), data, size, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n >= 0) return long(n);
  return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
}

void netClose(NetSocket socket) {
  if (socket != NET_NONE) close(int(socket));
}
