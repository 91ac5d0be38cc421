#pragma once
// The TCP connections of this process to a SQL Server, found by where they lead: the driver
// opens them and does not hand them out.
#include <sys/types.h>

#include <functional>
#include <set>
#include <vector>

#include "db/host_lookup.h"

namespace db {

class ServerSockets {
 public:
  // `server`: its addresses, each with the server's port. The sockets open now are not among
  // them, wherever they lead.
  explicit ServerSockets(std::vector<HostAddress> server);

  // Calls f(fd) for each socket opened since that leads to one of the server's addresses,
  // connected or still connecting. From any thread of the network namespace it was made in.
  void each(const std::function<void(int fd)>& f) const;

 private:
  std::vector<HostAddress> server_;
  std::set<ino_t> before_;
};

// Sets on a connection to a server what finds the server gone (network_bounds.h): keepalive
// probes, and the limit on how long they, or data sent, may go unanswered. False when the
// system refuses one of them.
bool find_gone_server(int fd);

}  // namespace db
