// A writer that rewrites the profile in place (unixODBC's installer truncates it and writes it
// again) and opened it just before our rename writes its change into the file the rename
// replaces, where nobody would see it again: the change is taken up from there, ours with it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>

#include "runtime/odbc_profile.h"
#include "runtime/registry.h"
#include "tests/runtime/salon_profile.h"
#include "tests/support/fs_faults.h"
#include "tests/support/temp_program_folder.h"

namespace {

TEST(ReplacedFileWrite, AChangeWrittenIntoTheReplacedFileIsKept) {
  test::TempProgramFolder dir;
  const QByteArray before = test::salon_profile();
  dir.write("../home/.odbc.ini", before);
  const QString profile = dir.odbc_ini();
  int writes = 0;
  test::RenameFault other_writer([&](const QString&, const QString& to) {
    if (to != profile || writes++ > 0) return 0;
    // What an in-place writer does between our last look and our rename.
    const QByteArray mine =
        rt::odbc_profile_set(dir.read("../home/.odbc.ini"), "kiosk", "Driver", "/opt/kiosk.so");
    const int fd = ::open(QFile::encodeName(profile).constData(), O_WRONLY | O_TRUNC);
    EXPECT_EQ(::write(fd, mine.constData(), size_t(mine.size())), mine.size());
    ::close(fd);
    return 0;
  });
  EXPECT_EQ(rt::registry_set("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\velmo41", "Driver",
                             "/app/wod50t.dll"),
            1);
  EXPECT_EQ(writes, 2) << "its change, then ours again with it";
  const QByteArray after = dir.read("../home/.odbc.ini");
  EXPECT_TRUE(test::profile_holds(after, "kiosk", "Driver", "/opt/kiosk.so"));
  EXPECT_TRUE(test::profile_holds(after, "velmo41", "Driver", "/app/wod50t.dll"));
  EXPECT_EQ(test::lost_salon_data_sources(after), 0);
}

}  // namespace
