#include "db/login_deadline.h"

#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>

namespace db {

namespace {

// Calls `f(fd, inode)` for every socket this process holds.
void each_socket(const std::function<void(int, ino_t)>& f) {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return;
  const int own = dirfd(dir);
  while (const dirent* e = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(e->d_name, &end, 10);
    if (end == e->d_name || *end != '\0' || fd == own) continue;
    struct stat st {};
    if (fstat(static_cast<int>(fd), &st) == 0 && S_ISSOCK(st.st_mode))
      f(static_cast<int>(fd), st.st_ino);
  }
  closedir(dir);
}

int peer_port(int fd) {
  int type = 0;
  socklen_t len = sizeof type;
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) != 0 || type != SOCK_STREAM) return 0;
  sockaddr_storage peer{};
  len = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0) return 0;
  if (peer.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in&>(peer).sin_port);
  if (peer.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6&>(peer).sin6_port);
  return 0;
}

}  // namespace

LoginDeadline::LoginDeadline(int port, std::chrono::steady_clock::time_point deadline)
    : port_(port), deadline_(deadline) {
  each_socket([this](int, ino_t inode) { before_.insert(inode); });
  thread_ = std::thread([this] { watch(); });
}

LoginDeadline::~LoginDeadline() { disarm(); }

bool LoginDeadline::disarm() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  return expired_;
}

void LoginDeadline::watch() {
  std::unique_lock lock(mutex_);
  if (wake_.wait_until(lock, deadline_, [this] { return done_; })) return;
  expired_ = true;
  // The driver may try the server's next address: each new connection is ended as well.
  do end_new_connections();
  while (!wake_.wait_for(lock, std::chrono::milliseconds(100), [this] { return done_; }));
}

void LoginDeadline::end_new_connections() const {
  each_socket([this](int fd, ino_t inode) {
    if (before_.count(inode) == 0 && peer_port(fd) == port_) shutdown(fd, SHUT_RDWR);
  });
}

}  // namespace db
