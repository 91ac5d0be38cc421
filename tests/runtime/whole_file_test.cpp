// The checked writer where the file system is not plain: links through linked folders, a file
// or folder this user may not write (a child run as nobody: root passes every permission
// check), a process without /proc, hard links.
#include "runtime/whole_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "runtime/registry.h"
#include "runtime/settings_file.h"
#include "tests/runtime/plain_files.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_program_folder.h"

namespace {

using test::read;
using test::stat_of;
using test::write;

QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                QDir::NoDotAndDotDot);
}

test::ChildEnd child(const QStringList& args) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The leak check reads /proc, which one child does without.
  env.insert("LSAN_OPTIONS", env.value("LSAN_OPTIONS") + ":detect_leaks=0");
  return test::run_child(test::sibling_program("write_child"), args, 60000, env);
}

// "../shared.ini" in a configuration folder that is itself a link goes up from where the folder
// really is, as the kernel follows it; a text that drops "folder/.." names a decoy instead.
TEST(WholeFile, ALinkInALinkedFolderIsWrittenWhereTheKernelLeads) {
  test::TempProgramFolder dir;
  const QString root = dir.path();
  ASSERT_TRUE(QDir().mkpath(root + "real/conf"));
  write(root + "real/shared.ini", "[a]\r\nx=1\r\n");
  write(root + "shared.ini", "decoy");
  ASSERT_EQ(::symlink("real/conf", QFile::encodeName(root + "config").constData()), 0);
  ASSERT_EQ(::symlink("../shared.ini", QFile::encodeName(root + "config/user.ini").constData()), 0);
  ASSERT_EQ(::symlink("config/user.ini", QFile::encodeName(root + "chain.ini").constData()), 0);

  ASSERT_EQ(rt::profile_string(root + "chain.ini", "a", "x", "-"), "1");
  EXPECT_EQ(rt::set_profile_string(root + "chain.ini", "a", "x", "2"), 1);
  EXPECT_EQ(read(root + "real/shared.ini"), "[a]\r\nx=2\r\n");
  EXPECT_EQ(rt::profile_string(root + "chain.ini", "a", "x", "-"), "2");
  ASSERT_TRUE(rt::write_whole_file(root + "config/user.ini", QByteArray("[a]\r\nx=3\r\n")));
  EXPECT_EQ(read(root + "real/shared.ini"), "[a]\r\nx=3\r\n");

  EXPECT_EQ(read(root + "shared.ini"), "decoy");
  EXPECT_TRUE(S_ISLNK(stat_of(root + "chain.ini").st_mode));
  EXPECT_TRUE(S_ISLNK(stat_of(root + "config/user.ini").st_mode));
  EXPECT_EQ(entries(root + "real"), (QStringList{"conf", "shared.ini"}));
  EXPECT_EQ(entries(root + "real/conf"), QStringList{"user.ini"});

  // Links that go round are refused, touching nothing.
  ASSERT_EQ(::symlink("loop2", QFile::encodeName(root + "loop1").constData()), 0);
  ASSERT_EQ(::symlink("loop1", QFile::encodeName(root + "loop2").constData()), 0);
  QString why;
  EXPECT_FALSE(rt::write_whole_file(
      root + "loop1", [](rt::WholeFileSink&) { return true; }, {}, &why));
  EXPECT_FALSE(why.isEmpty());
}

// Replacing a file leaves its other hard links with the old bytes; its owner, group and
// permissions stay.
TEST(WholeFile, TheReplacedFileKeepsOwnerAndModeNotItsHardLinks) {
  test::TempProgramFolder dir;
  const QString file = dir.file("user.ini"), other = dir.file("other.ini");
  write(file, "old");
  ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ASSERT_EQ(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);

  ASSERT_TRUE(rt::write_whole_file(file, QByteArray("new")));
  EXPECT_EQ(read(file), "new");
  EXPECT_EQ(read(other), "old");
  const struct stat st = stat_of(file);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
  EXPECT_EQ(st.st_gid, nobody->pw_gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A child run as nobody: what the user may not write in place is not replaced either, and
// what it may write is.
TEST(WholeFile, WhatTheUserMayNotWriteStaysAsItIs) {
  test::TempProgramFolder dir;
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  // The temporary folders are root's own (0700); nobody gets through to the test's folders.
  for (const QString& f : {dir.path() + "..", dir.path(), dir.path() + "../home"})
    ASSERT_EQ(::chmod(QFile::encodeName(f).constData(), 0777), 0);
  ASSERT_TRUE(QDir().mkpath(dir.file("closed")));
  ASSERT_EQ(::chmod(QFile::encodeName(dir.file("closed")).constData(), 0755), 0);
  const QByteArray ini = "[database]\r\nserver_name=(embedded)\r\n";
  const QByteArray profile = "[payroll]\nDriver=/opt/payroll.so\n";
  write(dir.file("root.ini"), ini);         // root's, 0644, in a folder nobody may write
  write(dir.file("closed/user.ini"), ini);  // nobody's, in a folder nobody may not write
  write(dir.file("own.ini"), ini);          // nobody's own
  write(dir.odbc_ini(), profile);           // root's profile, 0644
  write(dir.file("shared.ini"), ini);       // root's, 0666: nobody may write it
  ASSERT_EQ(::chmod(QFile::encodeName(dir.file("shared.ini")).constData(), 0666), 0);
  for (const char* f : {"closed/user.ini", "own.ini"})
    ASSERT_EQ(::chown(QFile::encodeName(dir.file(f)).constData(), nobody->pw_uid, nobody->pw_gid),
              0);

  const struct {
    QStringList args;
    QString file;
    bool written;
    uid_t owner_after;
  } cases[] = {
      {{"settings", dir.file("root.ini"), "database", "server_name", "x"},
       dir.file("root.ini"),
       false,
       0},
      {{"settings", dir.file("closed/user.ini"), "database", "server_name", "x"},
       dir.file("closed/user.ini"),
       false,
       nobody->pw_uid},
      {{"registry", "payroll", "Driver", "/x.so"}, dir.odbc_ini(), false, 0},
      {{"registry", "payroll", "Driver"}, dir.odbc_ini(), false, 0},
      {{"settings", dir.file("own.ini"), "database", "server_name", "x"},
       dir.file("own.ini"),
       true,
       nobody->pw_uid},
      // Replaced, it becomes the writer's: nobody may not give a file to root.
      {{"settings", dir.file("shared.ini"), "database", "server_name", "x"},
       dir.file("shared.ini"),
       true,
       nobody->pw_uid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const QByteArray before = read(c.file);
    const struct stat old = stat_of(c.file);
    const test::ChildEnd end = child(QStringList{"--as-nobody"} + c.args);
    ASSERT_NE(end.exit_code, 77) << end.output.toStdString();
    EXPECT_EQ(end.exit_code, c.written ? 0 : 1) << end.output.toStdString();
    const struct stat now = stat_of(c.file);
    EXPECT_EQ(now.st_uid, c.owner_after);
    EXPECT_EQ(now.st_mode, old.st_mode);
    if (c.written) {
      EXPECT_NE(read(c.file), before);
    } else {
      EXPECT_EQ(read(c.file), before);
      EXPECT_EQ(now.st_ino, old.st_ino);
    }
  }
  EXPECT_EQ(entries(dir.path()), (QStringList{"closed", "own.ini", "root.ini", "shared.ini"}));
  EXPECT_EQ(entries(dir.file("closed")), QStringList{"user.ini"});
}

// Without /proc the new file cannot be named through it: the named route is taken and the
// writes succeed, leaving nothing behind; the program folder is unknown, not "/".
TEST(WholeFile, WithoutProcTheWritesStillWork) {
  test::TempProgramFolder dir;
  const QByteArray ini = "[database]\r\nserver_name=(embedded)\r\n";
  write(dir.file("user.ini"), ini);
  write(dir.odbc_ini(), "[payroll]\nDriver=/opt/payroll.so\n");
  write(dir.file("velmo40.db"), "old database");
  const test::ChildEnd probe = child({"--no-proc", "folder"});
  if (probe.exit_code == 77) GTEST_SKIP() << probe.output.toStdString();
  EXPECT_EQ(probe.exit_code, 1) << probe.output.toStdString();
  EXPECT_EQ(probe.output.trimmed(), "failed") << "no folder, not \"/\"";

  for (const QStringList& args :
       {QStringList{"settings", dir.file("user.ini"), "database", "server_name", "SALON"},
        QStringList{"registry", "payroll", "Driver", "/new/payroll.so"},
        QStringList{"copy", dir.file("velmo40.db"), dir.file("velmo41.db")}}) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const test::ChildEnd end = child(QStringList{"--no-proc"} + args);
    EXPECT_EQ(end.exit_code, 0) << end.output.toStdString();
  }
  EXPECT_EQ(read(dir.file("user.ini")), "[database]\r\nserver_name=SALON\r\n");
  EXPECT_EQ(read(dir.odbc_ini()), "[payroll]\nDriver=/new/payroll.so\n");
  EXPECT_EQ(read(dir.file("velmo41.db")), "old database");
  EXPECT_EQ(entries(dir.path()), (QStringList{"user.ini", "velmo40.db", "velmo41.db"}));
  EXPECT_EQ(entries(dir.path() + "../home"), (QStringList{".config", ".odbc.ini"}));
}

}  // namespace
