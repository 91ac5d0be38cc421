/*
 * A watcher thread, started by the constructor, waits until the deadline or until disarm. Past the
 * deadline it marks the login expired and shuts down the counted sockets every 100 ms until disarm
 * joins it. disarm, which the destructor also runs, sets done_ under the mutex before notifying,
 * so the watcher cannot miss it.
 */
#include "db/login_deadline.h"

#include <sys/socket.h>

#include "db/network_bounds.h"

namespace db {

LoginDeadline::LoginDeadline(const ServerSockets& sockets,
                             std::chrono::steady_clock::time_point deadline)
    : sockets_(sockets), deadline_(deadline) {
  thread_ = std::thread([this] { watch(); });
}

LoginDeadline::~LoginDeadline() { disarm(); }

bool LoginDeadline::passed() {
  std::lock_guard lock(mutex_);
  return expired_;
}

bool LoginDeadline::disarm() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // Read after the join, so the watcher no longer writes it.
  return expired_;
}

void LoginDeadline::watch() {
  std::unique_lock lock(mutex_);
  if (wake_.wait_until(lock, deadline_, [this] { return done_; })) return;
  expired_ = true;
  // The driver may try the server's next address: each new connection is ended as well.
  do sockets_.each([](int fd) { shutdown(fd, SHUT_RDWR); });
  while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; }));
}

QString login_too_long(const QString& detail) {
  const QString why = QStringLiteral("登录服务器未在 %1 秒内完成").arg(kLoginSeconds);
  return detail.isEmpty() ? why : QStringLiteral("%1（%2）").arg(why, detail);
}

}  // namespace db
