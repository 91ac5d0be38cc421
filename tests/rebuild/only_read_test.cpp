// The old database is only read, on both kinds, by a user who may not write it: kestrel runs as
// nobody (root passes every permission check) on a source in WAL mode without its log, or with
// a journal a crashed salon program left. The rebuild completes with the source's committed
// rows, and the source's files, its journal among them, stay byte for byte as they were, with
// nothing new beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "runtime/settings_file.h"
#include "shared/globals.h"
#include "tests/rebuild/carried_contents.h"
#include "tests/rebuild/demo_folder.h"
#include "tests/rebuild/server_run.h"
#include "tests/rebuild/sqlite_db.h"
#include "tests/support/child_process.h"
#include "tests/support/held_database.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_program_folder.h"

namespace {

using Sums = std::map<QString, QByteArray>;

const QString kDone = QStringLiteral("系统提示|数据库处理完毕!");

enum class Source { wal, journal };

struct Case {
  const char* name;
  bool local;  // velmo40.db copied; else velmo40.mdf exported on the embedded server
  Source source;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class OnlyRead : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    test::build_demo_folder(true);
    if (GetParam().local) {
      ASSERT_TRUE(QFile::copy(gs_apppath + "velmo40.mdf", gs_apppath + "velmo40.db"));
      rt::set_profile_string(gs_inifile, "database", "database_type", "1");
    }
  }
  QString source() const { return gs_apppath + (GetParam().local ? "velmo40.db" : "velmo40.mdf"); }

  test::TempProgramFolder dir;
};

TEST_P(OnlyRead, TheSourceStaysAsItWasAndItsCommittedRowsAreCarried) {
  const Case& c = GetParam();
  const QString pristine = dir.path() + "../pristine.db";
  ASSERT_TRUE(QFile::copy(source(), pristine));
  const test::Columns cols = test::carried_columns("velmo40");
  test::Contents expected = test::carried_rows("velmo40", cols);
  test::drop_blank_keys(expected, cols);

  if (c.source == Source::wal) {
    test::SqliteDb db(source());
    ASSERT_EQ(db.rows("pragma journal_mode = wal"), QStringList{"wal"});
  } else {
    // A salon program killed halfway through a transaction whose pages already reached the
    // file: the journal is hot, and the file alone is not the database.
    test::HeldDatabase writer(source(), {"pragma cache_size = 1", "begin", "delete from mem_info",
                                         "delete from doc_item"});
    ASSERT_TRUE(writer.ready()) << writer.errors().toStdString();
    writer.kill();
    ASSERT_TRUE(QFile::exists(source() + "-journal"));
  }
  ASSERT_TRUE(QFile::setPermissions(
      source(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  // The whole temporary tree, so that the child may work in the program folder.
  ASSERT_TRUE(test::give_to_nobody(dir.path() + ".."));
  const Sums before = test::folder_sums(gs_apppath);

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString runtime = dir.path() + "../home/runtime";
  ASSERT_TRUE(QDir().mkpath(runtime));
  ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), test::kNobody, test::kNobody), 0);
  env.insert("XDG_RUNTIME_DIR", runtime);
  const test::ChildEnd end =
      test::run_child(test::sibling_program("rebuild_child"), {gs_apppath}, 240000, env, true);
  EXPECT_EQ(test::child_boxes(end.output), QStringList{kDone}) << end.output.toStdString();

  const Sums after = test::folder_sums(gs_apppath);
  for (const auto& [name, sum] : before) {
    if (name.startsWith("velmo41.") || name == "master.sqlite") continue;
    EXPECT_EQ(after.count(name) ? after.at(name) : QByteArray("<gone>"), sum) << name.toStdString();
  }
  for (const auto& [name, sum] : after)
    EXPECT_TRUE(before.count(name) || name.startsWith("velmo41.")) << "new: " << name.toStdString();

  if (c.local) {
    EXPECT_EQ(test::SqliteDb(dir.file("velmo41.db")).dump(), test::SqliteDb(pristine).dump());
  } else {
    EXPECT_EQ(test::first_difference(expected, test::carried_rows("velmo41", cols)), "");
  }
}

const Case kCases[] = {
    {"LocalWalModeWithoutItsLog", true, Source::wal},
    {"LocalHotJournal", true, Source::journal},
    {"ServerWalModeWithoutItsLog", false, Source::wal},
    {"ServerHotJournal", false, Source::journal},
};

INSTANTIATE_TEST_SUITE_P(Cases, OnlyRead, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
