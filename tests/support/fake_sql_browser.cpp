#include "tests/support/fake_sql_browser.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace test {

FakeSqlBrowser::FakeSqlBrowser(const std::map<QString, int>& instances,
                               const QByteArray& listed_before, int cut_at)
    : listed_before_(listed_before), cut_at_(cut_at) {
  // Keys are upper-cased here and lookups upper-case the asked name, so "sqlexpress" finds
  // "SQLEXPRESS".
  for (const auto& [name, port] : instances) instances_[name.toUpper()] = port;
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(1434);
  // On failure error_ is set and no thread starts, so the destructor has nothing to join.
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error_ = QStringLiteral("UDP 127.0.0.1:1434 cannot be bound: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return;
  }
  thread_ = std::thread([this] { serve(); });
}

FakeSqlBrowser::~FakeSqlBrowser() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) close(fd_);
}

void FakeSqlBrowser::serve() {
  while (!stopping_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buf[512];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    // A question for one instance: 0x04, its name, a NUL.
    if (n < 2 || buf[0] != 0x04) continue;
    ++questions_;
    // The name is the bytes after 0x04 read as Latin-1, with every NUL removed.
    const QString name =
        QString::fromLatin1(buf + 1, static_cast<qsizetype>(n - 1)).remove(QChar(0));
    const auto it = instances_.find(name.toUpper());
    if (it == instances_.end()) continue;
    // The answer names the instance by its stored upper-case key, not as the client spelled it.
    const QByteArray text =
        listed_before_ + QStringLiteral(
                             "ServerName;FAKE;InstanceName;%1;IsClustered;No;Version;"
                             "15.0.2000.5;tcp;%2;;")
                             .arg(it->first)
                             .arg(it->second)
                             .toLatin1();
    QByteArray answer(1, 0x05);
    // The text's length is little-endian, so 300 bytes give 0x2C and then 0x01.
    answer.append(static_cast<char>(text.size() & 0xFF))
        .append(static_cast<char>(text.size() >> 8));
    answer += text;
    // The cut keeps the 3-byte head. A cut_at of 10 sends the head and 7 bytes of text while the
    // head still gives the full length.
    if (cut_at_ > 0) answer.truncate(cut_at_);
    sendto(fd_, answer.constData(), static_cast<size_t>(answer.size()), 0,
           reinterpret_cast<sockaddr*>(&from), len);
  }
}

}  // namespace test
