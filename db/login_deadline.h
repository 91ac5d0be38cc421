#pragma once
// Ends a login that has not finished by its deadline. The driver bounds each wait on the server
// but not the whole login, so a server that answers a byte now and then holds it for ever. Past
// the deadline the TCP connections that this process opened to the server's port since the
// deadline was armed are shut down (not closed: the driver still owns them), and the driver's
// wait ends at once with a failure; so is any it opens afterwards, until the login returns.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace db {

class LoginDeadline {
 public:
  // Armed at once; `port` the server's TCP port.
  LoginDeadline(int port, std::chrono::steady_clock::time_point deadline);
  ~LoginDeadline();
  LoginDeadline(const LoginDeadline&) = delete;
  LoginDeadline& operator=(const LoginDeadline&) = delete;

  // Stops watching; whether the deadline had passed, and so a connection may have been ended.
  bool disarm();

 private:
  void watch();
  void end_new_connections() const;

  int port_;
  std::chrono::steady_clock::time_point deadline_;
  std::set<ino_t> before_;  // the sockets open when it was armed
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  bool expired_ = false;
  std::thread thread_;
};

}  // namespace db
