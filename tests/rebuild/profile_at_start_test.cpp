// kestrel's Start on the local kind (a real child, rebuild_child) whose data source velmo41
// names another folder's database, so that it registers velmo41 for its own folder, with the
// user's ODBC profile shared or out of reach: another program writing it meanwhile through
// unixODBC loses nothing and neither does the Start; a profile that is not a file ends the Start
// instead of holding it; a profile the user may not write says that the registration failed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "tests/rebuild/server_run.h"
#include "tests/rebuild/sqlite_db.h"
#include "tests/runtime/salon_profile.h"
#include "tests/support/child_process.h"
#include "tests/support/profile_writer_process.h"
#include "tests/support/temp_program_folder.h"

namespace {

const QString kDone = QStringLiteral("系统提示|数据库处理完毕!");
const QString kNotRegistered = QStringLiteral("错误信息|数据源velmo41注册失败,\r\n未删除任何数据!");

class ProfileAtStart : public ::testing::Test {
 protected:
  void SetUp() override {
    test::sqlite_file(dir.file("velmo40.db"),
                      "create table mem_info (mem_id varchar(20));"
                      "insert into mem_info values ('M1'), ('M2');");
    dir.write("user.ini", "[database]\r\ndatabase_type=1\r\n");
    dir.write("../home/.odbc.ini", before);
  }
  // A Start that purges the members, within a minute.
  test::ChildEnd start(bool as_nobody = false,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    return test::run_child(test::sibling_program("rebuild_child"), {dir.path()}, 60000, env,
                           as_nobody);
  }
  long members() { return test::SqliteDb(dir.file("velmo41.db")).count("mem_info"); }

  test::TempProgramFolder dir;
  const QByteArray before = test::salon_profile();
};

// Each run: the profile holds every data source it had (velmo41 registered for this folder),
// and every one the other writer added. A Start whose connect read the profile while the other
// writer had it half written fails visibly, deleting nothing; most complete.
TEST_F(ProfileAtStart, AnotherWriterMeanwhileLosesNothing) {
  const QByteArray folder = QFile::encodeName(dir.path());
  int completed = 0;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    dir.write("../home/.odbc.ini", before);
    test::ProfileWriter other("writer" + QString::number(run) + "-");
    ASSERT_TRUE(other.wait_for(1));
    const test::ChildEnd end = start();
    const int added = other.stop();
    ASSERT_GT(added, 0);
    const QStringList boxes = test::child_boxes(end.output);
    if (boxes == QStringList{kDone}) {
      ++completed;
    } else {
      EXPECT_EQ(boxes.value(boxes.size() - 1), "|连接新数据库失败") << end.output.toStdString();
      EXPECT_EQ(members(), 2);
    }
    const QByteArray after = dir.read("../home/.odbc.ini");
    EXPECT_EQ(test::lost_salon_data_sources(after), 0) << "data sources the profile had before";
    EXPECT_TRUE(test::holds_registration(after, folder, "velmo41"));
    int lost = 0;
    for (int n = 0; n < added; ++n) lost += !other.holds(after, n);
    EXPECT_EQ(lost, 0) << "of the " << added << " data sources the other writer added";
  }
  EXPECT_GT(completed, 0);
}

// A FIFO at the profile's path, or at the user's odbcinst.ini that a connect reads: the Start
// ends (within the minute) with a failure, nothing purged, the FIFO left as it is.
TEST_F(ProfileAtStart, AProfileThatIsNoFileEndsTheStart) {
  for (const QString& profile : {dir.odbc_ini(), dir.path() + "../home/.odbcinst.ini"}) {
    SCOPED_TRACE(profile.toStdString());
    const QByteArray path = QFile::encodeName(profile);
    QFile::remove(profile);
    ASSERT_EQ(::mkfifo(path.constData(), 0644), 0);
    const test::ChildEnd end = start();
    EXPECT_EQ(end.exit_code, 0) << "ended by itself: " << end.output.toStdString();
    EXPECT_EQ(test::child_boxes(end.output).value(test::child_boxes(end.output).size() - 1),
              "|连接新数据库失败")
        << end.output.toStdString();
    EXPECT_EQ(members(), 2);
    struct stat st;
    EXPECT_TRUE(::lstat(path.constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    QFile::remove(profile);
    dir.write("../home/.odbc.ini", before);
  }
}

// The program run as an ordinary user (root passes every permission check) on a profile of
// mode 0444 in which the programs registered velmo41 for another folder (so its entry in the
// list of data sources stands as a new registration would write it): the registration fails,
// and says so; the question to register by hand is not asked, and the profile and the
// database stay as they were.
TEST_F(ProfileAtStart, AReadOnlyProfileSaysTheRegistrationFailed) {
  const QByteArray registered = test::registration_steps(before, "/salon/other/").back();
  dir.write("../home/.odbc.ini", registered);
  ASSERT_TRUE(test::give_to_nobody(dir.path() + ".."));
  ASSERT_TRUE(QFile::setPermissions(
      dir.odbc_ini(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString runtime = dir.path() + "../home/runtime";
  ASSERT_TRUE(QDir().mkpath(runtime));
  ASSERT_EQ(::chown(QFile::encodeName(runtime).constData(), test::kNobody, test::kNobody), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
  env.insert("XDG_RUNTIME_DIR", runtime);
  const test::ChildEnd end = start(true, env);
  EXPECT_EQ(end.output.count("box:"), 1) << end.output.toStdString();
  EXPECT_TRUE(end.output.contains("box:" + kNotRegistered)) << end.output.toStdString();
  EXPECT_EQ(dir.read("../home/.odbc.ini"), registered);
  EXPECT_EQ(members(), 2);
}

}  // namespace
