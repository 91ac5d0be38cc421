#pragma once
// The addresses of a server's name, looked up within a deadline: the C library's lookup knows
// no deadline of ours, and a name server that does not answer holds it for minutes.
#include <sys/socket.h>

#include <QString>
#include <chrono>
#include <vector>

namespace db {

// An address of a host, with a port where one is set.
struct HostAddress {
  sockaddr_storage addr{};
  socklen_t len = 0;

  // The same address at `port`.
  HostAddress at_port(int port) const;
  int port() const;
  // The address as digits ("192.0.2.1", "fe80::1%eth0"), without the port.
  QString numeric() const;
  bool same_host(const HostAddress& other) const;
  bool operator==(const HostAddress& other) const;  // host and port
};

// The TCP addresses of `host` (a name or the digits of an address), in the order the system
// prefers them. False, with err, when there is none or the lookup has not ended by `deadline`;
// such a lookup goes on alone and its answer is dropped.
bool lookup_host(const QString& host, std::chrono::steady_clock::time_point deadline,
                 std::vector<HostAddress>& out, QString& err);

}  // namespace db
