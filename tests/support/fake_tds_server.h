#pragma once
// A listener on 127.0.0.1 (a port of its own) that plays a SQL Server just far enough to read
// a client's pre-login and LOGIN7 packets and record what the login carries. Then it closes the
// connection, so that the client's connect fails after its login was seen; or, when it accepts
// logins, acknowledges the login and answers every later request with an empty "done" until
// the client goes, and a cancel (an attention) with the "done" that acknowledges it. It can
// also be a server that holds its client: one that stops answering, answers a byte at a time,
// or works on a request in silence before it answers.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace test {

struct TdsLogin {
  QString host_name, user, password, app_name, server_name, database;
};

// What the server does after the client's pre-login.
enum class TdsPlay {
  RefuseLogin,         // reads LOGIN7, then closes
  AcceptLogin,         // acknowledges the login; an empty "done" for every request
  StallAfterPrelogin,  // answers the pre-login, then says nothing more
  DribbleLogin,        // announces a 4096-byte login reply and sends one byte every kDribbleMs
  StallInAnswer,       // accepts the login; the first request gets half a reply, then nothing
  SlowAnswer,          // accepts the login; each request's reply a byte every kSlowByteMs, for
                       // kSlowAnswerMs in all
  SilentAnswer,        // accepts the login; the first request is answered after kSilentAnswerMs
                       // of silence (unless cancelled meanwhile), the others at once
};

class FakeTdsServer {
 public:
  static constexpr int kDribbleMs = 3000;
  static constexpr int kSlowByteMs = 500;
  static constexpr int kSlowAnswerMs = 20000;
  static constexpr int kSilentAnswerMs = 20000;

  // Listening on 127.0.0.1 once constructed; port() is 0 when it could not listen.
  explicit FakeTdsServer(bool accept_logins = false)
      : FakeTdsServer(accept_logins ? TdsPlay::AcceptLogin : TdsPlay::RefuseLogin) {}
  // `port` 0 for one the system picks; `address` an IPv4 address of this computer.
  explicit FakeTdsServer(TdsPlay play, int port = 0, const char* address = "127.0.0.1");
  ~FakeTdsServer();
  FakeTdsServer(const FakeTdsServer&) = delete;
  FakeTdsServer& operator=(const FakeTdsServer&) = delete;

  int port() const { return port_; }
  int connections() const { return connections_; }  // accepted, whatever they sent
  int requests() const { return requests_; }        // requests after a login, whatever came of them
  int attentions() const { return attentions_; }    // cancels asked for by a client
  // How many requests after a login held `text` (in UTF-16, as statements travel).
  int requests_holding(const QString& text) const;
  std::vector<TdsLogin> logins() const;
  // The one login seen, as user, password, database and application name; else how many.
  QStringList sole_login() const;

 private:
  void serve();
  void answer(int fd);
  // Sends `bytes` one at a time, `gap_ms` apart; false when the client went or the server stops.
  bool trickle(int fd, const QByteArray& bytes, int gap_ms);
  // Waits, reading and dropping what comes, until the client goes or the server stops.
  void hold(int fd);
  // Waits `ms` for the client to cancel, reading what comes; false when the client goes or the
  // server stops. `cancelled` tells whether an attention came.
  bool work_silently(int fd, int ms, bool& cancelled);
  // Counts a request and keeps what it holds.
  void note_request(const QByteArray& body);

  TdsPlay play_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<int> requests_{0};
  std::atomic<int> attentions_{0};
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<TdsLogin> logins_;
  std::vector<QByteArray> request_bodies_;
  std::thread thread_;
};

// While it lives FreeTDS reads no configuration file, the machine's or the user's, and no
// environment variable that would change where or how it logs in; this process's children
// inherit that.
class IsolatedFreeTds {
 public:
  IsolatedFreeTds();
  ~IsolatedFreeTds();
  IsolatedFreeTds(const IsolatedFreeTds&) = delete;
  IsolatedFreeTds& operator=(const IsolatedFreeTds&) = delete;

 private:
  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

}  // namespace test
