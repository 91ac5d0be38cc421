#include "db/sql_browser.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QStringList>
#include <cstring>
#include <vector>

#include "db/network_bounds.h"

namespace db {

namespace {

constexpr char kAskInstance = 0x04, kAnswer = 0x05;

struct Address {
  sockaddr_storage addr{};
  socklen_t len = 0;
};

bool same_host(const sockaddr_storage& a, const Address& b) {
  if (a.ss_family != b.addr.ss_family) return false;
  if (a.ss_family == AF_INET)
    return std::memcmp(&reinterpret_cast<const sockaddr_in&>(a).sin_addr,
                       &reinterpret_cast<const sockaddr_in&>(b.addr).sin_addr,
                       sizeof(in_addr)) == 0;
  return std::memcmp(&reinterpret_cast<const sockaddr_in6&>(a).sin6_addr,
                     &reinterpret_cast<const sockaddr_in6&>(b.addr).sin6_addr,
                     sizeof(in6_addr)) == 0;
}

class Socket {
 public:
  explicit Socket(int family) : fd_(socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

int browser_answer_port(const QByteArray& answer, const QString& instance) {
  // "ServerName;S;InstanceName;I;IsClustered;No;Version;v;tcp;1433;;" for each instance.
  const QList<QByteArray> fields = answer.split(';');
  bool ours = false;
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    const QByteArray& key = fields[i];
    if (key.isEmpty()) {  // ";;" ends an instance's list
      ours = false;
      --i;
      continue;
    }
    const QString value = QString::fromLatin1(fields[i + 1]);
    if (key.compare("InstanceName", Qt::CaseInsensitive) == 0)
      ours = value.compare(instance, Qt::CaseInsensitive) == 0;
    else if (ours && key.compare("tcp", Qt::CaseInsensitive) == 0) {
      bool ok = false;
      const int port = value.toInt(&ok);
      return ok && port > 0 && port <= 65535 ? port : 0;
    }
  }
  return 0;
}

int sql_browser_port(const QString& host, const QString& instance, QString& err) {
  const QString where = QStringLiteral("SQL Server Browser（%1 的 UDP 1434）").arg(host);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.toUtf8().constData(), "1434", &hints, &found) != 0 || !found) {
    err = QStringLiteral("找不到服务器 %1").arg(host);
    return 0;
  }
  std::vector<Address> addresses;
  for (addrinfo* a = found; a && addresses.size() < 4; a = a->ai_next) {
    Address x;
    std::memcpy(&x.addr, a->ai_addr, a->ai_addrlen);
    x.len = a->ai_addrlen;
    addresses.push_back(x);
  }
  freeaddrinfo(found);

  Socket v4(AF_INET), v6(AF_INET6);
  QByteArray ask(1, kAskInstance);
  ask += instance.toLatin1();
  ask += '\0';
  QElapsedTimer clock;
  clock.start();
  for (int attempt = 0; attempt < kBrowserTries; ++attempt) {
    for (const Address& a : addresses) {
      const int fd = a.addr.ss_family == AF_INET ? v4.fd() : v6.fd();
      if (fd >= 0)
        sendto(fd, ask.constData(), static_cast<size_t>(ask.size()), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&a.addr), a.len);
    }
    const qint64 until = kBrowserMilliseconds * (attempt + 1) / kBrowserTries;
    for (qint64 left = until - clock.elapsed(); left > 0; left = until - clock.elapsed()) {
      pollfd p[2] = {{v4.fd(), POLLIN, 0}, {v6.fd(), POLLIN, 0}};
      if (poll(p, 2, static_cast<int>(left)) <= 0) continue;
      for (const pollfd& q : p) {
        if (q.fd < 0 || !(q.revents & POLLIN)) continue;
        char buf[4096];
        sockaddr_storage from{};
        socklen_t from_len = sizeof from;
        const ssize_t n =
            recvfrom(q.fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
        // Only an answer from the host asked counts.
        bool asked = false;
        for (const Address& a : addresses) asked = asked || same_host(from, a);
        if (n < 3 || buf[0] != kAnswer || !asked) continue;
        const int port =
            browser_answer_port(QByteArray(buf + 3, static_cast<qsizetype>(n - 3)), instance);
        if (port > 0) return port;
        err = QStringLiteral("%1 不知道实例 %2").arg(where, instance);
        return 0;
      }
    }
  }
  err = QStringLiteral("%1 在 %2 秒内没有回答实例 %3 的端口")
            .arg(where)
            .arg(kBrowserMilliseconds / 1000)
            .arg(instance);
  return 0;
}

}  // namespace db
