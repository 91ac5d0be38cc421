// kestrel's Start on the local kind (a real child, rebuild_child) whose velmo41 names another
// folder's database, with the disk of the user's ODBC profile full: the registration fails and
// says so, nothing is purged, and the profile keeps every data source; with room it succeeds.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>

#include "tests/rebuild/server_run.h"
#include "tests/runtime/salon_profile.h"
#include "tests/support/child_process.h"
#include "tests/support/full_disk_env.h"
#include "tests/support/temp_program_folder.h"

namespace {

const QString kDone = QStringLiteral("box:系统提示|数据库处理完毕!");
const QString kNotRegistered =
    QStringLiteral("box:错误信息|数据源velmo41注册失败,\r\n未删除任何数据!");

TEST(ProfileFullDisk, AFailedRegistrationIsNoSuccessAndKeepsEveryDataSource) {
  test::TempProgramFolder dir;
  test::sqlite_file(dir.file("velmo40.db"),
                    "create table mem_info (mem_id varchar(20));"
                    "insert into mem_info values ('M1'), ('M2');");
  const QString home = QDir::cleanPath(dir.path() + "../home");
  const QByteArray before = test::salon_profile();
  const std::vector<QByteArray> steps =
      test::registration_steps(before, QFile::encodeName(dir.path()));
  const QString child = test::sibling_program("rebuild_child");

  for (const qint64 free : {qint64(0), qint64(before.size() * 3)}) {
    SCOPED_TRACE(free);
    dir.write("../home/.odbc.ini", before);
    const test::ChildEnd end =
        test::run_child(child, {dir.path()}, 240000, test::full_disk(home, free));
    ASSERT_EQ(end.exit_code, 0) << end.output.toStdString();
    EXPECT_FALSE(end.output.contains(kDone)) << end.output.toStdString();
    EXPECT_TRUE(end.output.contains(kNotRegistered)) << end.output.toStdString();
    const QByteArray after = dir.read("../home/.odbc.ini");
    EXPECT_NE(std::find(steps.begin(), steps.end() - 1, after), steps.end() - 1)
        << "a whole profile, the registration not complete";
    if (free == 0) {
      EXPECT_EQ(after, before);
    }
    EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden), QStringList{".odbc.ini"});
  }
  const test::ChildEnd end =
      test::run_child(child, {dir.path()}, 240000, test::full_disk(home, 1 << 30));
  EXPECT_TRUE(end.output.contains(kDone)) << end.output.toStdString();
  EXPECT_EQ(dir.read("../home/.odbc.ini"), steps.back());
}

}  // namespace
