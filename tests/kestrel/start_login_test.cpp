// kestrel run as a program on the SQL Server kind, in front of a fake server: Start's first
// login, to the old database, carries the stored user and password as they stand, and nothing
// reaches another server that they name; a server that holds the login or a statement gets a
// box within the bounds; a named instance is reached where the SQL Server Browser says.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "db/network_bounds.h"
#include "runtime/codepage.h"
#include "tests/support/driven_program.h"
#include "tests/support/fake_sql_browser.h"
#include "tests/support/fake_tds_server.h"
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

// A server that holds Start: the login trickling its reply, or a statement's answer stalled.
// Start ends with a box well within a minute, and the reason of a failed login is in kv_log.txt.
class StartHeld : public ::testing::TestWithParam<test::TdsPlay> {};

TEST_P(StartHeld, EndsWithABox) {
  test::FakeTdsServer server(GetParam());
  KestrelStart start;
  ASSERT_TRUE(start.ready());
  qint64 took = 0;
  const QString log =
      start.run(QStringLiteral("127.0.0.1,%1").arg(server.port()), "sa", "pw", &took);
  EXPECT_EQ(start.exit_code(), 0) << log.toStdString();
  EXPECT_LT(took, 55000) << log.toStdString();
  EXPECT_TRUE(log.contains("\nbox ")) << log.toStdString();
  if (GetParam() == test::TdsPlay::DribbleLogin) {
    EXPECT_TRUE(log.contains("|连接原始数据库失败\n")) << log.toStdString();
    EXPECT_TRUE(start.kv_log().contains(QStringLiteral("%1 秒").arg(db::kLoginSeconds)))
        << start.kv_log().toStdString();
  } else {
    EXPECT_GE(server.requests(), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Plays, StartHeld,
                         ::testing::Values(test::TdsPlay::DribbleLogin,
                                           test::TdsPlay::StallInAnswer),
                         [](const auto& info) {
                           return info.param == test::TdsPlay::DribbleLogin ? "DribbleLogin"
                                                                            : "StallInAnswer";
                         });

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
