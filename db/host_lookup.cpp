/*
 * Resolves a server name to its TCP addresses without waiting past a caller's deadline. Digits of
 * an address are read at once; any other name is looked up by a detached thread that writes its
 * answer into a shared Lookup and signals it, while the caller waits on that signal until the
 * deadline. HostAddress wraps one resolved socket address, with helpers to set and read its port,
 * print it as digits and compare it by host alone or by host and port.
 */
#include "db/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>

#include <QByteArray>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace db {

namespace {

// One lookup, shared by the thread that makes it and the caller who may stop waiting.
struct Lookup {
  // Guards done and found, which only the lookup thread writes.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  std::vector<HostAddress> found;
};

// As the driver asks: addresses of the families this computer has one of.
int get_addresses(const QByteArray& name, int flags, std::vector<HostAddress>& out) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = flags | AI_ADDRCONFIG;
  addrinfo* list = nullptr;
  const int rc = getaddrinfo(name.constData(), nullptr, &hints, &list);
  if (rc != 0) return rc;
  for (const addrinfo* a = list; a; a = a->ai_next) {
    // Skips families other than IPv4 and IPv6, and any address too long to copy into
    // sockaddr_storage.
    if ((a->ai_family != AF_INET && a->ai_family != AF_INET6) ||
        a->ai_addrlen > sizeof(sockaddr_storage))
      continue;
    HostAddress h;
    std::memcpy(&h.addr, a->ai_addr, a->ai_addrlen);
    h.len = a->ai_addrlen;
    out.push_back(h);
  }
  // Reached only on success, since a failing getaddrinfo returns no list to free.
  freeaddrinfo(list);
  return 0;
}

}  // namespace

HostAddress HostAddress::at_port(int port) const {
  HostAddress h = *this;
  // The port is cut to 16 bits and stored in network byte order; an address of any other family
  // keeps its bytes unchanged.
  const auto p = htons(static_cast<uint16_t>(port));
  if (h.addr.ss_family == AF_INET)
    reinterpret_cast<sockaddr_in&>(h.addr).sin_port = p;
  else if (h.addr.ss_family == AF_INET6)
    reinterpret_cast<sockaddr_in6&>(h.addr).sin6_port = p;
  return h;
}

QString HostAddress::numeric() const {
  char text[NI_MAXHOST] = {0};
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, text, sizeof text, nullptr, 0,
                  NI_NUMERICHOST) != 0)
    return {};
  return QString::fromLatin1(text);
}

bool HostAddress::same_host(const HostAddress& other) const {
  if (addr.ss_family != other.addr.ss_family) return false;
  if (addr.ss_family == AF_INET)
    return std::memcmp(&reinterpret_cast<const sockaddr_in&>(addr).sin_addr,
                       &reinterpret_cast<const sockaddr_in&>(other.addr).sin_addr,
                       sizeof(in_addr)) == 0;
  // Addresses of any other family never match, not even themselves.
  return addr.ss_family == AF_INET6 &&
         std::memcmp(&reinterpret_cast<const sockaddr_in6&>(addr).sin6_addr,
                     &reinterpret_cast<const sockaddr_in6&>(other.addr).sin6_addr,
                     sizeof(in6_addr)) == 0;
}

int HostAddress::port() const {
  if (addr.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
  if (addr.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
  return 0;
}

bool HostAddress::operator==(const HostAddress& other) const {
  return same_host(other) && port() == other.port();
}

bool lookup_host(const QString& host, std::chrono::steady_clock::time_point deadline,
                 std::vector<HostAddress>& out, QString& err) {
  out.clear();
  const QByteArray name = host.toUtf8();
  const QString none = QStringLiteral("找不到服务器 %1").arg(host);
  // Digits need no name server: they are read at once.
  if (get_addresses(name, AI_NUMERICHOST, out) == 0) {
    if (out.empty()) err = none;
    return !out.empty();
  }
  // Shared with the thread, so the Lookup stays alive after the caller returns at the deadline.
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, name] {
      std::vector<HostAddress> found;
      get_addresses(name, 0, found);
      std::lock_guard lock(lookup->mutex);
      lookup->found = std::move(found);
      lookup->done = true;
      lookup->ended.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    err = QStringLiteral("无法查找服务器 %1 的地址（不能再开线程）").arg(host);
    return false;
  }
  std::unique_lock lock(lookup->mutex);
  // False means the deadline passed while the thread was still running; its answer is then
  // dropped.
  if (!lookup->ended.wait_until(lock, deadline, [&] { return lookup->done; })) {
    err = QStringLiteral("查找服务器 %1 的地址没有结束").arg(host);
    return false;
  }
  out = lookup->found;
  if (out.empty()) err = none;
  return !out.empty();
}

}  // namespace db
