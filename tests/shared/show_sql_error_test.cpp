/*
 * Tests show_sql_error against the shared sqlca fields. A negative status returns -1 and appends
 * one DBERR line to kv_log.txt in the program folder. Statuses 0 and 100 return 0 and write
 * nothing. The second test makes the log unwritable in three ways and checks that the report still
 * returns -1 while append_kv_log fails.
 */
#include "shared/show_sql_error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <functional>

#include "db/transaction.h"
#include "runtime/codepage.h"
#include "shared/globals.h"
#include "shared/kv_log.h"
#include "tests/support/temp_program_folder.h"

namespace {

// Each case overwrites all three fields, so no value carries over from the case before.
void set_status(long status, long code, const QString& text) {
  sqlca.status = status;
  sqlca.db_error_code = code;
  sqlca.db_error_text = text;
}

TEST(ShowSqlError, OneLinePerFailureInOrderNothingOtherwise) {
  test::TempProgramFolder dir;
  // A line already in the log shows that entries are appended after it rather than written over
  // it.
  dir.write("kv_log.txt", "earlier line\r\n");
  struct Case {
    long status, code;
    QString text;
    int want;
  } cases[] = {
      {0, 0, "", 0},
      {100, 0, "", 0},
      {-1, 208, QStringLiteral("对象名 'zd' 无效。"), -1},
      {-1, -7, "second\nline", -1},
  };
  for (const Case& c : cases) {
    set_status(c.status, c.code, c.text);
    EXPECT_EQ(show_sql_error(), c.want);
  }
  // The log is decoded from cp936, so the Chinese text is compared after the same conversion.
  const QString log = rt::from_cp936(dir.read("kv_log.txt"));
  const QStringList lines = log.split("\r\n");
  // The four pieces are the earlier line, two entries and the empty text after the last CRLF. The
  // "\n" in the second text stays inside its entry because the split is only on CRLF.
  ASSERT_EQ(lines.size(), 4) << log.toStdString();
  EXPECT_EQ(lines[0], "earlier line");
  const QRegularExpression entry(QStringLiteral(
      "^DBERR: \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d-->208-->对象名 'zd' 无效。$"));
  EXPECT_TRUE(entry.match(lines[1]).hasMatch()) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].endsWith("-->-7-->second\nline")) << lines[2].toStdString();
  EXPECT_EQ(lines[3], "");
}

// A log that cannot be written neither stops nor holds the report of the failure; a FIFO
// under the log's name with no reader would block an ordinary open for good.
TEST(ShowSqlError, UnwritableLogStillReportsTheFailure) {
  test::TempProgramFolder dir;
  const QString log = dir.file("kv_log.txt");
  const std::function<void()> makes[] = {
      [&] { QDir().mkpath(log); },  // a folder where the log should be
      [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(log).constData(), 0666), 0); },
      [&] { set_program_folder(dir.file("no/such/folder")); },
  };
  for (const auto& make : makes) {
    make();
    set_status(-1, 1, "x");
    EXPECT_EQ(show_sql_error(), -1);
    EXPECT_FALSE(append_kv_log("x"));
    // Both removals run after each way, so the next way finds neither a folder nor a FIFO at the
    // log's path.
    QDir(log).removeRecursively();
    QFile::remove(log);
  }
}

}  // namespace
