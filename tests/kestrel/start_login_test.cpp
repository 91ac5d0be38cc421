// kestrel run as a program on the SQL Server kind, in front of a fake server: Start's first
// login, to the old database, carries the stored user and password as they stand, and nothing
// reaches another server that they name; a server that holds the login, or is gone while it
// holds a statement, gets a box within the bounds; a named instance is reached where the SQL
// Server Browser says.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <thread>

#include "db/network_bounds.h"
#include "runtime/codepage.h"
#include "tests/support/driven_program.h"
#include "tests/support/fake_sql_browser.h"
#include "tests/support/fake_tds_server.h"
#include "tests/support/private_network.h"
#include "tests/support/temp_program_folder.h"

namespace {

class KestrelStart {
 public:
  KestrelStart() : copy_(test::copy_program(QStringLiteral(KESTREL_PROGRAM), dir_.path())) {}

  // Start with these stored settings, every box answered; the driver's log. `took` how long
  // kestrel ran, from its start to its end.
  QString run(const QString& server, const QString& user, const QString& password,
              qint64* took = nullptr) {
    dir_.write("user.ini", QStringLiteral("[database]\r\nserver_name=%1\r\n"
                                          "database_name=velmo40\r\nuser_name=%2\r\n"
                                          "user_password=%3\r\ndatabase_type=2\r\nconnect=1\r\n")
                               .arg(server, user, password)
                               .toUtf8());
    QFile::remove(dir_.file("driver.log"));  // a log with a start in it plays no script
    QElapsedTimer clock;
    clock.start();
    exit_ = test::run_driven_program(copy_, "window,click:cb_test,ok,close",
                                     dir_.file("driver.log"), 120000);
    if (took) *took = clock.elapsed();
    return QString::fromUtf8(dir_.read("driver.log"));
  }
  bool ready() const { return !copy_.isEmpty(); }
  int exit_code() const { return exit_; }
  QString kv_log() const { return rt::from_cp936(dir_.read("kv_log.txt")); }

 private:
  test::IsolatedFreeTds freetds_;
  test::TempProgramFolder dir_;
  QString copy_;
  int exit_ = -2;
};

TEST(StartLogin, StoredValuesReachTheLoginAsTheyStand) {
  test::FakeTdsServer named, other;
  KestrelStart start;
  ASSERT_TRUE(start.ready());
  const QString user = QStringLiteral("sa};Server=127.0.0.1;Port=%1").arg(other.port());
  const QString password = QStringLiteral("a}b};APP=INJ");
  const QString log = start.run(QStringLiteral("127.0.0.1,%1").arg(named.port()), user, password);
  EXPECT_EQ(start.exit_code(), 0);
  EXPECT_TRUE(log.contains("|连接原始数据库失败\n")) << log.toStdString();
  EXPECT_EQ(named.sole_login(), (QStringList{user, password, "velmo40", ""}));
  EXPECT_EQ(other.connections(), 0);
}

// A server that holds Start's login, trickling its reply: Start ends with a box well within a
// minute, and the reason of the failed login is in kv_log.txt.
TEST(StartHeld, ALoginReplyAByteAtATimeEndsWithABox) {
  test::FakeTdsServer server(test::TdsPlay::DribbleLogin);
  KestrelStart start;
  ASSERT_TRUE(start.ready());
  qint64 took = 0;
  const QString log =
      start.run(QStringLiteral("127.0.0.1,%1").arg(server.port()), "sa", "pw", &took);
  EXPECT_EQ(start.exit_code(), 0) << log.toStdString();
  EXPECT_LT(took, (db::kLoginSeconds + 10) * 1000) << log.toStdString();
  EXPECT_TRUE(log.contains("|连接原始数据库失败\n")) << log.toStdString();
  EXPECT_TRUE(start.kv_log().contains(QStringLiteral("%1 秒").arg(db::kLoginSeconds)))
      << start.kv_log().toStdString();
}

// The server's address is taken away while the server works on Start's first statement (it
// has acknowledged it and sent the beginning of an answer): keepalive finds it gone, and Start
// ends with a box.
TEST(StartGone, AServerGoneWhileItHoldsAStatementIsFoundWithinTheBound) {
  test::PrivateNetwork network;
  if (!network.error().isEmpty()) GTEST_SKIP() << network.error().toStdString();
  const QString address = QStringLiteral("192.0.2.1");
  if (!network.add_address(address))
    GTEST_SKIP() << "no address can be added to the test's network";
  test::FakeTdsServer server(test::TdsPlay::StallInAnswer, 0, "192.0.2.1");
  ASSERT_NE(server.port(), 0);
  KestrelStart start;
  ASSERT_TRUE(start.ready());
  QElapsedTimer clock;
  clock.start();
  std::atomic<qint64> removed_at{-1};
  std::thread taker([&] {
    while (clock.elapsed() < 60000 && server.requests() == 0) QThread::msleep(50);
    QThread::msleep(500);  // the request and the answer's beginning have been acknowledged
    if (network.remove_address(address)) removed_at = clock.elapsed();
  });
  const QString log =
      start.run(QStringLiteral("%1,%2").arg(address).arg(server.port()), "sa", "pw");
  const qint64 ended = clock.elapsed();
  taker.join();
  EXPECT_EQ(start.exit_code(), 0) << log.toStdString();
  ASSERT_GE(removed_at, 0) << log.toStdString();
  EXPECT_TRUE(log.contains("\nbox ")) << log.toStdString();
  EXPECT_EQ(server.requests(), 1);
  EXPECT_GE(ended - removed_at, db::kKeepAliveIdleSeconds * 1000);
  EXPECT_LT(ended - removed_at, (db::kGoneSeconds + 15) * 1000);
}

// "(local)\SQLEXPRESS" logs in to that instance, at the port its Browser names, and never to
// the default instance's port 1433.
TEST(SqlBrowserStartLogin, ANamedInstanceIsTheOneLoggedInTo) {
  test::FakeTdsServer named;
  test::FakeTdsServer default_instance(test::TdsPlay::RefuseLogin, 1433);
  test::FakeSqlBrowser browser({{"SQLEXPRESS", named.port()}});
  if (!browser.error().isEmpty()) GTEST_SKIP() << browser.error().toStdString();
  KestrelStart start;
  ASSERT_TRUE(start.ready());
  const QString log = start.run(QStringLiteral("(local)\\SQLEXPRESS"), "sa", "pw");
  EXPECT_TRUE(log.contains("|连接原始数据库失败\n")) << log.toStdString();
  EXPECT_EQ(named.sole_login(), (QStringList{"sa", "pw", "velmo40", ""}));
  EXPECT_EQ(default_instance.connections(), 0);
}

}  // namespace
