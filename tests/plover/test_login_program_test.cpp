// plover run as a program, its 测试 on the SQL Server kind: a server that holds the login, or a
// name server that never answers, gets the connect-failure box within the login's bound, and a
// named instance is logged in to where the SQL Server Browser says, never at another
// instance's port, nor where a cut answer would lead.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <vector>

#include "db/network_bounds.h"
#include "tests/plover/plover_program.h"
#include "tests/support/fake_sql_browser.h"
#include "tests/support/private_network.h"

namespace {

const QString kConnected = QStringLiteral("box 系统提示|数据库连接成功，设置正确！\r\n请保存设置!");
const QString kNotConnected =
    QStringLiteral("box 系统提示|数据库连接失败，设置错误！\r\n请不要保存设置!");
constexpr qint64 kSecond = 1000;

class TestHeld : public ::testing::TestWithParam<test::TdsPlay> {};

TEST_P(TestHeld, EndsWithTheFailureBox) {
  test::FakeTdsServer server(GetParam());
  test::PloverProgram plover;
  ASSERT_TRUE(plover.ready());
  qint64 took = 0;
  const QString log =
      plover.run(QStringLiteral("127.0.0.1,%1").arg(server.port()), "click:cb_test,ok", &took);
  EXPECT_EQ(plover.exit_code(), 0) << log.toStdString();
  EXPECT_LT(took, (db::kLoginSeconds + 10) * kSecond);
  EXPECT_TRUE(log.contains(kNotConnected)) << log.toStdString();
  EXPECT_EQ(server.connections(), 1);
}

// StallInAnswer: the login is accepted, and the first statement, which sets the test's
// connection up (auto_commit off), is never answered.
INSTANTIATE_TEST_SUITE_P(Plays, TestHeld,
                         ::testing::Values(test::TdsPlay::StallAfterPrelogin,
                                           test::TdsPlay::DribbleLogin,
                                           test::TdsPlay::StallInAnswer),
                         [](const auto& info) {
                           switch (info.param) {
                             case test::TdsPlay::StallAfterPrelogin:
                               return "StallAfterPrelogin";
                             case test::TdsPlay::DribbleLogin:
                               return "DribbleLogin";
                             default:
                               return "StallInAnswer";
                           }
                         });

// What became of 测试 by a plover that saw a file of the test's as a system file.
struct Tested {
  QString skip;  // why no child could be given the file; empty when plover ran
  QString log;
  qint64 took = 0;
};

// 测试 of `server` by a plover that sees `text` as the system's file `place`, the driver
// answering the boxes with `answers`.
Tested test_seeing(const char* place, const QByteArray& text, const QString& server,
                   const QString& answers) {
  test::PloverProgram plover;
  EXPECT_TRUE(plover.ready());
  plover.folder().write("seen_as_system_file", text);
  const std::vector<test::FileInPlace> files = {
      {QFile::encodeName(plover.folder().file("seen_as_system_file")), place}};
  Tested t;
  t.skip = test::files_in_child_refusal(files);
  if (!t.skip.isEmpty()) return t;
  t.log = plover.run(server, "click:cb_test," + answers, &t.took, test::files_in_child(files));
  EXPECT_EQ(plover.exit_code(), 0) << t.log.toStdString();
  return t;
}

// 测试 of the server "sqlserver.salon.test,1433" by a plover that sees `text` as the system's
// file `place`: it ends with the failure box at the login's bound. Why no child can be given the
// file, for the test to skip with; else empty.
QString test_ends_at_the_bound(const char* place, const QByteArray& text) {
  const Tested t =
      test_seeing(place, text, QStringLiteral("sqlserver.salon.test,1433"), QStringLiteral("ok"));
  if (!t.skip.isEmpty()) return t.skip;
  EXPECT_TRUE(t.log.contains(kNotConnected)) << t.log.toStdString();
  EXPECT_GE(t.took, (db::kLoginSeconds - 1) * kSecond);
  EXPECT_LT(t.took, (db::kLoginSeconds + 5) * kSecond);
  return {};
}

// The server's name is looked up within the login's bound: a name server that takes the
// questions and never answers (the C library would wait 3 × 30 s for each) ends 测试 at the
// bound.
TEST(TestLookup, ANameServerThatNeverAnswersEndsTheLoginInTime) {
  test::PrivateNetwork network;
  if (!network.error().isEmpty()) GTEST_SKIP() << network.error().toStdString();
  const int name_server = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(53);
  ASSERT_EQ(bind(name_server, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const QString skip = test_ends_at_the_bound(
      "/etc/resolv.conf", "nameserver 127.0.0.1\noptions timeout:30 attempts:3\n");
  char question[512];
  const ssize_t asked = recv(name_server, question, sizeof question, 0);
  close(name_server);
  if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
  EXPECT_GT(asked, 0) << "the name server was not asked";
}

// Every address of the name is tried within the login's bound: eight addresses whose server
// takes no connection (its queue of connections is full, so the connect goes unanswered), each
// of which the driver waits 5 s for, end 测试 at the bound.
TEST(TestLookup, ANameWhoseAddressesDoNotAnswerEndsTheLoginInTime) {
  test::PrivateNetwork network;
  if (!network.error().isEmpty()) GTEST_SKIP() << network.error().toStdString();
  QByteArray hosts("127.0.0.1 localhost\n");
  std::vector<int> sockets;
  for (int i = 1; i <= 8; ++i) {
    const QString address = QStringLiteral("192.0.2.%1").arg(i);
    if (!network.add_address(address))
      GTEST_SKIP() << "no address can be added to the test's network";
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(1433);
    addr.sin_addr.s_addr = htonl(0xC0000200u + static_cast<unsigned>(i));
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int queued = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockets.insert(sockets.end(), {listener, queued});
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(connect(queued, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    hosts += address.toLatin1() + " sqlserver.salon.test\n";
  }
  const QString skip = test_ends_at_the_bound("/etc/hosts", hosts);
  for (const int fd : sockets) close(fd);
  if (!skip.isEmpty()) GTEST_SKIP() << skip.toStdString();
}

// A name's addresses are tried in turn: one where nothing takes the connection is passed for
// the next, where the server is.
TEST(TestLookup, AnAddressWithoutAServerIsPassedForTheNext) {
  test::PrivateNetwork network;
  if (!network.error().isEmpty()) GTEST_SKIP() << network.error().toStdString();
  if (!network.add_address(QStringLiteral("192.0.2.1")) ||
      !network.add_address(QStringLiteral("192.0.2.2")))
    GTEST_SKIP() << "no address can be added to the test's network";
  test::FakeTdsServer server(test::TdsPlay::AcceptLogin, 0, "192.0.2.2");
  ASSERT_NE(server.port(), 0);
  const Tested t = test_seeing(
      "/etc/hosts", "192.0.2.1 sqlserver.salon.test\n192.0.2.2 sqlserver.salon.test\n",
      QStringLiteral("sqlserver.salon.test,%1").arg(server.port()), QStringLiteral("ok,no"));
  if (!t.skip.isEmpty()) GTEST_SKIP() << t.skip.toStdString();
  EXPECT_TRUE(t.log.contains(kConnected)) << t.log.toStdString();
  EXPECT_EQ(server.sole_login(), (QStringList{"sa", "pw", "velmo40", ""}));
  EXPECT_EQ(server.logins()[0].server_name, QStringLiteral("sqlserver.salon.test"));
}

// "(local)\SQLEXPRESS" and ".\SQLEXPRESS" log in to that instance at the port its Browser
// names; an instance it does not name is logged in to nowhere, the default instance's port
// 1433 included.
TEST(SqlBrowserTestLogin, ANamedInstanceIsTheOneLoggedInTo) {
  test::FakeTdsServer named(test::TdsPlay::AcceptLogin);
  test::FakeTdsServer default_instance(test::TdsPlay::AcceptLogin, 1433);
  test::FakeSqlBrowser browser({{"SQLEXPRESS", named.port()}});
  if (!browser.error().isEmpty()) GTEST_SKIP() << browser.error().toStdString();
  test::PloverProgram plover;
  ASSERT_TRUE(plover.ready());
  QString log = plover.run(QStringLiteral("(local)\\SQLEXPRESS"), "click:cb_test,ok,no");
  EXPECT_TRUE(log.contains(kConnected)) << log.toStdString();
  log = plover.run(QStringLiteral(".\\sqlexpress"), "click:cb_test,ok,no");
  EXPECT_TRUE(log.contains(kConnected)) << log.toStdString();
  EXPECT_EQ(named.logins().size(), 2u);
  qint64 took = 0;
  log = plover.run(QStringLiteral("(local)\\SQLEXPRES"), "click:cb_test,ok", &took);
  EXPECT_TRUE(log.contains(kNotConnected)) << log.toStdString();
  EXPECT_LT(took, 30000);
  EXPECT_EQ(named.logins().size(), 2u);
  EXPECT_EQ(default_instance.connections(), 0);
}

// A Browser answer of more than 4096 bytes whose first 4096 end in "tcp;1433", the instance's
// port 14330 cut short: read whole, it leads to 14330; cut on its way (its head says how long
// it is), it leads nowhere.
TEST(SqlBrowserTestLogin, AnAnswerIsTakenOnlyWhole) {
  test::FakeTdsServer named(test::TdsPlay::AcceptLogin, 14330);
  test::FakeTdsServer default_instance(test::TdsPlay::AcceptLogin, 1433);
  if (named.port() == 0 || default_instance.port() == 0)
    GTEST_SKIP() << "TCP ports 14330 and 1433 of 127.0.0.1 cannot both be bound";
  const QByteArray ours(
      "ServerName;FAKE;InstanceName;SQLEXPRESS;IsClustered;No;Version;15.0.2000.5;tcp;14330;;");
  const QByteArray head("ServerName;FAKE;InstanceName;OTHER;IsClustered;No;Version;"),
      tail(";tcp;1;;");
  const qsizetype fill = 4096 - 3 - (ours.indexOf("14330") + 4);
  const QByteArray other = head + QByteArray(fill - head.size() - tail.size(), '9') + tail;
  for (const int cut_at : {0, 4096}) {
    SCOPED_TRACE(cut_at);
    test::FakeSqlBrowser browser({{"SQLEXPRESS", 14330}}, other, cut_at);
    if (!browser.error().isEmpty()) GTEST_SKIP() << browser.error().toStdString();
    test::PloverProgram plover;
    ASSERT_TRUE(plover.ready());
    const QString log = plover.run(QStringLiteral("(local)\\SQLEXPRESS"),
                                   cut_at ? "click:cb_test,ok" : "click:cb_test,ok,no");
    EXPECT_TRUE(log.contains(cut_at ? kNotConnected : kConnected)) << log.toStdString();
    EXPECT_EQ(named.logins().size(), 1u);  // the one of the whole answer
    EXPECT_GE(browser.questions(), 1);
  }
  EXPECT_EQ(default_instance.connections(), 0);
}

}  // namespace
