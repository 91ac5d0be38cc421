#pragma once
// Ends a login that has not finished by its deadline. The driver bounds each wait on the server
// but not the whole login, so a server that answers a byte now and then, or a name with many
// addresses that do not answer, holds it for ever. Past the deadline the TCP connections that
// this process opened to the server's addresses (at the server's port) since the sockets were
// counted are shut down (not closed: the driver still owns them), the connected ones and those
// still connecting alike, and the driver's wait ends at once with a failure; so is any it opens
// afterwards, until the login returns.
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "db/server_sockets.h"

namespace db {

class LoginDeadline {
 public:
  // Armed at once; `sockets` must outlive it.
  LoginDeadline(const ServerSockets& sockets, std::chrono::steady_clock::time_point deadline);
  ~LoginDeadline();
  LoginDeadline(const LoginDeadline&) = delete;
  LoginDeadline& operator=(const LoginDeadline&) = delete;

  bool passed();
  // Stops watching; whether the deadline had passed, and so a connection may have been ended.
  bool disarm();

 private:
  void watch();

  const ServerSockets& sockets_;
  std::chrono::steady_clock::time_point deadline_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  bool expired_ = false;
  std::thread thread_;
};

// The reason of a login that did not end in time; `detail` what the driver said, if anything.
QString login_too_long(const QString& detail);

}  // namespace db
