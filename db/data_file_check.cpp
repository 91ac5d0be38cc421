/*
 * Sorts a data file into sound, damaged or unknown by opening it with SQLite and running
 * quick_check. The two entry points differ only in the open they pass to the shared check as a
 * callback. One opens the file read-write by its path. The other first refuses a file that has
 * companion files beside it, then opens it read-only as an immutable URI. A failed open or read is
 * mapped to a state by its primary result code.
 */
#include "db/data_file_check.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <functional>

#include "db/database_copy.h"
#include "db/sqlite_connection.h"

namespace db {
namespace {

// What a failing open or read says about the file's content.
DataFileState state_of_error(int rc) {
  // Only the low byte, the primary result code, selects the case. The extended code is still
  // compared whole below, so SQLITE_IOERR_SHORT_READ counts as damaged and any other I/O error as
  // unknown.
  switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return DataFileState::damaged;
    case SQLITE_IOERR:
      // Shorter than its own header says: truncated.
      return rc == SQLITE_IOERR_SHORT_READ ? DataFileState::damaged : DataFileState::unknown;
    default:
      return DataFileState::unknown;
  }
}

// Opens the file into `db` and checks it; `open` returns SQLite's result.
DataFileState check(const QString& path, QString& detail,
                    const std::function<int(SqliteConnection&)>& open) {
  const QFileInfo fi(path);
  if (!fi.isFile()) {
    detail = QStringLiteral("the file is missing");
    return DataFileState::unknown;
  }
  // SQLite would take an empty file for an empty database; the server attaches none.
  if (fi.size() == 0) {
    detail = QStringLiteral("the file is empty");
    return DataFileState::damaged;
  }
  SqliteConnection db;
  int rc = open(db);
  // raw is used for the error message below. Without a handle, the message comes from the result
  // code alone.
  sqlite3* raw = db.get();
  QStringList findings;
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_stmt* st = nullptr;
    // quick_check(3) reports at most three problems. A single "ok" row means none.
    rc = sqlite3_prepare_v2(raw, "pragma quick_check(3)", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      const QString line = QString::fromUtf8(t ? t : "");
      if (line != QLatin1String("ok")) findings << line;
      // Reset so that the loop condition steps again. The final SQLITE_DONE is turned into
      // SQLITE_OK below; any other code leaves the loop as a failure.
      rc = SQLITE_OK;
    }
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_finalize(st);
  }
  if (rc == SQLITE_OK) {
    detail = findings.join(QStringLiteral("; "));
    return findings.isEmpty() ? DataFileState::sound : DataFileState::damaged;
  }
  detail = QString::fromUtf8(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  return state_of_error(rc);
}

}  // namespace

DataFileState check_data_file(const QString& path, QString& detail) {
  return check(path, detail, [&](SqliteConnection& db) {
    return db.open(path.toUtf8().constData(), SQLITE_OPEN_READWRITE);
  });
}

DataFileState check_file_as_is(const QString& path, QString& detail) {
  // A journal or log beside the file may hold part of its content, which the immutable open below
  // would not read. The content therefore cannot be judged.
  for (const QString& f : companion_files(path)) {
    if (QFileInfo::exists(f)) {
      detail = QStringLiteral("in use or left by a crash: ") + QFileInfo(f).fileName();
      return DataFileState::unknown;
    }
  }
  return check(path, detail, [&](SqliteConnection& db) {
    const QByteArray uri =
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() + "?immutable=1";
    return db.open(uri.constData(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  });
}

}  // namespace db
