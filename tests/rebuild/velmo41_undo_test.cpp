// kestrel's attach of velmo41 over a damaged velmo41.mdf that fails (a disk that fills at the
// set-aside's log line or in either template copy, a template missing or damaged): the damaged
// file and its log are back under their own names and bytes, no copy is left, the catalog is
// as it was, and kv_log.txt holds whole lines only. One plain Start with room then rebuilds.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <map>

#include "shared/globals.h"
#include "tests/rebuild/demo_folder.h"
#include "tests/rebuild/server_run.h"
#include "tests/support/child_process.h"
#include "tests/support/full_disk_env.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_program_folder.h"

namespace {

const QString kDone = QStringLiteral("系统提示|数据库处理完毕!");
const QString kCopyFailed = QStringLiteral("创建数据库失败|生成数据库文件失败！");

test::ChildEnd start(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  return test::run_child(test::sibling_program("rebuild_child"), {gs_apppath}, 240000, env);
}

TEST(Velmo41Undo, AFailedAttachPutsTheDamagedFilesBack) {
  test::TempProgramFolder dir;
  test::build_demo_folder(true);
  dir.write("base.ldf", QByteArray(8000, 'l'));
  dir.write("velmo41.mdf", "a damaged data file");
  dir.write("velmo41.ldf", "its log");
  const qint64 mdf = QFileInfo(dir.file("base.mdf")).size();
  const QByteArray base_mdf = dir.read("base.mdf"), base_ldf = dir.read("base.ldf");

  struct Case {
    const char* what;
    qint64 free;  // -1: room enough
    std::function<void()> spoil;
  } cases[] = {
      {"disk full at the set-aside's log line", 0, {}},
      {"disk full in the data file's copy", 400, {}},
      {"disk full in the log file's copy", 400 + mdf, {}},
      {"log template missing", -1, [&] { QFile::remove(dir.file("base.ldf")); }},
      {"data template damaged", -1, [&] { dir.write("base.mdf", "not a database"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("base.mdf", base_mdf);
    dir.write("base.ldf", base_ldf);
    if (c.spoil) c.spoil();
    const auto before = test::folder_sums(gs_apppath);
    const qsizetype set_aside_before = dir.read("kv_log.txt").count("velmo41.mdf");
    const test::ChildEnd end = start(c.free < 0 ? QProcessEnvironment::systemEnvironment()
                                                : test::full_disk(dir.path(), c.free));
    EXPECT_EQ(test::child_boxes(end.output), QStringList{kCopyFailed}) << end.output.toStdString();
    EXPECT_EQ(test::folder_sums(gs_apppath), before);
    const QByteArray log = dir.read("kv_log.txt");
    EXPECT_TRUE(log.isEmpty() || log.endsWith("\r\n")) << "a line cut short";
    // Past the set-aside, its lines written: the undo is what left the folder as it was.
    if (c.free > 0) {
      EXPECT_GT(log.count("velmo41.mdf"), set_aside_before);
    }
  }

  dir.write("base.mdf", base_mdf);
  dir.write("base.ldf", base_ldf);
  const test::ChildEnd end = start();
  EXPECT_EQ(test::child_boxes(end.output), QStringList{kDone}) << end.output.toStdString();
  const QStringList aside = QDir(gs_apppath).entryList({"velmo41.mdf.damaged-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(dir.read(aside[0]), "a damaged data file");
}

}  // namespace
