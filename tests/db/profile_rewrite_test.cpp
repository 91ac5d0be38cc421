// The driver manager keeps what it read of the profile for a while: a connect right after the
// registry rewrote the profile must use the new value, not the one it read before.
#include <gtest/gtest.h>

#include "db/sqlite_connection.h"
#include "db/transaction.h"
#include "runtime/registry.h"
#include "tests/support/temp_program_folder.h"

namespace {

const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\velmo41");

void database(const QString& path, int rows) {
  db::SqliteConnection db;
  ASSERT_EQ(db.open(path.toUtf8().constData()), SQLITE_OK);
  std::string sql = "create table mem(id integer primary key);";
  for (int i = 0; i < rows; ++i) sql += "insert into mem values(" + std::to_string(i) + ");";
  ASSERT_EQ(sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
}

long rows_seen() {
  db::Transaction t;
  t.interface_id = "ODBC";
  t.connect_params = "Connectstring='DSN=velmo41;UID=dba;PWD=kpz531274'";
  t.connect();
  if (t.status != 0) return -1;
  const auto row = t.select_row("select count(*) from mem");
  t.disconnect();
  return row.empty() ? -2 : static_cast<long>(row[0].to_integer());
}

TEST(ProfileRewrite, AConnectRightAfterARewriteUsesTheNewValue) {
  test::TempProgramFolder dir;
  database(dir.file("one.db"), 1);
  database(dir.file("two.db"), 2);
  ASSERT_EQ(rt::registry_set(kKey, "Driver", dir.file("wod50t.dll")), 1);
  for (const auto& [file, rows] :
       {std::pair{"one.db", 1L}, std::pair{"two.db", 2L}, std::pair{"one.db", 1L}}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(rt::registry_set(kKey, "DatabaseFile", dir.file(file)), 1);
    EXPECT_EQ(rows_seen(), rows);
  }
  ASSERT_EQ(rt::registry_delete(kKey, "DatabaseFile"), 1);
  EXPECT_EQ(rows_seen(), -1) << "no database file: no connection";
}

}  // namespace
