/*
 * Fakes a TDS server on a local TCP port. It serves one client at a time on its own thread and
 * plays a single TdsPlay scenario. It answers pre-login without encryption and records the strings
 * of each LOGIN7. It then acknowledges the login and answers requests with DONE, or instead
 * stalls, trickles bytes or refuses, as the scenario says. Logins and request bodies are kept
 * under mutex_ for the test thread to read. The serve loop and the waits in hold, trickle and
 * work_silently check stopping_ between 50 ms polls. IsolatedFreeTds clears the FreeTDS
 * environment variables for its lifetime and then restores them.
 */
#include "tests/support/fake_tds_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <cstdint>

namespace test {

namespace {

// These are packet types for a header's first byte. kEndOfMessage is the status bit in the second
// byte that marks a message's last packet.
constexpr unsigned char kAttention = 0x06, kPrelogin = 0x12, kLogin7 = 0x10, kReply = 0x04,
                        kEndOfMessage = 0x01;

bool read_exactly(int fd, char* out, size_t n) {
  while (n > 0) {
    pollfd p{fd, POLLIN, 0};
    // A client silent for 5 s makes the read fail instead of blocking the serve thread.
    if (poll(&p, 1, 5000) <= 0) return false;
    const ssize_t got = read(fd, out, n);
    if (got <= 0) return false;
    out += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// One message: the packets up to the one marked last. Its type, or -1.
int read_message(int fd, QByteArray& body) {
  body.clear();
  for (;;) {
    unsigned char head[8];
    if (!read_exactly(fd, reinterpret_cast<char*>(head), sizeof head)) return -1;
    // The big-endian length in bytes 2-3 counts the 8-byte header, so 0x00 0x20 means 24 bytes of
    // body.
    const size_t length = (size_t{head[2]} << 8) | head[3];
    // A length below the header size ends the message as -1 rather than sizing a negative part.
    if (length < sizeof head) return -1;
    QByteArray part(static_cast<qsizetype>(length - sizeof head), '\0');
    if (!read_exactly(fd, part.data(), part.size())) return -1;
    body += part;
    if (head[1] & kEndOfMessage) return head[0];
  }
}

uint16_t u16(const QByteArray& b, qsizetype at) {
  // The value is little-endian, and 0 when the two bytes run past the end. A short LOGIN7
  // therefore yields empty fields instead of a read out of range.
  return at + 2 <= b.size() ? static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                                                    static_cast<unsigned char>(b[at + 1]) << 8)
                            : 0;
}

// A string of LOGIN7: its offset and length (in UTF-16 code units) stand at `field`.
QString login_string(const QByteArray& b, qsizetype field, bool password = false) {
  const qsizetype offset = u16(b, field), units = u16(b, field + 2);
  if (offset + units * 2 > b.size()) return QStringLiteral("<out of range>");
  QByteArray bytes = b.mid(offset, units * 2);
  if (password)
    for (char& c : bytes) {
      // XOR with 0xA5 and then a nibble swap undo the client's scrambling. For example, 0xB3 XOR
      // 0xA5 gives 0x16, and swapping its nibbles gives 0x61, "a".
      const auto x = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ 0xA5);
      c = static_cast<char>(static_cast<unsigned char>((x << 4) | (x >> 4)));
    }
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), units);
}

// A reply message of one packet.
QByteArray reply(const QByteArray& tokens) {
  QByteArray out;
  // The header length counts itself, so the 9 bytes of a DONE make a 17-byte reply.
  const auto length = static_cast<uint16_t>(8 + tokens.size());
  out.append(static_cast<char>(kReply)).append(static_cast<char>(kEndOfMessage));
  out.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
  out.append("\0\0\x01\0", 4).append(tokens);
  return out;
}

// The pre-login reply: version 10.0, and encryption not supported, so the login that follows
// goes in the clear.
const QByteArray& prelogin_reply() {
  static const QByteArray out =
      reply(QByteArray("\0\0\x0B\0\x06"      // VERSION at 11, 6 bytes
                       "\x01\0\x11\0\x01"    // ENCRYPTION at 17, 1 byte
                       "\xFF\x0A\0\0\0\0\0"  // the list's end, the version
                       "\x02",               // not supported
                       18));
  return out;
}

// DONE with no count, in TDS 7.1's form; with the status that acknowledges a cancel.
const QByteArray kDone("\xFD\0\0\0\0\0\0\0\0", 9);
const QByteArray kDoneAttention("\xFD\x20\0\0\0\0\0\0\0", 9);

// LOGINACK for TDS 7.1, program "fake", then DONE.
const QByteArray& login_reply() {
  static const QByteArray out = [] {
    QByteArray ack("\x01\x71\0\0\x01\x04", 6);  // interface, TDS 7.1, name length
    // Each ASCII letter becomes one UTF-16LE unit, giving four units to match the name length of 4
    // before them.
    for (char c : QByteArrayLiteral("fake")) ack.append(c).append('\0');
    ack.append("\x01\0\0\0", 4);  // program version
    QByteArray token("\xAD", 1);
    // LOGINACK's little-endian length covers only the bytes after it.
    token.append(static_cast<char>(ack.size() & 0xFF)).append(static_cast<char>(ack.size() >> 8));
    return reply(token + ack + kDone);
  }();
  return out;
}

// No SIGPIPE when the client has gone: the write fails instead.
bool send(int fd, const QByteArray& bytes) {
  // A short write counts as a failure, just as an error does.
  return ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
         bytes.size();
}

// A reply whose header announces `length` bytes, with only `body` after it.
QByteArray announced(uint16_t length, const QByteArray& body) {
  QByteArray out;
  out.append(static_cast<char>(kReply)).append(static_cast<char>(kEndOfMessage));
  out.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
  return out.append("\0\0\x01\0", 4).append(body);
}

}  // namespace

// Port 0 lets the system choose, and getsockname then reads back the port actually bound. On any
// failure port_ keeps its initial value and no thread starts.
FakeTdsServer::FakeTdsServer(TdsPlay play, int port, const char* address) : play_(play) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  if (listener_ < 0 || inet_pton(AF_INET, address, &addr.sin_addr) != 1 ||
      bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listener_, 8) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return;
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { serve(); });
}

FakeTdsServer::~FakeTdsServer() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ >= 0) close(listener_);
}

std::vector<TdsLogin> FakeTdsServer::logins() const {
  std::lock_guard lock(mutex_);
  return logins_;
}

int FakeTdsServer::requests_holding(const QString& text) const {
  // The search text is the raw bytes of its UTF-16 units in host order.
  const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const QByteArray& body : request_bodies_) n += body.contains(utf16) ? 1 : 0;
  return n;
}

QStringList FakeTdsServer::sole_login() const {
  std::lock_guard lock(mutex_);
  // Any count other than one comes back as a single entry naming the count, so a comparison with
  // the four expected fields fails and shows it.
  if (logins_.size() != 1) return {QStringLiteral("%1 logins").arg(logins_.size())};
  const TdsLogin& l = logins_[0];
  return {l.user, l.password, l.database, l.app_name};
}

void FakeTdsServer::serve() {
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    // Clients are answered one after another on this thread, and a second one waits in the backlog
    // of 8 until the first is closed.
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    answer(fd);
    close(fd);
  }
}

void FakeTdsServer::answer(int fd) {
  QByteArray body;
  // A client may skip pre-login and send LOGIN7 first; either order reaches the login handling
  // below.
  int type = read_message(fd, body);
  if (type == kPrelogin) {
    if (!send(fd, prelogin_reply())) return;
    if (play_ == TdsPlay::StallAfterPrelogin) return hold(fd);
    type = read_message(fd, body);
  }
  // Any other type, including -1 from a failed read, closes the connection.
  if (type != kLogin7) return;
  // The offsets of LOGIN7's variable part, each an offset and a length.
  TdsLogin login{login_string(body, 36), login_string(body, 40), login_string(body, 44, true),
                 login_string(body, 48), login_string(body, 52), login_string(body, 68)};
  {
    // The test thread reads logins_ through logins() and sole_login(), so every change is made
    // under mutex_.
    std::lock_guard lock(mutex_);
    logins_.push_back(std::move(login));
  }
  switch (play_) {
    // Both plays close without a login reply. StallAfterPrelogin gets here only when no pre-login
    // came first.
    case TdsPlay::RefuseLogin:
    case TdsPlay::StallAfterPrelogin:
      return;
    case TdsPlay::DribbleLogin:
      // The reply announces 4096 bytes, and the client must wait for all 4088 zero bytes of its
      // body, sent one at a time kDribbleMs apart.
      trickle(fd, announced(4096, QByteArray(4088, '\0')), kDribbleMs);
      return;
    default:
      break;
  }
  if (!send(fd, login_reply())) return;
  for (int type; (type = read_message(fd, body)) >= 0;) {
    // An attention between requests is acknowledged at once with the DONE that carries the
    // attention status.
    if (type == kAttention) {
      ++attentions_;
      if (!send(fd, reply(kDoneAttention))) return;
      continue;
    }
    note_request(body);
    if (play_ == TdsPlay::StallInAnswer) {
      // Only 6 of the 8 header bytes are sent, then the connection is held open with nothing more.
      send(fd, reply(kDone).left(6));
      return hold(fd);
    }
    if (play_ == TdsPlay::SlowAnswer) {
      // Row-less DONE_MORE tokens, then the final DONE, spread over the whole time.
      QByteArray tokens;
      // Each DONE_MORE is 9 bytes. With 900 ms and 10 ms a byte, count is 10 and the gap is 900 /
      // (90 + 17) = 8 ms per byte.
      const int count = kSlowAnswerMs / kSlowByteMs / 9;
      for (int i = 0; i < count; ++i) tokens += QByteArray("\xFD\x01\0\0\0\0\0\0\0", 9);
      if (!trickle(fd, reply(tokens + kDone), kSlowAnswerMs / (count * 9 + 17))) return;
      continue;
    }
    // requests_ counts across every connection, so only the server's first request works silently;
    // later ones get DONE at once.
    if (play_ == TdsPlay::SilentAnswer && requests_ == 1) {
      bool cancelled = false;
      if (!work_silently(fd, kSilentAnswerMs, cancelled)) return;
      // A cancel during the silence is answered with the attention-acknowledging DONE instead of
      // the plain one.
      if (!send(fd, reply(cancelled ? kDoneAttention : kDone))) return;
      continue;
    }
    if (!send(fd, reply(kDone))) return;
  }
}

void FakeTdsServer::note_request(const QByteArray& body) {
  ++requests_;
  std::lock_guard lock(mutex_);
  // Bodies are kept whole so that requests_holding can search any text sent in them.
  request_bodies_.push_back(body);
}

bool FakeTdsServer::work_silently(int fd, int ms, bool& cancelled) {
  // Time is counted in 50 ms polls rather than by a clock, so messages that arrive early make the
  // wait end sooner than ms. An attention ends it at once.
  for (int waited = 0; waited < ms && !cancelled; waited += 50) {
    if (stopping_) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    QByteArray body;
    const int type = read_message(fd, body);
    if (type < 0) return false;
    // A message other than an attention is read and ignored.
    if (type == kAttention) {
      ++attentions_;
      cancelled = true;
    }
  }
  return true;
}

bool FakeTdsServer::trickle(int fd, const QByteArray& bytes, int gap_ms) {
  for (char c : bytes) {
    // Each byte goes out in its own send, gap_ms apart in 50 ms steps.
    if (stopping_ || !send(fd, QByteArray(1, c))) return false;
    // Stop early when the client closes meanwhile.
    for (int waited = 0; waited < gap_ms; waited += 50) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        char drop[512];
        // Client data is read and dropped, while a close or an error ends the trickle as a
        // failure.
        if (read(fd, drop, sizeof drop) <= 0) return false;
      }
      if (stopping_) return false;
    }
  }
  return true;
}

void FakeTdsServer::hold(int fd) {
  // The connection stays open, with whatever arrives dropped, until the client closes or the
  // server stops.
  while (!stopping_) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char drop[512];
    if (read(fd, drop, sizeof drop) <= 0) return;
  }
}

IsolatedFreeTds::IsolatedFreeTds() {
  // Each value, or its absence, is saved before it is unset, so the destructor restores an unset
  // variable as unset rather than as empty.
  for (const char* name : {"FREETDSCONF", "FREETDS", "SYBASE", "TDSVER", "TDSHOST", "TDSPORT",
                           "TDSQUERY", "DSQUERY", "TDSDUMP", "TDSDUMPCONFIG"}) {
    saved_.push_back({name, qEnvironmentVariableIsSet(name)
                                ? std::optional<QByteArray>(qgetenv(name))
                                : std::nullopt});
    qunsetenv(name);
  }
  // Pointing FREETDSCONF at /dev/null gives FreeTDS an empty configuration in place of any file on
  // the machine.
  qputenv("FREETDSCONF", "/dev/null");
}

IsolatedFreeTds::~IsolatedFreeTds() {
  for (const auto& [name, value] : saved_)
    if (value)
      qputenv(name.constData(), *value);
    else
      qunsetenv(name.constData());
}

}  // namespace test
