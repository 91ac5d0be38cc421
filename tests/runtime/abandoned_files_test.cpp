// What a writer killed between naming its new file and renaming it leaves (".salon-<pid>-<n>")
// is removed by the next write in that folder, and only what such a writer left: a file whose
// writer still holds its lock stays, as does a name that is not of that form.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "runtime/whole_file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_program_folder.h"

namespace {

QStringList leftovers(const QString& folder) {
  return QDir(folder).entryList({".salon-*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
}

// A pid that no process has: one of a child that has ended.
pid_t ended_pid() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// In each folder the programs write (the configuration folder's "USER.INI", the ODBC profile's
// folder, the program folder), a writer killed at its rename leaves its new file under its name;
// the next write there removes it and succeeds.
TEST(AbandonedFiles, AKilledWritersFileGoesWithTheNextWrite) {
  test::TempProgramFolder dir;
  dir.write("velmo40.db", "old database");
  const QString child = test::sibling_program("write_child");
  const struct {
    const char* what;
    QString folder;
    QStringList args;
  } writers[] = {
      {"USER.INI", dir.config_folder(), {"settings", "USER.INI", "Application", "Path", "/salon/"}},
      {"profile", dir.path() + "../home/", {"registry", "velmo41", "DatabaseName", "velmo41"}},
      {"copy", dir.path(), {"copy", dir.file("velmo40.db"), dir.file("velmo41.db")}},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    QProcessEnvironment killing = QProcessEnvironment::systemEnvironment();
    killing.insert("WRITE_CHILD_KILL_AT_RENAME", "1");
    const test::ChildEnd killed = test::run_child(child, w.args, 60000, killing);
    ASSERT_TRUE(killed.killed) << killed.output.toStdString();
    ASSERT_EQ(leftovers(w.folder).size(), 1) << "the killed writer left its named file";
    const test::ChildEnd plain = test::run_child(child, w.args);
    EXPECT_EQ(plain.exit_code, 0) << plain.output.toStdString();
    EXPECT_EQ(leftovers(w.folder), QStringList{});
  }
  EXPECT_EQ(dir.read("velmo41.db"), "old database");
}

// Which named files a write takes for abandoned: those whose lock is free and whose pid no
// process has, or whose pid a process has again while the file has not been written for long.
TEST(AbandonedFiles, OnlyAFileWithoutItsWriterIsRemoved) {
  test::TempProgramFolder dir;
  const QString gone = QString::number(ended_pid());
  const struct {
    QString name;
    bool locked;  // its writer still holds the lock
    bool old;     // not written for two minutes
    bool removed;
  } cases[] = {
      {".salon-" + gone + "-0", false, false, true},
      {".salon-" + gone + "-1", true, false, false},
      {".salon-1-0", false, false, false},  // pid 1 is there: the writer may be about to lock
      {".salon-1-1", false, true, true},    // pid 1 is another process than the writer was
      {".salon-1-2", true, true, false},
      {".salon-" + gone + "-x", false, false, false},
      {".salon-" + gone, false, false, false},
      {".salonx-" + gone + "-0", false, false, false},
  };
  std::vector<int> locks;
  for (const auto& c : cases) {
    dir.write(c.name, "half a file");
    const QByteArray path = QFile::encodeName(dir.file(c.name));
    if (c.old) {
      const timespec two_minutes_ago[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), two_minutes_ago, 0), 0);
    }
    if (c.locked) {
      locks.push_back(::open(path.constData(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
    }
  }
  // A FIFO under such a name is no file of ours.
  const QString fifo = ".salon-" + gone + "-2";
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.file(fifo)).constData(), 0644), 0);

  ASSERT_TRUE(rt::write_whole_file(dir.file("user.ini"), QByteArray("[database]\r\n")));
  for (const auto& c : cases)
    EXPECT_EQ(QFile::exists(dir.file(c.name)), !c.removed) << c.name.toStdString();
  EXPECT_TRUE(QFileInfo::exists(dir.file(fifo)));
  for (const int fd : locks) ::close(fd);
}

}  // namespace
