#include "db/server_sockets.h"

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "db/network_bounds.h"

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

ino_t inode_of(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) ? st.st_ino : 0;
}

// An address as /proc's tables of TCP sockets write it: the address's bytes in 32-bit words,
// each in hexadecimal as the machine holds it.
bool read_address(const char* hex, int family, HostAddress& out) {
  const size_t words = family == AF_INET ? 1 : 4;
  if (std::strlen(hex) != words * 8) return false;
  unsigned char bytes[16];
  for (size_t i = 0; i < words; ++i) {
    char word[9] = {0};
    std::memcpy(word, hex + i * 8, 8);
    const auto value = static_cast<uint32_t>(std::strtoul(word, nullptr, 16));
    std::memcpy(bytes + i * 4, &value, 4);
  }
  out = {};
  if (family == AF_INET) {
    auto& a = reinterpret_cast<sockaddr_in&>(out.addr);
    a.sin_family = AF_INET;
    std::memcpy(&a.sin_addr, bytes, 4);
    out.len = sizeof a;
  } else {
    auto& a = reinterpret_cast<sockaddr_in6&>(out.addr);
    a.sin6_family = AF_INET6;
    std::memcpy(&a.sin6_addr, bytes, 16);
    out.len = sizeof a;
  }
  return true;
}

// Where each of `wanted` leads (its peer's address and port), from the tables of TCP sockets of
// the calling thread's network namespace. A socket still connecting has no peer that
// getpeername names, but it has one there.
std::map<ino_t, HostAddress> remote_ends(const std::set<ino_t>& wanted) {
  std::map<ino_t, HostAddress> out;
  const std::pair<const char*, int> tables[] = {{"/proc/thread-self/net/tcp", AF_INET},
                                                {"/proc/thread-self/net/tcp6", AF_INET6}};
  for (const auto& [path, family] : tables) {
    std::FILE* f = std::fopen(path, "re");
    if (!f) continue;
    char line[512];
    // "sl local_address rem_address st tx_queue:rx_queue tr:when retrnsmt uid timeout inode"
    while (std::fgets(line, sizeof line, f)) {
      char hex[40] = {0};
      unsigned port = 0;
      unsigned long inode = 0;
      if (std::sscanf(line, " %*s %*s %39[0-9A-Fa-f]:%x %*x %*s %*s %*s %*u %*u %lu", hex, &port,
                      &inode) != 3 ||
          wanted.count(static_cast<ino_t>(inode)) == 0)
        continue;
      HostAddress peer;
      if (read_address(hex, family, peer))
        out[static_cast<ino_t>(inode)] = peer.at_port(static_cast<int>(port));
    }
    std::fclose(f);
  }
  return out;
}

bool set_option(int fd, int level, int name, int value) {
  return setsockopt(fd, level, name, &value, sizeof value) == 0;
}

}  // namespace

ServerSockets::ServerSockets(std::vector<HostAddress> server) : server_(std::move(server)) {
  each_socket([this](int, ino_t inode) { before_.insert(inode); });
}

void ServerSockets::each(const std::function<void(int fd)>& f) const {
  std::map<ino_t, int> fresh;
  each_socket([&](int fd, ino_t inode) {
    if (before_.count(inode) == 0) fresh[inode] = fd;
  });
  if (fresh.empty()) return;
  std::set<ino_t> wanted;
  for (const auto& [inode, fd] : fresh) wanted.insert(inode);
  for (const auto& [inode, peer] : remote_ends(wanted)) {
    bool ours = false;
    for (const HostAddress& a : server_) ours = ours || a == peer;
    // The descriptor may have been closed and given to another socket meanwhile.
    const int fd = fresh[inode];
    if (ours && inode_of(fd) == inode) f(fd);
  }
}

bool find_gone_server(int fd) {
  // The probes alone would end the connection after this many unanswered; the limit on
  // unanswered time ends it at the same moment, and also ends one whose data goes unanswered,
  // which keepalive never probes.
  constexpr int kProbes = (kGoneSeconds - kKeepAliveIdleSeconds) / kKeepAliveIntervalSeconds;
  return set_option(fd, SOL_SOCKET, SO_KEEPALIVE, 1) &&
         set_option(fd, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds) &&
         set_option(fd, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds) &&
         set_option(fd, IPPROTO_TCP, TCP_KEEPCNT, kProbes) &&
         set_option(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, kGoneSeconds * 1000);
}

}  // namespace db
