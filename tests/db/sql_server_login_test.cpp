#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QElapsedTimer>
#include <QFileInfo>

#include "db/network_bounds.h"
#include "db/sql_browser.h"
#include "db/transaction.h"
#include "tests/support/fake_sql_browser.h"
#include "tests/support/fake_tds_server.h"
#include "tests/support/temp_program_folder.h"

namespace {

enum class Field { Server, Port, User, Password, Database };
enum class Outcome {
  Exact,        // the login holds every value as given
  Refused,      // no connection: the error names the field
  Unreachable,  // no connection: no such host
  Windows       // a Windows login: neither user nor password in the login
};

// "%P" stands for the port of the server the settings name, "%O" for another server's, "%128"
// and "%129" for that many Chinese characters, "%H" and "%L" for the high and the low half of a
// surrogate pair on its own, "%0" for a NUL.
struct Case {
  Field field;
  const char* value;
  Outcome outcome;
  const char* server_name = "127.0.0.1";  // as the login names it, for Exact
};

const char* field_name(Field f) {
  switch (f) {
    case Field::Server:
      return "服务器";
    case Field::Port:
      return "端口";
    case Field::User:
      return "用户名";
    case Field::Password:
      return "密码";
    case Field::Database:
      return "数据库";
  }
  return "";
}

constexpr Outcome kExact = Outcome::Exact, kRefused = Outcome::Refused,
                  kUnreachable = Outcome::Unreachable, kWindows = Outcome::Windows;

const Case kCases[] = {
    {Field::Password, "a}b", kExact},  // the control: a '}' logs in as itself
    {Field::Password, "}", kExact},
    {Field::Password, "};", kExact},
    {Field::Password, "}}", kExact},
    {Field::Password, ";", kExact},
    {Field::Password, "=", kExact},
    {Field::Password, " pw", kExact},
    {Field::Password, "pw ", kExact},
    {Field::Password, "密码", kExact},
    {Field::Password, "a};APP=INJ", kExact},
    {Field::Password, "x};Port=%O", kExact},
    {Field::Password, "{x", kExact},
    {Field::Password, "a\U0001F600b", kExact},  // beyond the BMP
    {Field::User, "}", kExact},
    {Field::User, "u};", kExact},
    {Field::User, "u}}", kExact},
    {Field::User, ";=", kExact},
    {Field::User, " sa ", kExact},
    {Field::User, "用户", kExact},
    {Field::User, "u};Server=127.0.0.1;Port=%O", kExact},
    {Field::Database, "}", kExact},
    {Field::Database, "d};", kExact},
    {Field::Database, "d}}", kExact},
    {Field::Database, "d;e", kExact},
    {Field::Database, "d=e", kExact},
    {Field::Database, "数据库", kExact},
    {Field::Database, "#[d]", kExact},
    {Field::Database, "a\U0001F600b", kExact},
    {Field::Database, "d};Port=%O", kExact},
    {Field::Database, " d", kRefused},
    {Field::Database, "d ", kRefused},
    {Field::Database, "d\nPort=%O", kRefused},
    {Field::Server, "127.0.0.1,%P", kExact},
    {Field::Server, "localhost,%P", kExact, "localhost"},
    {Field::Server, ".,%P", kExact},
    {Field::Server, "(local),%P", kExact},
    {Field::Server, "127.0.0.1},%P", kUnreachable},
    {Field::Server, "127.0.0.1};Port=%O,%P", kUnreachable},
    {Field::Server, "127.0.0.1}},%P", kUnreachable},
    {Field::Server, "127.0.0.1;Port=%O,%P", kUnreachable},
    {Field::Server, "127.0.0.1=,%P", kUnreachable},
    {Field::Server, "服务器,%P", kUnreachable},
    {Field::Server, " 127.0.0.1,%P", kRefused},
    {Field::Server, "127.0.0.1 ,%P", kRefused},
    {Field::Server, "127.0.0.1\nPort=%O,%P", kRefused},
    {Field::Port, "%P}", kRefused},
    {Field::Port, "%P};", kRefused},
    {Field::Port, "%P;Port=%O", kRefused},
    {Field::Port, "%P=", kRefused},
    {Field::Port, " %P", kRefused},
    {Field::Port, "%P ", kRefused},
    {Field::Port, "+%P", kRefused},
    {Field::Port, "0", kRefused},
    {Field::Port, "65536", kRefused},
    {Field::Port, "端口", kRefused},
    // The login carries 128 characters of each.
    {Field::Password, "%128", kExact},
    {Field::Password, "%129", kRefused},
    {Field::User, "%128", kExact},
    {Field::User, "%129", kRefused},
    {Field::Database, "%128", kExact},
    {Field::Database, "%129", kRefused},
    {Field::Server, "%129,%P", kRefused},
    // What would arrive changed: half a surrogate pair as '?', a NUL cutting the text.
    {Field::Password, "a%Hb", kRefused},
    {Field::Password, "%L", kRefused},
    {Field::Password, "a%0b", kRefused},
    {Field::User, "sa%H", kRefused},
    {Field::User, "s%0a", kRefused},
    {Field::Database, "%Lvelmo", kRefused},
    {Field::Database, "velmo%H", kRefused},
    {Field::Server, "127.0.0.1%H,%P", kRefused},
    {Field::Port, "%P%L", kRefused},
    // An instance name the Browser cannot be asked for; the port given wins over an instance.
    {Field::Server, "127.0.0.1\\", kRefused},
    {Field::Server, "127.0.0.1\\A B", kRefused},
    {Field::Server, "127.0.0.1\\实例", kRefused},
    {Field::Server, "127.0.0.1\\A%H", kRefused},
    {Field::Server, "127.0.0.1\\ABCDEFGHIJKLMNOPQ", kRefused},
    {Field::Server, "127.0.0.1\\SQLEXPRESS,%P", kExact},
    // SQL Server's logins hold no '\': this is a Windows login.
    {Field::User, "DOM\\sa", kWindows},
};

class SqlServerLogin : public ::testing::Test {
 protected:
  // A connection to the server at `port` with values that need no care.
  static void settings(db::Transaction& t, int port) {
    t.interface_id = "MSS Microsoft SQL Server 6.x";
    t.server = QStringLiteral("127.0.0.1,%1").arg(port);
    t.db_name = "velmo41";
    t.login = "sa";
    t.password = "pw";
  }
  test::TempProgramFolder dir;
  test::IsolatedFreeTds freetds;
};

TEST_F(SqlServerLogin, EveryValueReachesTheLoginAsGivenOrNothingConnects) {
  for (const Case& c : kCases) {
    test::FakeTdsServer named, other;
    ASSERT_NE(named.port(), 0);
    ASSERT_NE(other.port(), 0);
    const QString value = QString::fromUtf8(c.value)
                              .replace("%128", QString(128, QChar(0x5B57)))
                              .replace("%129", QString(129, QChar(0x5B57)))
                              .replace("%H", QChar(0xD83D))
                              .replace("%L", QChar(0xDE00))
                              .replace("%0", QChar(0))
                              .replace("%P", QString::number(named.port()))
                              .replace("%O", QString::number(other.port()));
    SCOPED_TRACE(std::string(field_name(c.field)) + " [" + c.value + "]");
    db::Transaction t;
    settings(t, named.port());
    switch (c.field) {
      case Field::Server:
        t.server = value;
        break;
      case Field::Port:
        t.server = "127.0.0.1," + value;
        break;
      case Field::User:
        t.login = value;
        break;
      case Field::Password:
        t.password = value;
        break;
      case Field::Database:
        t.db_name = value;
        break;
    }
    t.connect();
    EXPECT_EQ(t.status, -1);  // the fake server ends every connection after the login
    EXPECT_EQ(other.connections(), 0);
    if (c.outcome == kWindows) {
      EXPECT_EQ(named.sole_login(), (QStringList{"", "", t.db_name, ""}));
      continue;
    }
    if (c.outcome != kExact) {
      EXPECT_EQ(named.connections(), 0);
      if (c.outcome == kRefused) {
        EXPECT_TRUE(t.db_error_text.contains(QString::fromUtf8(field_name(c.field))))
            << t.db_error_text.toStdString();
      }
      continue;
    }
    EXPECT_EQ(named.sole_login(), (QStringList{t.login, t.password, t.db_name, ""}));
    if (named.logins().size() == 1) {
      EXPECT_EQ(named.logins()[0].server_name, QString::fromUtf8(c.server_name));
    }
  }
}

// The control: a server that accepts the login lets a password with a '}' in, as itself, and
// the connection works after the profile it was made from is gone.
TEST_F(SqlServerLogin, APasswordWithABraceLogsIn) {
  test::FakeTdsServer named(true);
  db::Transaction t;
  settings(t, named.port());
  t.password = "a}b";
  t.auto_commit = false;
  t.connect();
  ASSERT_EQ(t.status, 0) << t.db_error_text.toStdString();
  t.execute_immediate("select 1");
  EXPECT_EQ(t.status, 0) << t.db_error_text.toStdString();
  t.disconnect();
  EXPECT_EQ(t.status, 0) << t.db_error_text.toStdString();
  EXPECT_EQ(named.sole_login(), (QStringList{"sa", "a}b", "velmo41", ""}));
}

// The data source of a connect lives in this process's memory only: the user's profile, and
// where the driver manager looks for it, are as they were.
TEST_F(SqlServerLogin, LeavesTheUsersProfileAsItWas) {
  dir.write("../home/.odbc.ini", "[velmo41]\nDriver=x\n");
  const QByteArray before = qgetenv("ODBCINI");
  test::FakeTdsServer named;
  db::Transaction t;
  settings(t, named.port());
  t.connect();
  ASSERT_EQ(named.sole_login(), (QStringList{"sa", "pw", "velmo41", ""}));
  EXPECT_EQ(qgetenv("ODBCINI"), before);
  EXPECT_EQ(dir.read("../home/.odbc.ini"), "[velmo41]\nDriver=x\n");
}

// A server that holds its client: a login it holds ends, with the connect failed; a statement
// is waited for, however long the server takes.
class SqlServerStall : public SqlServerLogin {
 protected:
  // Connects to a server of that play; how long the connect took.
  qint64 connect(test::FakeTdsServer& s) {
    settings(t, s.port());
    t.auto_commit = true;
    QElapsedTimer clock;
    clock.start();
    t.connect();
    return clock.elapsed();
  }
  qint64 statement() {
    QElapsedTimer clock;
    clock.start();
    t.execute_immediate("select 1");
    return clock.elapsed();
  }
  db::Transaction t;
};

constexpr qint64 kSecond = 1000;

TEST_F(SqlServerStall, SilenceAfterThePreLoginEndsTheLogin) {
  test::FakeTdsServer s(test::TdsPlay::StallAfterPrelogin);
  EXPECT_LT(connect(s), (db::kLoginSilenceSeconds + 5) * kSecond);
  EXPECT_EQ(t.status, -1);
  EXPECT_FALSE(t.is_connected());
}

TEST_F(SqlServerStall, ALoginReplyAByteAtATimeEndsAtTheLoginsDeadline) {
  test::FakeTdsServer s(test::TdsPlay::DribbleLogin);
  const qint64 took = connect(s);
  EXPECT_GE(took, (db::kLoginSeconds - 1) * kSecond);
  EXPECT_LT(took, (db::kLoginSeconds + 10) * kSecond);
  EXPECT_EQ(t.status, -1);
  EXPECT_TRUE(t.db_error_text.contains(QStringLiteral("%1 秒").arg(db::kLoginSeconds)))
      << t.db_error_text.toStdString();
  EXPECT_EQ(s.sole_login(), (QStringList{"sa", "pw", "velmo41", ""}));
}

// Nothing limits how long the server may work on a statement: the connection carries what
// finds a server that is gone instead, keepalive probes and a bound on unanswered time.
TEST_F(SqlServerStall, TheConnectionFindsAGoneServer) {
  test::FakeTdsServer s(test::TdsPlay::AcceptLogin);
  connect(s);
  ASSERT_EQ(t.status, 0) << t.db_error_text.toStdString();
  int found = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
        peer.sin_family != AF_INET || ntohs(peer.sin_port) != s.port())
      continue;
    ++found;
    const auto option = [fd](int level, int name) {
      int value = -1;
      socklen_t size = sizeof value;
      getsockopt(fd, level, name, &value, &size);
      return value;
    };
    EXPECT_EQ(option(SOL_SOCKET, SO_KEEPALIVE), 1);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPIDLE), db::kKeepAliveIdleSeconds);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_KEEPINTVL), db::kKeepAliveIntervalSeconds);
    EXPECT_EQ(option(IPPROTO_TCP, TCP_USER_TIMEOUT), db::kGoneSeconds * 1000);
  }
  EXPECT_EQ(found, 1);
  t.disconnect();
}

// An answer that keeps coming, however slowly, is waited for.
TEST_F(SqlServerStall, ASlowSteadyAnswerGoesOn) {
  test::FakeTdsServer s(test::TdsPlay::SlowAnswer);
  connect(s);
  ASSERT_EQ(t.status, 0) << t.db_error_text.toStdString();
  EXPECT_GE(statement(), test::FakeTdsServer::kSlowAnswerMs - kSecond);
  EXPECT_EQ(t.status, 0) << t.db_error_text.toStdString();
}

// The Browser lists each instance's values between ';', the instances ended by ";;"; only the
// TCP port of the instance asked for counts.
TEST(BrowserAnswer, NamesThePortOfTheInstanceAskedForOnly) {
  const QByteArray two(
      "ServerName;S;InstanceName;MSSQLSERVER;IsClustered;No;Version;15.0;tcp;1433;;"
      "ServerName;S;InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0;"
      "np;\\\\S\\pipe\\MSSQL$SQLEXPRESS\\sql\\query;tcp;49172;;");
  EXPECT_EQ(db::browser_answer_port(two, "sqlexpress"), 49172);
  EXPECT_EQ(db::browser_answer_port(two, "MSSQLSERVER"), 1433);
  EXPECT_EQ(db::browser_answer_port(two, "OTHER"), 0);
  EXPECT_EQ(db::browser_answer_port(
                "ServerName;S;InstanceName;A;np;x;;ServerName;S;InstanceName;B;tcp;5000;;", "A"),
            0);
  EXPECT_EQ(db::browser_answer_port("ServerName;S;InstanceName;A;tcp;70000;;", "A"), 0);
  EXPECT_EQ(db::browser_answer_port("ServerName;S;InstanceName;A;tcp;x;;", "A"), 0);
}

// A named instance is logged in to at the port its host's Browser names, and nowhere when the
// Browser does not name it.
TEST(SqlBrowserLogin, AnInstanceIsReachedAtThePortItsBrowserNames) {
  test::IsolatedFreeTds freetds;
  test::FakeTdsServer named, other;
  test::FakeSqlBrowser browser({{"SQLEXPRESS", named.port()}});
  if (!browser.error().isEmpty()) GTEST_SKIP() << browser.error().toStdString();
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1\\SQLEXPRESS", true}, {"(local)\\SQLEXPRESS", true}, {".\\sqlexpress", true},
      {"localhost\\SQLEXPRESS", true}, {"127.0.0.1\\OTHER", false},
  };
  for (const auto& [server, found] : cases) {
    SCOPED_TRACE(server);
    db::Transaction t;
    t.interface_id = "MSS Microsoft SQL Server 6.x";
    t.server = QString::fromUtf8(server);
    t.db_name = "velmo40";
    t.login = "sa";
    t.password = "pw";
    const auto before = named.logins().size();
    QElapsedTimer clock;
    clock.start();
    t.connect();
    EXPECT_LT(clock.elapsed(), (db::kLoginSeconds + 10) * kSecond);
    EXPECT_EQ(t.status, -1);
    EXPECT_EQ(named.logins().size(), before + (found ? 1 : 0));
    if (!found) {
      EXPECT_TRUE(t.db_error_text.contains("OTHER")) << t.db_error_text.toStdString();
    }
  }
  EXPECT_EQ(other.connections(), 0);
  EXPECT_GE(browser.questions(), 5);
}

}  // namespace
