/*
 * Asks the SQL Server Browser on UDP 1434 for a named instance's TCP port. sql_browser_port sends
 * the request to at most four of the host's addresses through one IPv4 and one IPv6 socket,
 * resending on each try. It takes the first complete answer from an asked host and has
 * browser_answer_port read it as key;value pairs.
 */
#include "db/sql_browser.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "db/network_bounds.h"

namespace db {

namespace {

// The request is this byte, the instance name and a NUL; an answer is accepted only when it starts
// with the second byte.
constexpr char kAskInstance = 0x04, kAnswer = 0x05;

class Socket {
 public:
  // A failed socket leaves fd_ negative: sends skip it and poll ignores a negative descriptor.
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
  // Fields are read as key/value pairs. An empty key is the ";;" closing one instance, a single
  // field, so i steps back one before the pair step. In "InstanceName;A;tcp;1433;;ServerName;S",
  // the empty field at 6 makes i 5, then 7, the next key.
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
      // The instance's first tcp key decides: a value that is not a port from 1 to 65535 gives 0
      // without reading further.
      return ok && port > 0 && port <= 65535 ? port : 0;
    }
  }
  return 0;
}

int sql_browser_port(const QString& host, const std::vector<HostAddress>& addresses,
                     const QString& instance, std::chrono::steady_clock::time_point deadline,
                     QString& err) {
  using std::chrono::milliseconds;
  using Clock = std::chrono::steady_clock;
  const QString where = QStringLiteral("SQL Server Browser（%1 的 UDP 1434）").arg(host);
  std::vector<HostAddress> asked;
  for (const HostAddress& a : addresses)
    if (asked.size() < 4) asked.push_back(a.at_port(1434));

  Socket v4(AF_INET), v6(AF_INET6);
  QByteArray ask(1, kAskInstance);
  ask += instance.toLatin1();
  ask += '\0';
  std::vector<char> buf(kBrowserAnswerBytes);
  const Clock::time_point start = Clock::now();
  for (int attempt = 0; attempt < kBrowserTries; ++attempt) {
    for (const HostAddress& a : asked) {
      const int fd = a.addr.ss_family == AF_INET ? v4.fd() : v6.fd();
      if (fd >= 0)
        sendto(fd, ask.constData(), static_cast<size_t>(ask.size()), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&a.addr), a.len);
    }
    // Each try ends at its share of the whole wait, and never after deadline. With, say, a 1500 ms
    // wait over three tries, the tries end 500, 1000 and 1500 ms after start.
    const Clock::time_point until = std::min(
        deadline, start + milliseconds(kBrowserMilliseconds * (attempt + 1) / kBrowserTries));
    for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
      pollfd p[2] = {{v4.fd(), POLLIN, 0}, {v6.fd(), POLLIN, 0}};
      // Rounded up so poll does not return at once with a fraction of a millisecond left and spin.
      // A timeout, error or interruption just returns to the time check.
      const auto left = std::chrono::ceil<milliseconds>(until - now).count();
      if (poll(p, 2, static_cast<int>(left)) <= 0) continue;
      for (const pollfd& q : p) {
        if (q.fd < 0 || !(q.revents & POLLIN)) continue;
        HostAddress from;
        from.len = sizeof from.addr;
        // With MSG_TRUNC the length is the datagram's, also when it is longer than what was read.
        const ssize_t n = recvfrom(q.fd, buf.data(), buf.size(), MSG_TRUNC,
                                   reinterpret_cast<sockaddr*>(&from.addr), &from.len);
        // Only an answer from the host asked counts.
        bool ours = false;
        for (const HostAddress& a : asked) ours = ours || from.same_host(a);
        // A failed read gives n of -1 and is skipped here, as is anything shorter than the 3-byte
        // head.
        if (n < 3 || buf[0] != kAnswer || !ours) continue;
        // Bytes 1 and 2 give the answer's own length, low byte first.
        const auto said = static_cast<ssize_t>(static_cast<unsigned char>(buf[1]) |
                                               static_cast<unsigned char>(buf[2]) << 8);
        // Either test rejects the answer: MSG_TRUNC made n larger than the buffer, or the head
        // claims more bytes than arrived.
        if (n > static_cast<ssize_t>(buf.size()) || said > n - 3) {
          err = QStringLiteral("%1 的回答不完整（收到 %2 字节，应有 %3 字节），不予采用")
                    .arg(where)
                    .arg(std::min<ssize_t>(n, static_cast<ssize_t>(buf.size())))
                    .arg(std::max<ssize_t>(n, said + 3));
          return 0;
        }
        const int port = browser_answer_port(
            QByteArray(buf.data() + 3, static_cast<qsizetype>(n - 3)), instance);
        // The first complete answer decides, even with other addresses asked: an answer lacking
        // the instance ends the search.
        if (port > 0) return port;
        err = QStringLiteral("%1 不知道实例 %2").arg(where, instance);
        return 0;
      }
    }
    if (Clock::now() >= deadline) break;
  }
  err = QStringLiteral("%1 在 %2 秒内没有回答实例 %3 的端口")
            .arg(where)
            .arg(kBrowserMilliseconds / 1000)
            .arg(instance);
  return 0;
}

}  // namespace db
