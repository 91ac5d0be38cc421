/*
 * Checks the registry calls against the user's ODBC profile inside a temporary program folder:
 * keys under HKEY_CURRENT_USER\Software\ODBC\ODBC.INI become sections of ../home/.odbc.ini, and
 * any other key fails. Each call answers 1 on success and -1 on failure or when there is nothing
 * to find or remove. A refusal, whether for a control character in a section, name or value or for
 * a profile path that is not a writable regular file, leaves the file's bytes unchanged. Each test
 * builds its own folder, so no test sees another's profile.
 */
#include "runtime/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "tests/support/temp_program_folder.h"

namespace {

// The key's last part, velmo41, is the section written.
const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\velmo41");
// The section that lists data sources, written as a key like any other.
const QString kList =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\ODBC Data Sources");

TEST(Registry, OdbcKeysAreTheUserProfile) {
  test::TempProgramFolder dir;  // ODBCINI points into it
  QString v;
  // Nothing has been written yet, so reading answers -1.
  EXPECT_EQ(rt::registry_get(kKey, "DatabaseName", v), -1);
  EXPECT_EQ(rt::registry_set(kKey, "DatabaseName", "velmo41"), 1);
  // An empty value is stored and reads back as empty with 1, unlike a missing one.
  EXPECT_EQ(rt::registry_set(kKey, "ServerName", ""), 1);
  EXPECT_EQ(rt::registry_set(kList, "velmo41", "Sybase SQL Anywhere 5.0"), 1);
  EXPECT_EQ(rt::registry_get(kKey, "DatabaseName", v), 1);
  EXPECT_EQ(v, "velmo41");
  EXPECT_EQ(rt::registry_get(kKey, "ServerName", v), 1);
  EXPECT_EQ(v, "");
  EXPECT_EQ(rt::registry_get(kList, "velmo41", v), 1);
  EXPECT_EQ(v, "Sybase SQL Anywhere 5.0");

  EXPECT_EQ(rt::registry_delete(kKey, "DatabaseName"), 1);
  EXPECT_EQ(rt::registry_get(kKey, "DatabaseName", v), -1);
  // A second removal finds nothing, which counts as failure.
  EXPECT_EQ(rt::registry_delete(kKey, "DatabaseName"), -1);

  const QByteArray profile = dir.read("../home/.odbc.ini");
  EXPECT_TRUE(profile.contains("[ODBC Data Sources]")) << profile.toStdString();
  EXPECT_TRUE(profile.contains("[velmo41]"));
}

TEST(Registry, OtherKeysFail) {
  test::TempProgramFolder dir;
  QString v;
  EXPECT_EQ(rt::registry_set("HKEY_LOCAL_MACHINE\\Software\\x", "a", "b"), -1);
  // The trailing separator names no section, so the key is refused.
  EXPECT_EQ(rt::registry_set("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\", "a", "b"), -1);
  EXPECT_EQ(rt::registry_get("HKEY_CURRENT_USER\\Software\\Other", "a", v), -1);
}

// The profile is a file of lines: a control character anywhere in a section, name or value
// would write lines of its own or read back cut short. Refused, the file byte-identical.
TEST(Registry, ControlCharactersAreRefusedAndTheProfileStaysAsItWas) {
  test::TempProgramFolder dir;
  ASSERT_EQ(rt::registry_set(kKey, "DatabaseName", "velmo41"), 1);
  const QByteArray before = dir.read("../home/.odbc.ini");
  for (const QString& bad :
       {QStringLiteral("a\nDriver=evil.so"), QStringLiteral("\n[ODBC Data Sources]\nevil=x\n"),
        QStringLiteral("a\rb"), QStringLiteral("a\tb"), QStringLiteral("a\x01-b"),
        QStringLiteral("a\x7f-b"), QStringLiteral("a\u0085b"), QString(QChar(0)) + "b"}) {
    EXPECT_FALSE(rt::registry_text_allowed(bad)) << bad.toStdString();
    EXPECT_EQ(rt::registry_set(kKey, "Driver", bad), -1) << bad.toStdString();
    EXPECT_EQ(rt::registry_set(kKey, bad, "x"), -1) << bad.toStdString();
    // The bad text here ends up in the section name.
    EXPECT_EQ(rt::registry_set(kKey + bad, "Driver", "x"), -1) << bad.toStdString();
    EXPECT_EQ(rt::registry_delete(kKey, bad), -1) << bad.toStdString();
    EXPECT_EQ(dir.read("../home/.odbc.ini"), before) << bad.toStdString();
  }
  // Every other character is a value like any other.
  const QString good = QStringLiteral("/美发店/a;b=c {x} é\u3000/wod50t.dll");
  // Semicolon, equals sign, braces, non-ASCII letters and the ideographic space are not control
  // characters, so the value must come back exactly.
  EXPECT_TRUE(rt::registry_text_allowed(good));
  EXPECT_EQ(rt::registry_set(kKey, "Driver", good), 1);
  QString v;
  EXPECT_EQ(rt::registry_get(kKey, "Driver", v), 1);
  EXPECT_EQ(v, good);
}

// Only a regular file the user may write is replaced: anything else at the profile's path is
// refused, the path as it was.
TEST(Registry, AProfileThatCannotBeReplacedIsAFailure) {
  test::TempProgramFolder dir;
  const QByteArray path = QFile::encodeName(dir.odbc_ini());
  const QByteArray profile = "[payroll]\nDriver=/opt/payroll.so\n";
  dir.write("../home/.odbc.ini", profile);
  // Read-only: both a set and a delete must fail before anything is written.
  ASSERT_EQ(::chmod(path.constData(), 0444), 0);
  EXPECT_EQ(rt::registry_set(kKey, "Driver", "/x.so"), -1);
  EXPECT_EQ(rt::registry_delete("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\payroll", "Driver"),
            -1);
  EXPECT_EQ(dir.read("../home/.odbc.ini"), profile);
  ASSERT_EQ(::unlink(path.constData()), 0);
  // A fifo at the path is not a regular file.
  ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
  EXPECT_EQ(rt::registry_set(kKey, "Driver", "/x.so"), -1);
  ASSERT_EQ(::unlink(path.constData()), 0);
  ASSERT_EQ(::mkdir(path.constData(), 0755), 0);
  EXPECT_EQ(rt::registry_set(kKey, "Driver", "/x.so"), -1);
  struct stat st;
  // The refused set left the directory in place.
  EXPECT_TRUE(::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode));
}

}  // namespace
