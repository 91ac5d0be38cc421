// plover run as a program, its 测试 on the SQL Server kind: a server that holds the login gets
// the connect-failure box well within a minute, and a named instance is logged in to where the
// SQL Server Browser says, never at another instance's port.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "tests/support/driven_program.h"
#include "tests/support/fake_sql_browser.h"
#include "tests/support/fake_tds_server.h"
#include "tests/support/temp_program_folder.h"

namespace {

const QString kConnected = QStringLiteral("box 系统提示|数据库连接成功，设置正确！\r\n请保存设置!");
const QString kNotConnected =
    QStringLiteral("box 系统提示|数据库连接失败，设置错误！\r\n请不要保存设置!");

class PloverTest {
 public:
  PloverTest() : copy_(test::copy_program(QStringLiteral(PLOVER_PROGRAM), dir_.path())) {}

  // 测试 with these settings in the local set, then the script's answers; the driver's log.
  // `took` how long plover ran, from its start to its end.
  QString run(const QString& server, const QString& answers, qint64* took = nullptr) {
    dir_.write("user.ini", QStringLiteral("[database]\r\nserver_name=%1\r\n"
                                          "database_name=velmo40\r\nuser_name=sa\r\n"
                                          "user_password=pw\r\ndatabase_type=2\r\n")
                               .arg(server)
                               .toUtf8());
    QFile::remove(dir_.file("driver.log"));  // a log with a start in it plays no script
    QElapsedTimer clock;
    clock.start();
    exit_ = test::run_driven_program(copy_, "window,click:cb_test," + answers + ",close",
                                     dir_.file("driver.log"), 120000);
    if (took) *took = clock.elapsed();
    return QString::fromUtf8(dir_.read("driver.log"));
  }
  bool ready() const { return !copy_.isEmpty(); }
  int exit_code() const { return exit_; }

 private:
  test::IsolatedFreeTds freetds_;
  test::TempProgramFolder dir_;
  QString copy_;
  int exit_ = -2;
};

class TestHeld : public ::testing::TestWithParam<test::TdsPlay> {};

TEST_P(TestHeld, EndsWithTheFailureBox) {
  test::FakeTdsServer server(GetParam());
  PloverTest plover;
  ASSERT_TRUE(plover.ready());
  qint64 took = 0;
  const QString log = plover.run(QStringLiteral("127.0.0.1,%1").arg(server.port()), "ok", &took);
  EXPECT_EQ(plover.exit_code(), 0) << log.toStdString();
  EXPECT_LT(took, 55000);
  EXPECT_TRUE(log.contains(kNotConnected)) << log.toStdString();
  EXPECT_EQ(server.connections(), 1);
}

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

// "(local)\SQLEXPRESS" and ".\SQLEXPRESS" log in to that instance at the port its Browser
// names; an instance it does not name is logged in to nowhere, the default instance's port
// 1433 included.
TEST(SqlBrowserTestLogin, ANamedInstanceIsTheOneLoggedInTo) {
  test::FakeTdsServer named(test::TdsPlay::AcceptLogin);
  test::FakeTdsServer default_instance(test::TdsPlay::AcceptLogin, 1433);
  test::FakeSqlBrowser browser({{"SQLEXPRESS", named.port()}});
  if (!browser.error().isEmpty()) GTEST_SKIP() << browser.error().toStdString();
  PloverTest plover;
  ASSERT_TRUE(plover.ready());
  QString log = plover.run(QStringLiteral("(local)\\SQLEXPRESS"), "ok,no");
  EXPECT_TRUE(log.contains(kConnected)) << log.toStdString();
  log = plover.run(QStringLiteral(".\\sqlexpress"), "ok,no");
  EXPECT_TRUE(log.contains(kConnected)) << log.toStdString();
  EXPECT_EQ(named.logins().size(), 2u);
  qint64 took = 0;
  log = plover.run(QStringLiteral("(local)\\SQLEXPRES"), "ok", &took);
  EXPECT_TRUE(log.contains(kNotConnected)) << log.toStdString();
  EXPECT_LT(took, 30000);
  EXPECT_EQ(named.logins().size(), 2u);
  EXPECT_EQ(default_instance.connections(), 0);
}

}  // namespace
