// A GDB client of the tests on a real loopback socket, the packets it
// frames, and a port for a server. POSIX sockets, or Winsock on Windows.
#pragma once
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace test_socket {

#ifdef _WIN32
using Socket = SOCKET;
const Socket NONE = INVALID_SOCKET;
using Length = int;
inline Socket open() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started ? socket(AF_INET, SOCK_STREAM, IPPROTO_TCP) : NONE;
}
inline void shut(Socket s) { closesocket(s); }
inline bool readable(Socket s) {
  WSAPOLLFD p{s, POLLRDNORM, 0};
  return WSAPoll(&p, 1, 0) > 0;
}
constexpr int SEND_FLAGS = 0;
#else
using Socket = int;
constexpr Socket NONE = -1;
using Length = socklen_t;
inline Socket open() { return socket(AF_INET, SOCK_STREAM, 0); }
inline void shut(Socket s) { ::close(s); }
inline bool readable(Socket s) {
  pollfd p{s, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}
constexpr int SEND_FLAGS = MSG_NOSIGNAL;
#endif

inline sockaddr_in loopback(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace test_socket

// A port of 127.0.0.1 that was free a moment ago.
inline uint16_t freeLoopbackPort() {
  test_socket::Socket s = test_socket::open();
  sockaddr_in address = test_socket::loopback(0);
  test_socket::Length size = sizeof address;
  uint16_t port = 0;
  if (s != test_socket::NONE && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  if (s != test_socket::NONE) test_socket::shut(s);
  return port;
}

// A GDB packet as a client frames it: $body#checksum (the body sent as it
// is, no escapes).
inline std::string gdbPacketOf(const std::string& body) {
  unsigned sum = 0;
  for (unsigned char c : body) sum += c;
  char tail[4];
  std::snprintf(tail, sizeof tail, "#%02x", sum & 0xFF);
  return "$" + body + tail;
}

// Connected at once; what it sends must go whole, what it reads is what has
// arrived.
class GdbClient {
 public:
  explicit GdbClient(uint16_t port) {
    fd = test_socket::open();
    sockaddr_in address = test_socket::loopback(port);
    connected =
        fd != test_socket::NONE && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~GdbClient() { close(); }
  void close() {
    if (fd != test_socket::NONE) test_socket::shut(fd);
    fd = test_socket::NONE;
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(::send(fd, bytes.data(), int(bytes.size()), test_socket::SEND_FLAGS), int(bytes.size()));
  }
  // What has arrived (not waiting).
  std::string received() {
    std::string out;
    char buffer[4096];
    while (test_socket::readable(fd)) {
      const auto n = recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closedByServer = true;
        break;
      }
      out.append(buffer, size_t(n));
    }
    return out;
  }
  test_socket::Socket fd = test_socket::NONE;
  bool connected = false;
  bool closedByServer = false;
};
