// The registration of a data source in a real child process whose disk fills up or which is
// killed halfway: the user's ODBC profile is always one whole profile, the old one or one of
// the registration's steps, with every other data source in it byte for byte.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "tests/runtime/salon_profile.h"
#include "tests/support/child_process.h"
#include "tests/support/full_disk_env.h"
#include "tests/support/temp_program_folder.h"

namespace {

TEST(ProfileFaults, AFullDiskOrAKillLeavesAWholeProfile) {
  test::TempProgramFolder dir;
  const QString home = QDir::cleanPath(dir.path() + "../home");
  const QByteArray before = test::salon_profile();
  const std::vector<QByteArray> steps =
      test::registration_steps(before, QFile::encodeName(dir.path()));
  qint64 total = 0;
  for (size_t i = 1; i < steps.size(); ++i) total += steps[i].size();
  const QString child = test::sibling_program("write_child");

  // Room for none of it, for part of any one write (killed there, or failing), for all of it.
  std::vector<std::pair<qint64, bool>> runs{{0, false}, {total / 2, false}, {total + 4096, false}};
  for (int i = 0; i < 48; ++i) runs.push_back({total * i / 48 + 7 * i, true});
  for (const auto& [free, killed] : runs) {
    SCOPED_TRACE("free " + std::to_string(free) + (killed ? ", killed" : ""));
    QFile::remove(dir.config_folder() + "USER.INI");
    dir.write("../home/.odbc.ini", before);
    QProcessEnvironment env = test::full_disk(home, free);
    if (killed) env.insert("FULL_DISK_KILL", "1");
    const test::ChildEnd end =
        test::run_child(child, {"register", dir.path(), "velmo41"}, 60000, env);
    ASSERT_TRUE(end.started);
    const QByteArray after = dir.read("../home/.odbc.ini");
    const auto step = std::find(steps.begin(), steps.end(), after);
    EXPECT_NE(step, steps.end()) << "not a whole profile: " << after.size() << " bytes";
    if (!killed) {
      const bool fits = free > total;
      EXPECT_EQ(end.exit_code, fits ? 0 : 1) << end.output.toStdString();
      // A failed registration is said by its last write; the profile keeps what had fit.
      if (fits) {
        EXPECT_EQ(after, steps.back());
      }
      if (free == 0) {
        EXPECT_EQ(after, before);
      }
    }
    EXPECT_EQ(QDir(home).entryList(QDir::Files | QDir::Hidden), QStringList{".odbc.ini"})
        << "no temporary file left";
  }
}

}  // namespace
