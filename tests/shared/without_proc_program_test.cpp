// kestrel and plover where /proc is not mounted (a sandbox, a chroot): a program cannot find
// its own folder there; it says so and ends, having read and written nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>

#include "tests/support/driven_program.h"
#include "tests/support/temp_program_folder.h"

namespace {

TEST(WithoutProc, AProgramThatCannotFindItsFolderSaysSoAndTouchesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitized program reads /proc to start at all";
#endif
  for (const char* program : {KESTREL_PROGRAM, PLOVER_PROGRAM}) {
    SCOPED_TRACE(program);
    test::TempProgramFolder dir;
    const QString copy = test::copy_program(QString::fromUtf8(program), dir.path());
    ASSERT_FALSE(copy.isEmpty());
    dir.write("user.ini", "[database]\r\ndatabase_type=1\r\n");
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden);
    const bool root_ini = QFile::exists("/user.ini");
    const QString log = dir.config_folder() + "driver.log";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("WRITE_CHILD_EXEC_WITHOUT_PROC", copy);
    // The leak check reads /proc.
    env.insert("LSAN_OPTIONS", env.value("LSAN_OPTIONS") + ":detect_leaks=0");
    const int code = test::run_driven_program(QStringLiteral(WRITE_CHILD), "ok", log, 60000, env);
    if (code == 77) GTEST_SKIP() << "no mount namespace without /proc can be made here";
    EXPECT_EQ(code, 1);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll())
                    .contains("box 系统提示|找不到程序所在的文件夹,程序不能运行!"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden), before);
    EXPECT_EQ(dir.read("user.ini"), "[database]\r\ndatabase_type=1\r\n");
    EXPECT_EQ(QFile::exists("/user.ini"), root_ini);
  }
}

}  // namespace
