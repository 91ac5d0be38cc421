// The user's ODBC profile is shared with other programs: unixODBC's own installer writing it
// in place at the same moment loses none of its data sources, and none of ours; and whatever
// stands at the profile's path, a registry call ends, never waiting on it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include "tests/runtime/salon_profile.h"
#include "tests/support/child_process.h"
#include "tests/support/profile_writer_process.h"
#include "tests/support/temp_program_folder.h"

namespace {

// Registrations in child processes one after another while the other writer adds data sources
// in a loop: afterwards the profile holds every data source the salon profile had, every one
// the other writer added and every registration that succeeded, and they all succeed.
TEST(SharedProfile, NeitherWriterLosesAChange) {
  test::TempProgramFolder dir;
  const QByteArray before = test::salon_profile();
  dir.write("../home/.odbc.ini", before);
  const QByteArray folder = QFile::encodeName(dir.path());
  const QString child = test::sibling_program("write_child");

  test::ProfileWriter other("writer");
  ASSERT_TRUE(other.wait_for(1));
  constexpr int kRegistrations = 5;
  std::vector<bool> registered;
  for (int i = 0; i < kRegistrations; ++i) {
    const test::ChildEnd end =
        test::run_child(child, {"register", dir.path(), "shop-" + QString::number(i)});
    registered.push_back(end.exit_code == 0);
  }
  const int added = other.stop();
  ASSERT_GT(added, 0) << "the other writer's writes failed";

  const QByteArray after = dir.read("../home/.odbc.ini");
  EXPECT_EQ(test::lost_salon_data_sources(after), 0) << "data sources the profile had before";
  int lost = 0;
  for (int n = 0; n < added; ++n) lost += !other.holds(after, n);
  EXPECT_EQ(lost, 0) << "of the " << added << " data sources the other writer added";
  for (int i = 0; i < kRegistrations; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(registered[i]);
    if (registered[i]) {
      EXPECT_TRUE(test::holds_registration(after, folder, "shop-" + QByteArray::number(i)));
    }
  }
  EXPECT_EQ(QDir(dir.path() + "../home").entryList(QDir::Files | QDir::Hidden),
            QStringList{".odbc.ini"});
}

// A FIFO at the profile's path (unixODBC opens the path for appending, which would wait for a
// reader for good): every registry call fails at once and the FIFO stays.
TEST(SharedProfile, AFifoAtTheProfilesPathIsAFailureNotAWait) {
  test::TempProgramFolder dir;
  const QByteArray path = QFile::encodeName(dir.odbc_ini());
  ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
  const QString child = test::sibling_program("write_child");
  for (const QStringList& args : {QStringList{"registry-get", "velmo41", "Driver"},
                                  QStringList{"registry", "velmo41", "Driver", "/x.so"},
                                  QStringList{"registry", "velmo41", "Driver"},
                                  QStringList{"register", dir.path(), "velmo41"}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    QElapsedTimer t;
    t.start();
    const test::ChildEnd end = test::run_child(child, args, 20000);
    EXPECT_EQ(end.exit_code, 1) << "ended within 20 s: " << end.output.toStdString();
    EXPECT_LT(t.elapsed(), 20000);
  }
  struct stat st;
  EXPECT_TRUE(::lstat(path.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
}

}  // namespace
