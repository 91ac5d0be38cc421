#include "db/database_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <vector>

#include "db/sqlite_connection.h"

namespace db {
namespace {

// How long the copy waits for a writer of the source to finish its commit.
constexpr int kBusyTimeoutMs = 5000;
// The source changed while its files were copied for a rollback.
constexpr int kChangedMeanwhile = -1;

// SQLite's backup of `from`, opened with `flags`, into the new file `to`.
int backup(const QString& from, int flags, const QString& to) {
  SqliteConnection src;
  SqliteConnection dst;
  int rc = src.open(from.toUtf8().constData(), flags);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(src.get(), 1);
    sqlite3_busy_timeout(src.get(), kBusyTimeoutMs);
    rc = dst.open(to.toUtf8().constData(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  }
  if (rc == SQLITE_OK) {
    if (sqlite3_backup* b = sqlite3_backup_init(dst.get(), "main", src.get(), "main")) {
      const int step = sqlite3_backup_step(b, -1);
      const int finish = sqlite3_backup_finish(b);
      rc = step != SQLITE_DONE ? step : finish;
    } else {
      rc = sqlite3_errcode(dst.get());
    }
  }
  // Closing the copy is part of making it: its result counts.
  const int closed = dst.close();
  return rc == SQLITE_OK ? closed : rc;
}

// Size and time of each file of a database, to tell whether anyone wrote to them.
std::vector<std::pair<qint64, qint64>> stamps(const QString& database) {
  std::vector<std::pair<qint64, qint64>> out;
  for (const QString& f : QStringList{database} + companion_files(database)) {
    const QFileInfo fi(f);
    out.emplace_back(fi.exists() ? fi.size() : -1,
                     fi.exists() ? fi.lastModified().toMSecsSinceEpoch() : -1);
  }
  return out;
}

// A crashed writer left a journal that a reader must roll back first, which a read-only open
// cannot do. The database is copied with its journal or write-ahead log into a folder of its
// own, rolled back there and copied from there: the source's files are only read.
int backup_through_rollback(const QString& from, const QString& to, const QString& folder) {
  if (!QDir().mkpath(folder)) return SQLITE_CANTOPEN;
  const QString copy = QDir(folder).filePath(QFileInfo(from).fileName());
  const auto before = stamps(from);
  // The copies keep the source's permissions: they must be the reader's own to roll back.
  const auto own_copy = [](const QString& f, const QString& c) {
    return QFile::copy(f, c) &&
           QFile::setPermissions(c, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  };
  if (!own_copy(from, copy)) return SQLITE_CANTOPEN;
  for (const QString& f : {from + QStringLiteral("-journal"), from + QStringLiteral("-wal")})
    if (QFileInfo::exists(f) && !own_copy(f, copy + f.mid(from.size()))) return SQLITE_CANTOPEN;
  if (stamps(from) != before) return kChangedMeanwhile;
  return backup(copy, SQLITE_OPEN_READWRITE, to);
}

// Whether the file's header says it is in WAL mode (its read and write versions are 2).
bool wal_mode(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(20);
  return head.size() == 20 && (head[18] == 2 || head[19] == 2);
}

// Clears the folder a rollback works in. What stands under its name as a link is removed as a
// link: clearing the folder it leads to would delete another folder's files.
void clear_rollback_folder(const QString& folder) {
  if (QFileInfo(folder).isSymLink())
    QFile::remove(folder);
  else
    QDir(folder).removeRecursively();
}

}  // namespace

bool needs_private_copy(int rc) {
  return (rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN;
}

bool readable_as_it_is(const QString& database) {
  for (const QString& f : companion_files(database))
    if (QFileInfo::exists(f)) return true;
  return !wal_mode(database);
}

// The source is only read, never opened for writing: a read-write open would roll a journal
// a crashing salon program just left back into it, and where the user may not write it SQLite
// falls back to reading without a word. What a read-only open cannot read as it stands is read
// through a private copy.
bool copy_database(const QString& from, const QString& to, DbError& err) {
  const QString rollback_folder = to + QStringLiteral(".rollback");
  // What a run killed during a rollback left.
  clear_rollback_folder(rollback_folder);
  int rc = readable_as_it_is(from) ? backup(from, SQLITE_OPEN_READONLY, to) : SQLITE_READONLY;
  // Another program may open the source meanwhile and roll it back itself: tried a few times.
  for (int attempt = 0; attempt < 3 && QFileInfo(from).isFile() &&
                        (needs_private_copy(rc) || rc == kChangedMeanwhile);
       ++attempt) {
    QFile::remove(to);
    rc = backup_through_rollback(from, to, rollback_folder);
    clear_rollback_folder(rollback_folder);
  }
  if (rc != SQLITE_OK)
    err = {rc, (rc == kChangedMeanwhile ? QStringLiteral("changed while copied")
                                        : QString::fromUtf8(sqlite3_errstr(rc))) +
                   QStringLiteral(": ") + from};
  return rc == SQLITE_OK;
}

QStringList companion_files(const QString& database) {
  return {database + QStringLiteral("-journal"), database + QStringLiteral("-wal"),
          database + QStringLiteral("-shm")};
}

}  // namespace db
