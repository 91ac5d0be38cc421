// The embedded server: master and sp_attach_db, connects, transactions, held files.
#include "db/embedded_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <ostream>

#include "db/master_catalog.h"
#include "db/sqlite_connection.h"
#include "shared/f_copy_file.h"
#include "tests/db/embedded_fixture.h"
#include "tests/support/held_database.h"

namespace {

using test::EmbeddedServer;

// One sp_attach_db statement and the SQL Server error number the embedded server must report for
// it, so the attach rules are measured against the real server's numbering.
struct AttachCase {
  const char* label;
  const char* statement;  // %1 is the program folder
  // A nonzero code also requires status -1 and a nonempty error text; zero requires status 0.
  long code;              // 0: succeeds
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const AttachCase& c, std::ostream* os) { *os << c.label; }

class AttachTest : public ::testing::TestWithParam<AttachCase> {};

// Each case starts from a folder holding two real databases and one text file named .mdf, with
// 'taken' already attached to other's files, so a case can collide by name, by file or by content.
TEST_P(AttachTest, RegistersOnlyWhatSqlServerWould) {
  const AttachCase& c = GetParam();
  EmbeddedServer s;
  s.make_files(QStringLiteral("salon"));
  s.make_files(QStringLiteral("other"));
  s.folder.write(QStringLiteral("text.mdf"), "not a database");
  s.connect(QStringLiteral("master"));
  // Registers 'taken' over other.mdf/other.ldf; name_taken (as TAKEN) and file_taken depend on
  // this entry.
  s.run(QStringLiteral("sp_attach_db 'taken','%1other.mdf','%1other.ldf'").arg(s.folder.path()));
  // The folder path is joined directly to file names through %1, so it ends in a separator;
  // execute_immediate leaves the outcome in sqlca for the checks below.
  sqlca.execute_immediate(QString::fromUtf8(c.statement).arg(s.folder.path()));
  if (c.code == 0) {
    EXPECT_EQ(sqlca.status, 0) << sqlca.db_error_text.toStdString();
  } else {
    EXPECT_EQ(sqlca.status, -1);
    EXPECT_EQ(sqlca.db_error_code, c.code) << sqlca.db_error_text.toStdString();
    EXPECT_FALSE(sqlca.db_error_text.isEmpty());
  }
}

// Beside the failures, these cases show that the exec form with N'' literals works, that bare file
// names resolve, that name clashes ignore case (TAKEN, Model, TempDB), and that only the exact
// system names are refused (master2 attaches).
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachTest,
    ::testing::Values(
        AttachCase{"plain", "sp_attach_db 'salon','%1salon.mdf','%1salon.ldf'", 0},
        AttachCase{"exec", "exec sp_attach_db N'salon', N'%1salon.mdf', N'%1salon.ldf'", 0},
        AttachCase{"bare_file_names", "sp_attach_db 'salon','salon.mdf','salon.ldf'", 0},
        AttachCase{"missing_data", "sp_attach_db 'salon','%1none.mdf','%1salon.ldf'", 5105},
        AttachCase{"missing_log", "sp_attach_db 'salon','%1salon.mdf','%1none.ldf'", 5105},
        AttachCase{"name_taken", "sp_attach_db 'TAKEN','%1salon.mdf','%1salon.ldf'", 1801},
        AttachCase{"file_taken", "sp_attach_db 'second','%1other.mdf','%1other.ldf'", 5120},
        AttachCase{"not_database", "sp_attach_db 'salon','%1text.mdf','%1salon.ldf'", 5172},
        AttachCase{"undoubled_quote", "sp_attach_db 'it's','%1salon.mdf','%1salon.ldf'", 170},
        AttachCase{"two_files_only", "sp_attach_db 'salon','%1salon.mdf'", 201},
        AttachCase{"empty_name", "sp_attach_db '','%1salon.mdf','%1salon.ldf'", 15010},
        // Every server has these; master is the embedded server's catalog itself.
        AttachCase{"master", "sp_attach_db 'master','%1salon.mdf','%1salon.ldf'", 1801},
        AttachCase{"MASTER", "sp_attach_db 'MASTER','%1salon.mdf','%1salon.ldf'", 1801},
        AttachCase{"model", "sp_attach_db 'Model','%1salon.mdf','%1salon.ldf'", 1801},
        AttachCase{"msdb", "sp_attach_db 'msdb','%1salon.mdf','%1salon.ldf'", 1801},
        AttachCase{"tempdb", "exec sp_attach_db N'TempDB','%1salon.mdf','%1salon.ldf'", 1801},
        AttachCase{"master_like", "sp_attach_db 'master2','%1salon.mdf','%1salon.ldf'", 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Attaching under a system name fails with SQL Server's exact message, and the refused attach
// leaves master opening as the catalog itself, with no sysdatabases row named master and the
// catalog file in place.
TEST(EmbeddedServer, SystemDatabaseNamesAreRefusedAsSqlServerDoes) {
  EmbeddedServer s;
  s.make_files(QStringLiteral("salon"));
  s.connect(QStringLiteral("master"));
  sqlca.execute_immediate(
      QStringLiteral("sp_attach_db 'MASTER','%1salon.mdf','%1salon.ldf'").arg(s.folder.path()));
  EXPECT_EQ(sqlca.db_error_text,
            "Database 'MASTER' already exists. Choose a different database name.");
  // Taken while still connected, to check afterwards that the refused attach did not remove the
  // catalog file.
  const QString catalog = db::master_catalog_path(s.folder.path());
  sqlca.disconnect();
  s.connect(QStringLiteral("MASTER"));
  EXPECT_EQ(sqlca.status, 0) << "master is still the catalog";
  EXPECT_FALSE(db::find_database(s.folder.path(), QStringLiteral("master")).has_value());
  EXPECT_TRUE(QFile::exists(catalog));
}

// The SQL literal doubles the quote, and the stored name has a single quote, which is what the
// later connect uses.
TEST(EmbeddedServer, QuoteDoubledNameIsAttachedAndConnected) {
  EmbeddedServer s;
  s.make_files(QStringLiteral("q"));
  s.connect(QStringLiteral("master"));
  s.run(QStringLiteral("sp_attach_db 'it''s','%1q.mdf','%1q.ldf'").arg(s.folder.path()));
  sqlca.disconnect();
  s.connect(QStringLiteral("it's"));
  EXPECT_EQ(sqlca.status, 0) << sqlca.db_error_text.toStdString();
}

// sqlca.login is set to a name no server knows before any connect, yet the database is created,
// filled and reopened.
TEST(EmbeddedServer, ConnectsToMasterWithAnyLoginAndToAttachedDatabases) {
  EmbeddedServer s;
  sqlca.login = QStringLiteral("nobody");
  s.create_database(QStringLiteral("velmo41"));
  s.run(QStringLiteral("create table t (a int)"));
  s.run(QStringLiteral("insert into t values (7)"));
  sqlca.disconnect();
  // Names compare without regard to case, as on SQL Server.
  s.connect(QStringLiteral("VELMO41"));
  EXPECT_EQ(s.value(QStringLiteral("select a from t")), QStringLiteral("7"));
}

// 911 is the code expected for an unknown name, the same one connects_to reports after a detach;
// the text must carry the name and sqlca must stay disconnected.
TEST(EmbeddedServer, UnknownDatabaseFailsWithItsName) {
  EmbeddedServer s;
  s.connect(QStringLiteral("velmo40"));
  EXPECT_EQ(sqlca.status, -1);
  EXPECT_EQ(sqlca.db_error_code, 911);
  EXPECT_TRUE(sqlca.db_error_text.contains(QStringLiteral("velmo40")));
  EXPECT_FALSE(sqlca.is_connected());
}

// The catalog still names gone.mdf after the file is deleted; connecting must fail and must not
// leave a new empty file at that path.
TEST(EmbeddedServer, VanishedDataFileFailsAndIsNotCreated) {
  EmbeddedServer s;
  s.create_database(QStringLiteral("gone"));
  sqlca.disconnect();
  QFile::remove(s.folder.file(QStringLiteral("gone.mdf")));
  s.connect(QStringLiteral("gone"));
  EXPECT_EQ(sqlca.status, -1);
  EXPECT_FALSE(QFile::exists(s.folder.file(QStringLiteral("gone.mdf"))));
}

// f_copy_file refuses (-1) a destination that is either file of an attached database and allows
// (0) an unregistered name; the refused copy leaves the attached data file byte for byte as
// before.
TEST(EmbeddedServer, AttachedFilesMayNotBeOverwritten) {
  EmbeddedServer s;
  s.create_database(QStringLiteral("velmo41"));
  sqlca.disconnect();
  // base.mdf need not be a database: the refusal depends only on the destination.
  s.folder.write(QStringLiteral("base.mdf"), "template");
  const QByteArray before = s.folder.read(QStringLiteral("velmo41.mdf"));
  EXPECT_EQ(f_copy_file(s.folder.file(QStringLiteral("base.mdf")),
                        s.folder.file(QStringLiteral("velmo41.mdf"))),
            -1);
  EXPECT_EQ(f_copy_file(s.folder.file(QStringLiteral("base.mdf")),
                        s.folder.file(QStringLiteral("velmo41.ldf"))),
            -1);
  EXPECT_EQ(s.folder.read(QStringLiteral("velmo41.mdf")), before);
  EXPECT_EQ(f_copy_file(s.folder.file(QStringLiteral("base.mdf")),
                        s.folder.file(QStringLiteral("other.mdf"))),
            0);
}

// Once an attached data file is removed, its path may be copied to again, but the name stays
// registered: attach under it gives 1801, the existing-name code, and connecting by name opens the
// copied file.
TEST(EmbeddedServer, AttachedFileThatIsGoneMayBeCopiedAgainButTheNameStaysTaken) {
  EmbeddedServer s;
  s.create_database(QStringLiteral("velmo41"));
  sqlca.disconnect();
  QFile::remove(s.folder.file(QStringLiteral("velmo41.mdf")));
  s.make_files(QStringLiteral("base"));
  EXPECT_EQ(f_copy_file(s.folder.file(QStringLiteral("base.mdf")),
                        s.folder.file(QStringLiteral("velmo41.mdf"))),
            0);
  s.connect(QStringLiteral("master"));
  sqlca.execute_immediate(QStringLiteral("sp_attach_db 'velmo41','%1velmo41.mdf','%1velmo41.ldf'")
                              .arg(s.folder.path()));
  EXPECT_EQ(sqlca.db_error_code, 1801);
  sqlca.disconnect();
  s.connect(QStringLiteral("velmo41"));
  EXPECT_EQ(sqlca.status, 0) << "the registered name now opens the copied file";
}

// With auto-commit on, each statement is committed as it runs, so neither the SQL rollback nor
// sqlca.rollback undoes the insert, and sqlca.rollback with nothing open reports status 0.
TEST(EmbeddedServer, AutoCommitOnTakesEffectAtOnce) {
  EmbeddedServer s;
  s.create_database(QStringLiteral("d"), true);
  s.run(QStringLiteral("create table t (a int)"));
  s.run(QStringLiteral("insert into t values (1)"));
  s.run(QStringLiteral("rollback"));
  sqlca.rollback();
  EXPECT_EQ(sqlca.status, 0);
  EXPECT_EQ(s.value(QStringLiteral("select count(*) from t")), QStringLiteral("1"));
}

// A second, auto-commit connection to the same file sees only committed rows: 0 while the insert
// is pending, and 1 only after the SQL 'commit tran'. In between, sqlca's own rollback brings its
// count back to 0.
TEST(EmbeddedServer, AutoCommitOffHoldsWorkUntilCommitOrRollback) {
  EmbeddedServer s;
  s.create_database(QStringLiteral("d"), false);
  s.run(QStringLiteral("create table t (a int)"));
  // Commits the create, so the table exists for the second connection and survives the rollback
  // below.
  sqlca.commit();
  s.run(QStringLiteral("insert into t values (1)"));
  db::Transaction other;
  other.interface_id = sqlca.interface_id;
  other.server = sqlca.server;
  other.db_name = QStringLiteral("d");
  other.auto_commit = true;
  other.connect();
  ASSERT_EQ(other.status, 0);
  auto count = [&] {
    const auto row = other.select_row(QStringLiteral("select count(*) from t"));
    // -1 tells a failed query apart from an empty table.
    return row.empty() ? -1 : row[0].to_integer();
  };
  EXPECT_EQ(count(), 0);
  sqlca.rollback();
  EXPECT_EQ(s.value(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
  s.run(QStringLiteral("insert into t values (2)"));
  // A commit issued as SQL text ends the open transaction just as sqlca.commit would.
  s.run(QStringLiteral("commit tran"));
  EXPECT_EQ(count(), 1);
  // Nothing open: both are no-ops that succeed.
  sqlca.commit();
  EXPECT_EQ(sqlca.status, 0);
  sqlca.rollback();
  EXPECT_EQ(sqlca.status, 0);
}

// The catalog belongs to its folder.
class Catalog : public ::testing::Test {
 protected:
  // Every test starts from a fresh folder in which salon has been created and is registered in the
  // catalog.
  Catalog() { s.create_database(QStringLiteral("salon")); }
  // Points the server back at this fixture's own folder, because ACopiedFolderOpensItsOwnFiles
  // switches it to a copy.
  ~Catalog() override { db::set_embedded_server_folder(s.folder.path()); }
  // The catalog's rows as stored: "name|filename|logname".
  QStringList stored() const {
    QStringList out;
    db::SqliteConnection db;
    db.open(db::master_catalog_path(s.folder.path()).toUtf8().constData());
    sqlite3_stmt* st = nullptr;
    // Reads the SQLite catalog directly, not through the server, so the tests see paths exactly as
    // stored.
    sqlite3_prepare_v2(db.get(),
                       "select name || '|' || filename || '|' || logname from sysdatabases"
                       " order by name",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
      out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  }
  // Overwrites the data-file path of every catalog row directly, to reproduce catalogs written
  // elsewhere; `data` goes inside the quotes as it is, so it must hold no quote.
  void rewrite(const QString& data) const {
    db::SqliteConnection db;
    db.open(db::master_catalog_path(s.folder.path()).toUtf8().constData());
    sqlite3_exec(
        db.get(),
        QStringLiteral("update sysdatabases set filename = '%1'").arg(data).toUtf8().constData(),
        nullptr, nullptr, nullptr);
  }
  // Returns the database's user_version when the connect succeeds and the error code as text when
  // it fails, and always leaves sqlca disconnected, so a single string comparison covers both
  // outcomes.
  QString connects_to(const QString& name) const {
    s.connect(name);
    const QString got = sqlca.status == 0 ? s.value(QStringLiteral("pragma user_version"))
                                          : QString::number(sqlca.db_error_code);
    sqlca.disconnect();
    return got;
  }

  EmbeddedServer s;
};

// A data file outside the folder is stored as its comparable absolute path, while files inside it,
// including that database's log, are stored as bare names.
TEST_F(Catalog, FilesInsideTheFolderAreRecordedRelativeToItOthersAsTheyStand) {
  sqlca.disconnect();
  // The folder path ends in a separator, so "../" climbs to its parent.
  const QString outside = QDir::cleanPath(s.folder.path() + QStringLiteral("../outside.mdf"));
  QFile::copy(s.folder.file(QStringLiteral("salon.mdf")), outside);
  s.folder.write(QStringLiteral("far.ldf"), "log");
  s.connect(QStringLiteral("master"));
  s.run(QStringLiteral("sp_attach_db 'far','%1','%2'").arg(outside, s.folder.file("far.ldf")));
  sqlca.disconnect();
  EXPECT_EQ(stored(), (QStringList{"far|" + db::comparable_path(outside) + "|far.ldf",
                                   "salon|salon.mdf|salon.ldf"}));
}

TEST_F(Catalog, ACopiedFolderOpensItsOwnFiles) {
  sqlca.disconnect();
  const QString original = QDir::cleanPath(s.folder.path());
  const QString copy = original + QStringLiteral("-copy/");
  ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), original, copy}), 0);
  const QByteArray before = s.folder.read(QStringLiteral("salon.mdf"));
  db::set_embedded_server_folder(copy);
  s.connect(QStringLiteral("salon"));
  s.run(QStringLiteral("pragma user_version = 7"));
  sqlca.disconnect();
  EXPECT_EQ(connects_to(QStringLiteral("salon")), QStringLiteral("7"));
  EXPECT_EQ(db::find_database(copy, QStringLiteral("salon"))->data_file,
            db::comparable_path(copy + QStringLiteral("salon.mdf")));
  EXPECT_TRUE(db::catalog_holds_file(copy, copy + QStringLiteral("salon.ldf")));
  // The original folder's log is not claimed by the copy's catalog.
  EXPECT_FALSE(db::catalog_holds_file(copy, s.folder.file(QStringLiteral("salon.ldf"))));
  EXPECT_EQ(s.folder.read(QStringLiteral("salon.mdf")), before);
}

// As catalogs of earlier releases wrote every entry.
TEST_F(Catalog, AnAbsoluteEntryNamesItsFileAsItStands) {
  sqlca.disconnect();
  rewrite(db::comparable_path(s.folder.file(QStringLiteral("salon.mdf"))));
  EXPECT_EQ(connects_to(QStringLiteral("salon")), QStringLiteral("1"));
  EXPECT_TRUE(db::catalog_holds_file(s.folder.path(), s.folder.file(QStringLiteral("salon.mdf"))));
  s.folder.write(QStringLiteral("again.ldf"), "log");
  s.connect(QStringLiteral("master"));
  sqlca.execute_immediate(QStringLiteral("sp_attach_db 'again','salon.mdf','again.ldf'"));
  EXPECT_EQ(sqlca.db_error_code, 5120) << "the same file in another form";
}

// A folder moved from where its catalog was written.
TEST_F(Catalog, AnEntryOfAVanishedFolderNamesTheFileOfThatNameHere) {
  sqlca.disconnect();
  rewrite(QStringLiteral("/nonexistent-salon-folder/salon.mdf"));
  EXPECT_EQ(connects_to(QStringLiteral("salon")), QStringLiteral("1"));
  QFile::remove(s.folder.file(QStringLiteral("salon.mdf")));
  EXPECT_EQ(connects_to(QStringLiteral("salon")), QStringLiteral("946"));
  EXPECT_FALSE(QFile::exists(QStringLiteral("/nonexistent-salon-folder/salon.mdf")));
}

// A file missing from a folder that is still there (a drive's folder, a backup) is missing: the
// file of that name here may be another database.
TEST_F(Catalog, AFileMissingFromAFolderStillThereIsNotLookedForHere) {
  // The stored folder exists but lacks salon.mdf, so this folder's salon.mdf is not used and the
  // connect gives 946.
  sqlca.disconnect();
  const QString elsewhere = s.folder.path() + QStringLiteral("elsewhere");
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  rewrite(elsewhere + QStringLiteral("/salon.mdf"));
  EXPECT_EQ(connects_to(QStringLiteral("salon")), QStringLiteral("946"));
}

// Detach accepts the exec form and any case of the name. Detaching it again gives 15010, the
// empty-name attach code, and an extra argument gives 201, as two_files_only does; afterwards the
// name is unknown (911), the catalog is empty and the files remain.
TEST_F(Catalog, DetachForgetsTheNameAndKeepsTheFiles) {
  s.connect(QStringLiteral("master"));
  s.run(QStringLiteral("exec sp_detach_db N'SALON'"));
  sqlca.execute_immediate(QStringLiteral("sp_detach_db 'salon'"));
  EXPECT_EQ(sqlca.db_error_code, 15010);
  sqlca.execute_immediate(QStringLiteral("sp_detach_db 'salon','more'"));
  EXPECT_EQ(sqlca.db_error_code, 201);
  sqlca.disconnect();
  EXPECT_EQ(connects_to(QStringLiteral("salon")), QStringLiteral("911"));
  EXPECT_EQ(stored(), QStringList{});
  EXPECT_TRUE(QFile::exists(s.folder.file(QStringLiteral("salon.mdf"))));
  s.connect(QStringLiteral("master"));
  // The kept files attach again under their bare names.
  s.run(QStringLiteral("sp_attach_db 'salon','salon.mdf','salon.ldf'"));
}

// A database `name` whose table t holds 3000 rows, so that a writer's journal of it holds
// pages; sqlca disconnected.
void create_filled_database(const EmbeddedServer& s, const QString& name) {
  s.create_database(name);
  s.run(QStringLiteral("create table t (a int)"));
  // A recursive common table expression counts from 1 to 3000 and inserts the rows in one
  // statement.
  s.run(
      QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where "
                     "i < 3000) insert into t select i from n"));
  sqlca.disconnect();
}

}  // namespace

namespace {

QByteArray bytes_of(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A connection that only reads (kestrel's to the old database) leaves the data file and what
// lies beside it as they are, where a reader that may write would roll a crashed writer's
// journal back into the file or leave a log and index beside a file in WAL mode; it reads the
// rows as committed, from a private copy that goes with the connection.
TEST(EmbeddedServer, AReadOnlyConnectionLeavesTheFilesAsTheyAre) {
  // Both states are ones a read-write open would repair: a killed transaction's hot journal, or a
  // file set to WAL mode whose log is absent.
  for (const bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "WAL mode without its log" : "a crashed writer's journal");
    EmbeddedServer s;
    create_filled_database(s, QStringLiteral("old"));
    const QString file = s.folder.file(QStringLiteral("old.mdf"));
    if (wal) {
      db::SqliteConnection c;
      ASSERT_EQ(c.open(QFile::encodeName(file).constData()), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(c.get(), "pragma journal_mode = wal", nullptr, nullptr, nullptr),
                SQLITE_OK);
    } else {
      // With a one-page cache, the uncommitted delete spills changed pages into the file and keeps
      // their originals in the journal; killing the writer leaves both in place.
      test::HeldDatabase writer(file, {QStringLiteral("pragma cache_size = 1"),
                                       QStringLiteral("begin"), QStringLiteral("delete from t")});
      ASSERT_TRUE(writer.ready()) << writer.errors().toStdString();
      writer.kill();
    }
    // File names and data and journal bytes are taken before the connect, to show that a read-only
    // connect changes none of them.
    const QStringList names = QDir(s.folder.path()).entryList(QDir::Files);
    const QByteArray data = bytes_of(file), journal = bytes_of(file + "-journal");

    // read_only is set only around the connect and reset right after, so later connects in this
    // test open normally.
    sqlca.read_only = true;
    s.connect(QStringLiteral("old"));
    sqlca.read_only = false;
    // 3000 shows the rows are read as committed, without the killed delete.
    EXPECT_EQ(s.value(QStringLiteral("select count(*) from t")), QStringLiteral("3000"));
    sqlca.disconnect();
    EXPECT_EQ(bytes_of(file), data);
    EXPECT_EQ(bytes_of(file + "-journal"), journal);
    EXPECT_EQ(QDir(s.folder.path()).entryList(QDir::Files), names);
  }
}

// A file whose owner may not write it is read-only for root too: the server reads it and
// refuses to write to it, velmo41's data file and its own catalog alike.
TEST(EmbeddedServer, ReadOnlyFilesAreNotWrittenEvenByRoot) {
  EmbeddedServer s;
  s.create_database(QStringLiteral("velmo41"));
  s.run(QStringLiteral("create table t (a int)"));
  sqlca.disconnect();
  const QString data = s.folder.file(QStringLiteral("velmo41.mdf"));
  const QString catalog = db::master_catalog_path(s.folder.path());
  // Only read bits are set for owner, group and others, so the owner itself has no write
  // permission.
  const auto read_only = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
  ASSERT_TRUE(QFile::setPermissions(data, read_only));
  ASSERT_TRUE(QFile::setPermissions(catalog, read_only));
  const QByteArray data_before = bytes_of(data), catalog_before = bytes_of(catalog);

  s.connect(QStringLiteral("velmo41"));
  EXPECT_EQ(s.value(QStringLiteral("select count(*) from t")), QStringLiteral("0"));
  // The insert must fail because the data file is read-only, while the select above still
  // succeeds.
  sqlca.execute_immediate(QStringLiteral("insert into t values (1)"));
  EXPECT_EQ(sqlca.status, -1);
  sqlca.disconnect();

  s.make_files(QStringLiteral("other"));
  s.connect(QStringLiteral("master"));
  // The attach must fail because the catalog cannot be written; the bytes of both files and the
  // absence of an 'other' row are then checked.
  sqlca.execute_immediate(
      QStringLiteral("sp_attach_db 'other','%1other.mdf','%1other.ldf'").arg(s.folder.path()));
  EXPECT_EQ(sqlca.status, -1);
  sqlca.disconnect();
  EXPECT_EQ(bytes_of(data), data_before);
  EXPECT_EQ(bytes_of(catalog), catalog_before);
  EXPECT_FALSE(db::find_database(s.folder.path(), QStringLiteral("other")));
}

}  // namespace

namespace {

// sp_attach_db only reads the data file it checks: an attach that fails leaves a crashed
// writer's journal and the file as they are; one that succeeds recovers the database at its
// first connection, as a server recovers a database it attaches.
TEST(EmbeddedServer, AnAttachReadsTheFileAndTheFirstConnectionRecoversIt) {
  // salon is detached and 'taken' registered to other's files, so that both a failing attach (name
  // clash) and a succeeding one can be tried on the same crashed file.
  EmbeddedServer s;
  create_filled_database(s, QStringLiteral("salon"));
  s.connect(QStringLiteral("master"));
  s.run(QStringLiteral("sp_detach_db 'salon'"));
  s.make_files(QStringLiteral("other"));
  s.run(QStringLiteral("sp_attach_db 'taken','%1other.mdf','%1other.ldf'").arg(s.folder.path()));
  sqlca.disconnect();
  const QString file = s.folder.file(QStringLiteral("salon.mdf"));
  {
    test::HeldDatabase writer(file, {QStringLiteral("pragma cache_size = 1"),
                                     QStringLiteral("begin"), QStringLiteral("delete from t")});
    ASSERT_TRUE(writer.ready()) << writer.errors().toStdString();
    writer.kill();
  }
  const QByteArray data = bytes_of(file), journal = bytes_of(file + "-journal");
  // The journal must exist, or the checks below could not show that an attach leaves it alone.
  ASSERT_NE(journal, QByteArray("<none>"));

  s.connect(QStringLiteral("master"));
  sqlca.execute_immediate(
      QStringLiteral("sp_attach_db 'taken','%1salon.mdf','%1salon.ldf'").arg(s.folder.path()));
  EXPECT_EQ(sqlca.status, -1);
  EXPECT_EQ(bytes_of(file), data);
  EXPECT_EQ(bytes_of(file + "-journal"), journal);

  s.run(QStringLiteral("sp_attach_db 'salon','%1salon.mdf','%1salon.ldf'").arg(s.folder.path()));
  // Even the successful attach leaves the data bytes unchanged; recovery waits for the first
  // connect.
  EXPECT_EQ(bytes_of(file), data);
  sqlca.disconnect();
  s.connect(QStringLiteral("salon"));
  // 3000 rows show the killed delete was rolled back at the connect, and the journal is gone once
  // sqlca disconnects.
  EXPECT_EQ(s.value(QStringLiteral("select count(*) from t")), QStringLiteral("3000"));
  sqlca.disconnect();
  EXPECT_FALSE(QFile::exists(file + "-journal"));
}

}  // namespace
