// The profile edits: one line changes, every other byte stays; and what they write is what the
// driver manager then reads.
#include "runtime/odbc_profile.h"

#include <gtest/gtest.h>

#include "runtime/registry.h"
#include "tests/support/temp_program_folder.h"

namespace {

struct Edit {
  const char* what;
  QByteArray before;
  const char* section;
  const char* name;
  const char* value;  // nullptr: removed
  QByteArray after;   // empty: nothing to remove
  // Whether unixODBC reads the profile at all: it reads nothing of a file whose first line that
  // counts is no section (measured). The set still writes what the edit makes and succeeds;
  // the driver manager then reads no value of the file, the one set included.
  bool read_by_driver_manager = true;
};

const QByteArray kProfile =
    "; written by hand\n"
    "[ODBC Data Sources]\n"
    "payroll = Payroll driver\n"
    "\n"
    "# the old one\n"
    "[velmo41]\n"
    "  DRIVER =  /other/wod50t.dll  \n"
    "DatabaseFile=/other/velmo41.db\n"
    "; keep this\n"
    "\n"
    "[stock]\n"
    "Driver=/opt/stock.so\n";

const Edit kEdits[] = {
    {"a value replaced where it stands, its name matched without regard to case", kProfile,
     "VELMO41", "Driver", "/app/wod50t.dll",
     QByteArray(kProfile).replace("  DRIVER =  /other/wod50t.dll  ", "Driver=/app/wod50t.dll")},
    {"a new value after the section's last line that is not blank", kProfile, "velmo41", "AutoStop",
     "yes", QByteArray(kProfile).replace("; keep this\n", "; keep this\nAutoStop=yes\n")},
    {"a new section at the end", kProfile, "kiosk", "Driver", "/k.so",
     kProfile + "\n[kiosk]\nDriver=/k.so\n"},
    {"a value removed", kProfile, "velmo41", "databasefile", nullptr,
     QByteArray(kProfile).replace("DatabaseFile=/other/velmo41.db\n", "")},
    {"nothing to remove", kProfile, "stock", "DatabaseFile", nullptr, {}},
    {"Windows line ends kept and used", "[a]\r\nx=1\r\n[b]\r\ny=2", "a", "z", "3",
     "[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2"},
    {"a last line without an end", "[a]\nx=1", "a", "y", "2", "[a]\nx=1\ny=2\n"},
    {"only the first section of the name counts", "[a]\nx=1\n[A]\nx=2\n", "a", "x", "3",
     "[a]\nx=3\n[A]\nx=2\n"},
    {"lines before the first section are no section", "x=0\n [a]\n[b]\n", "a", "x", "1",
     "x=0\n [a]\n[b]\n\n[a]\nx=1\n", false},
    {"an empty profile", "", "a", "x", "1", "[a]\nx=1\n"},
};

TEST(OdbcProfile, OneLineChangesAndEveryOtherByteStays) {
  for (const Edit& e : kEdits) {
    SCOPED_TRACE(e.what);
    if (e.value) {
      EXPECT_EQ(rt::odbc_profile_set(e.before, e.section, e.name, e.value), e.after);
    } else {
      const auto after = rt::odbc_profile_remove(e.before, e.section, e.name);
      EXPECT_EQ(after.value_or(QByteArray()), e.after);
      EXPECT_EQ(after.has_value(), !e.after.isEmpty());
    }
  }
}

// Written through the registry into the real profile, each edit reads back through unixODBC
// as it was meant: the driver manager and the edits agree on which line is which.
TEST(OdbcProfile, TheDriverManagerReadsWhatWasWritten) {
  test::TempProgramFolder dir;
  const QString base = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\");
  for (const Edit& e : kEdits) {
    SCOPED_TRACE(e.what);
    dir.write("../home/.odbc.ini", e.before);
    const QString key = base + e.section;
    QString v;
    if (e.value) {
      ASSERT_EQ(rt::registry_set(key, e.name, e.value), 1);
      EXPECT_EQ(rt::registry_get(key, e.name, v), e.read_by_driver_manager ? 1 : -1);
      EXPECT_EQ(v, e.read_by_driver_manager ? QString(e.value) : QString());
      EXPECT_EQ(rt::odbc_profile_value(dir.read("../home/.odbc.ini"), e.section, e.name),
                QByteArray(e.value))
          << "the file read as the driver manager reads it";
    } else {
      EXPECT_EQ(rt::registry_delete(key, e.name), e.after.isEmpty() ? -1 : 1);
      EXPECT_EQ(rt::registry_get(key, e.name, v), -1);
    }
    EXPECT_EQ(dir.read("../home/.odbc.ini"), e.after.isEmpty() ? e.before : e.after);
  }
}

}  // namespace
