// The old database read through a private copy (a journal a crashed salon program left beside
// it): one copy per Start, in the temporary folder (TMPDIR), shared by the Start's check and
// export and removed however the run ends; what killed Starts left is removed by the next
// Start, on both kinds; a copy that does not fit says why in kv_log.txt.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "runtime/codepage.h"
#include "runtime/settings_file.h"
#include "shared/globals.h"
#include "tests/rebuild/demo_folder.h"
#include "tests/rebuild/server_run.h"
#include "tests/rebuild/start_child.h"
#include "tests/support/child_process.h"
#include "tests/support/full_disk_env.h"
#include "tests/support/held_database.h"
#include "tests/support/temp_program_folder.h"

namespace {

const QString kDone = QStringLiteral("系统提示|数据库处理完毕!");

class PrivateCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    test::build_demo_folder(true);
    ASSERT_TRUE(QFile::copy(gs_apppath + "velmo40.mdf", gs_apppath + "velmo40.db"));
    // A salon program killed halfway through a transaction: its journal is hot, so the old
    // database can be read only through a copy.
    for (const char* f : {"velmo40.mdf", "velmo40.db"}) {
      test::HeldDatabase writer(gs_apppath + f,
                                {"pragma cache_size = 1", "begin", "delete from mem_info"});
      ASSERT_TRUE(writer.ready()) << writer.errors().toStdString();
      writer.kill();
      ASSERT_TRUE(QFile::exists(gs_apppath + f + "-journal"));
    }
    ASSERT_TRUE(QDir().mkpath(temp));
    env.insert("TMPDIR", temp);
  }
  QStringList copies() const {
    return QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // What a run may leave in the program folder besides the files it was given.
  QStringList leftovers() const {
    return QDir(gs_apppath)
        .entryList({"tab_back_*", ".salon-*", "*.new", "*.new-*", "*.rollback"},
                   QDir::AllEntries | QDir::Hidden);
  }

  test::TempProgramFolder dir;
  const QString temp = QDir::cleanPath(dir.path() + "../tmp");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

// Between the source's check and its export (at the attach of velmo41) the check's copy is still
// there for the export; after the run, completed or failed, nothing is.
TEST_F(PrivateCopy, OneCopyPerStartAndNoneAfterIt) {
  {
    test::StartChild child({"--pause-at", "sp_attach_db"}, env);
    ASSERT_TRUE(child.wait_for("paused"));
    EXPECT_EQ(copies().size(), 1) << "the check's copy, kept for the export";
    child.write_line();
    const test::ChildEnd end = child.finish();
    EXPECT_EQ(test::child_boxes(end.output), QStringList{kDone}) << end.output.toStdString();
  }
  EXPECT_EQ(copies(), QStringList{});
  const test::ChildEnd failed =
      test::run_child(test::sibling_program("rebuild_child"),
                      {gs_apppath, "--fail-at", "select * from doc_m"}, 240000, env);
  EXPECT_EQ(test::child_boxes(failed.output).value(0).section('|', 0, 0), "备份失败")
      << failed.output.toStdString();
  EXPECT_EQ(copies(), QStringList{});
  EXPECT_EQ(leftovers(), QStringList{});
}

// Starts killed while they read the old database (the SQL Server kind in its export, the local
// kind in its copy of velmo40.db) leave their copies; the next Start removes them, and once a
// plain Start of each kind has run, nothing the killed runs made is left.
TEST_F(PrivateCopy, KilledStartsLeaveNothingAfterAPlainStart) {
  const QString child = test::sibling_program("rebuild_child");
  QStringList left;
  for (int i = 0; i < 2; ++i) {
    const test::ChildEnd killed =
        test::run_child(child, {gs_apppath, "--kill-at", "select * from doc_m"}, 240000, env);
    ASSERT_TRUE(killed.killed) << killed.output.toStdString();
    const QStringList now = copies();
    ASSERT_EQ(now.size(), 1) << "its own copy; the one the run before left is gone";
    EXPECT_FALSE(left.contains(now.front()));
    left = now;
  }

  rt::set_profile_string(gs_inifile, "database", "database_type", "1");
  QProcessEnvironment killing = test::full_disk(gs_apppath, 64 * 1024, env);
  killing.insert("FULL_DISK_KILL", "1");
  const test::ChildEnd killed = test::run_child(child, {gs_apppath}, 240000, killing);
  ASSERT_TRUE(killed.killed) << killed.output.toStdString();
  EXPECT_NE(leftovers(), QStringList{}) << "the local kind's killed copy";

  const test::ChildEnd local = test::run_child(child, {gs_apppath}, 240000, env);
  EXPECT_EQ(test::child_boxes(local.output), QStringList{kDone}) << local.output.toStdString();
  EXPECT_EQ(leftovers(), QStringList{});
  rt::set_profile_string(gs_inifile, "database", "database_type", "2");
  const test::ChildEnd server = test::run_child(child, {gs_apppath}, 240000, env);
  EXPECT_EQ(test::child_boxes(server.output), QStringList{kDone}) << server.output.toStdString();
  EXPECT_EQ(copies(), QStringList{});
  EXPECT_EQ(leftovers(), QStringList{});
}

// A temporary folder too small for the copy: the Start stops before anything is changed, and
// kv_log.txt names the folder, the room needed and the room free.
TEST_F(PrivateCopy, ACopyThatDoesNotFitSaysWhy) {
  const qint64 size = QFileInfo(gs_apppath + "velmo40.mdf").size();
  const test::ChildEnd end =
      test::run_child(test::sibling_program("rebuild_child"),
                      {gs_apppath, "--small-tmpdir", QString::number(size / 2)}, 240000, env);
  if (end.exit_code == 77) GTEST_SKIP() << end.output.toStdString();
  EXPECT_EQ(test::child_boxes(end.output), QStringList{"|连接原始数据库失败"})
      << end.output.toStdString();
  const QString text = rt::from_cp936(dir.read("kv_log.txt"));
  EXPECT_TRUE(text.contains(temp + "空间不足")) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("需要\\d+字节,可用\\d+字节"))) << text.toStdString();
  EXPECT_FALSE(QFile::exists(gs_apppath + "velmo41.mdf"));
  EXPECT_EQ(copies(), QStringList{});
}

}  // namespace
