#include "db/embedded_server.h"

#include <QFileInfo>

#include "db/database_copy.h"
#include "db/embedded_backend.h"
#include "db/master_catalog.h"
#include "db/private_copy.h"
#include "runtime/files.h"

namespace db {
namespace {

QString g_folder;

// Opens `file` and reads its schema: SQLite's extended result.
int open_checked(SqliteConnection& db, const QString& file, int flags) {
  int rc = db.open(file.toUtf8().constData(), flags);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), 5000);
    rc = sqlite3_exec(db.get(), "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
  }
  return rc;
}

std::unique_ptr<Backend> open_data_file(const AttachedDatabase& d, const ConnectRequest& req,
                                        DbError& err) {
  if (!QFileInfo(d.data_file).isFile()) {
    err = {946, QStringLiteral("Cannot open database '%1': its data file '%2' is missing.")
                    .arg(d.name, d.data_file)};
    return nullptr;
  }
  SqliteConnection db;
  std::shared_ptr<PrivateCopy> copy;
  int rc;
  QString why;
  if (req.read_only) {
    // A connection that only reads leaves the files as they are: a journal a crashed writer
    // left is not rolled back into the data file, nor a log made beside it. What cannot be
    // read as it stands is read from a private copy, as of the moment of the connect (of the
    // first connect of a Start, whose connections share one copy).
    rc = readable_as_it_is(d.data_file) ? open_checked(db, d.data_file, SQLITE_OPEN_READONLY)
                                        : SQLITE_READONLY;
    if (needs_private_copy(rc) && QFileInfo(d.data_file).isFile()) {
      db.close();
      DbError copy_err;
      copy = private_copy_of(d.data_file, copy_err);
      rc = copy ? open_checked(db, copy->file(), SQLITE_OPEN_READONLY)
                : (copy_err.code != 0 ? int(copy_err.code) : SQLITE_CANTOPEN);
      why = copy_err.text;
    }
  } else {
    // Without CREATE: a missing file must fail, never become an empty database. A read-only
    // file (rt::is_read_only, root too) is read, and the server refuses to write to it.
    rc = open_checked(db, d.data_file,
                      rt::is_read_only(d.data_file) ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
  }
  if (rc != SQLITE_OK) {
    if (why.isEmpty())
      why =
          db ? QString::fromUtf8(sqlite3_errmsg(db.get())) : QString::fromUtf8(sqlite3_errstr(rc));
    err = {946,
           QStringLiteral("Cannot open database '%1' from '%2': %3").arg(d.name, d.data_file, why)};
    return nullptr;
  }
  return std::make_unique<EmbeddedBackend>(std::move(db), req.auto_commit, g_folder,
                                           std::move(copy));
}

}  // namespace

void set_embedded_server_folder(const QString& folder) { g_folder = folder; }
QString embedded_server_folder() { return g_folder; }

void install_embedded_server() {
  set_embedded_factory(&connect_embedded);
  set_held_file_check(&embedded_server_holds);
}

std::unique_ptr<Backend> connect_embedded(const ConnectRequest& req, DbError& err) {
  const QString name = req.db_name.trimmed();
  // A login without a database lands in master, as on SQL Server.
  if (name.isEmpty() || name.compare(QStringLiteral("master"), Qt::CaseInsensitive) == 0) {
    SqliteConnection db = open_master_catalog(g_folder, err);
    if (!db) return nullptr;
    return std::make_unique<EmbeddedBackend>(std::move(db), req.auto_commit, g_folder);
  }
  const std::optional<AttachedDatabase> d = find_database(g_folder, name);
  if (!d) {
    err = {911, QStringLiteral("Could not locate entry in sysdatabases for database '%1'. No "
                               "entry found with that name. Make sure that the name is entered "
                               "correctly.")
                    .arg(name)};
    return nullptr;
  }
  return open_data_file(*d, req, err);
}

bool embedded_server_holds(const QString& path) { return catalog_holds_file(g_folder, path); }

}  // namespace db
