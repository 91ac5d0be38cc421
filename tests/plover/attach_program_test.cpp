// plover run as a program, its 附加 on the SQL Server kind: a server that works on the attach
// in silence is waited for and never asked to cancel; one that is gone when the attach is sent
// is found within the bound of a gone server.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <thread>

#include "db/network_bounds.h"
#include "tests/plover/plover_program.h"
#include "tests/support/private_network.h"

namespace {

constexpr qint64 kSecond = 1000;
const QString kQuestion = QStringLiteral("box 系统提示|您真的要附加velmo40数据库吗？");

TEST(AttachProgram, AnAttachTheServerWorksOnInSilenceSucceeds) {
  test::FakeTdsServer server(test::TdsPlay::SilentAnswer);
  test::PloverProgram plover;
  ASSERT_TRUE(plover.ready());
  qint64 took = 0;
  const QString log =
      plover.run(QStringLiteral("127.0.0.1,%1").arg(server.port()), "click:uo_1,yes,ok", &took);
  EXPECT_EQ(plover.exit_code(), 0) << log.toStdString();
  EXPECT_TRUE(log.contains(kQuestion)) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("box 系统提示|附加数据库成功!"))) << log.toStdString();
  EXPECT_GE(took, test::FakeTdsServer::kSilentAnswerMs);
  EXPECT_EQ(server.attentions(), 0);
  EXPECT_EQ(server.requests(), 1);
  EXPECT_EQ(server.requests_holding(QStringLiteral("sp_attach_db 'velmo40',")), 1);
}

// The server's address is taken away while plover asks whether to attach: the attach that
// follows is never acknowledged, which keepalive alone would not notice for a quarter of an
// hour.
TEST(AttachProgram, AServerGoneBeforeTheAttachIsFoundWithinTheBound) {
  test::PrivateNetwork network;
  if (!network.error().isEmpty()) GTEST_SKIP() << network.error().toStdString();
  const QString address = QStringLiteral("192.0.2.1");
  if (!network.add_address(address))
    GTEST_SKIP() << "no address can be added to the test's network";
  test::FakeTdsServer server(test::TdsPlay::AcceptLogin, 0, "192.0.2.1");
  ASSERT_NE(server.port(), 0);
  test::PloverProgram plover;
  ASSERT_TRUE(plover.ready());
  const QString gone = plover.folder().file("gone");
  QElapsedTimer clock;
  clock.start();
  std::atomic<qint64> removed_at{-1};
  std::thread taker([&] {
    while (clock.elapsed() < 60 * kSecond && !plover.log().contains(kQuestion)) QThread::msleep(50);
    if (network.remove_address(address)) removed_at = clock.elapsed();
    QFile(gone).open(QIODevice::WriteOnly);
  });
  const QString log = plover.run(QStringLiteral("%1,%2").arg(address).arg(server.port()),
                                 "click:uo_1,wait:" + gone + ",yes,ok");
  const qint64 ended = clock.elapsed();
  taker.join();
  EXPECT_EQ(plover.exit_code(), 0) << log.toStdString();
  ASSERT_GE(removed_at, 0) << log.toStdString();
  EXPECT_TRUE(
      log.contains(QStringLiteral("box 错误信息|附加数据库失败,原因:数据库文件不存在或错误!")))
      << log.toStdString();
  EXPECT_GE(ended - removed_at, db::kKeepAliveIdleSeconds * kSecond);
  EXPECT_LT(ended - removed_at, (db::kGoneSeconds + 15) * kSecond);
  EXPECT_EQ(server.requests(), 0);
}

}  // namespace
