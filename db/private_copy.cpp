#include "db/private_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

#include "db/database_copy.h"
#include "runtime/errno_text.h"
#include "runtime/files.h"

namespace db {
namespace {

constexpr char kFolderPrefix[] = "salon-copy-";

struct Scope {
  int depth = 0;
  std::map<QString, std::shared_ptr<PrivateCopy>> copies;
};
Scope g_scope;

// Whether `path` still names the folder open as `fd`: a lock taken on a folder another process
// removed meanwhile would guard nothing.
bool still_named(int fd, const QByteArray& path) {
  struct stat held, now;
  return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &now) == 0 &&
         held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

int open_folder(const QByteArray& path) {
  return ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

QString no_room(const QString& folder, const rt::Room& room) {
  return QStringLiteral("临时文件夹%1空间不足,无法复制原始数据库: 需要%2字节,可用%3字节")
      .arg(folder)
      .arg(room.bytes_needed)
      .arg(room.bytes_free);
}

}  // namespace

std::shared_ptr<PrivateCopy> PrivateCopy::make(const QString& data_file, DbError& err) {
  remove_abandoned_private_copies();
  const QString temp = QDir::tempPath();
  // The copy, and on the way the database with its journal or log for a rollback.
  std::vector<qint64> sizes{QFileInfo(data_file).size(), QFileInfo(data_file).size()};
  for (const QString& f : companion_files(data_file))
    if (QFileInfo(f).isFile()) sizes.push_back(QFileInfo(f).size());
  if (const rt::Room room = rt::room_in(temp, sizes); !room.fits()) {
    err = {SQLITE_FULL, no_room(temp, room)};
    return nullptr;
  }
  std::shared_ptr<PrivateCopy> copy(new PrivateCopy);
  // A folder that another process took for a leftover before it was locked (and removes) is
  // made again. On a file system without locks it stays unlocked: no other run removes it then.
  for (int attempt = 0; attempt < 3 && copy->folder_.isEmpty(); ++attempt) {
    QByteArray name = QFile::encodeName(temp + QLatin1Char('/') + QLatin1String(kFolderPrefix) +
                                        QStringLiteral("XXXXXX"));
    if (!::mkdtemp(name.data())) {
      err = {SQLITE_CANTOPEN, rt::errno_text(errno) + QStringLiteral(": ") + temp};
      return nullptr;
    }
    const int fd = open_folder(name);
    if (fd < 0) continue;
    const bool taken = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (taken || !still_named(fd, name)) {
      ::close(fd);
      continue;
    }
    copy->folder_ = QFile::decodeName(name);
    copy->lock_ = fd;
  }
  if (copy->folder_.isEmpty()) {
    err = {SQLITE_CANTOPEN, QStringLiteral("无法建立临时文件夹: ") + temp};
    return nullptr;
  }
  copy->file_ = copy->folder_ + QStringLiteral("/snapshot.mdf");
  if (!copy_database(data_file, copy->file_, err)) {
    // A disk that filled meanwhile is said as one without room at the start.
    if ((err.code & 0xff) == SQLITE_FULL) err.text = no_room(temp, rt::room_in(temp, sizes));
    return nullptr;
  }
  return copy;
}

PrivateCopy::~PrivateCopy() {
  // Removed while still locked: no other process takes the folder for a leftover meanwhile.
  if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
  if (lock_ >= 0) ::close(lock_);
}

PrivateCopyScope::PrivateCopyScope() {
  if (g_scope.depth++ == 0) remove_abandoned_private_copies();
}

PrivateCopyScope::~PrivateCopyScope() {
  if (--g_scope.depth == 0) g_scope.copies.clear();
}

std::shared_ptr<PrivateCopy> private_copy_of(const QString& data_file, DbError& err) {
  if (g_scope.depth == 0) return PrivateCopy::make(data_file, err);
  std::shared_ptr<PrivateCopy>& shared = g_scope.copies[data_file];
  if (!shared) shared = PrivateCopy::make(data_file, err);
  return shared;
}

void remove_abandoned_private_copies() {
  const QDir temp(QDir::tempPath());
  for (const QString& name :
       temp.entryList({QLatin1String(kFolderPrefix) + QLatin1Char('*')},
                      QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot)) {
    const QString folder = temp.filePath(name);
    const QByteArray path = QFile::encodeName(folder);
    struct stat st;
    // Only this user's: another user's folder is not ours to judge.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    const int lock = open_folder(path);
    if (lock < 0) continue;
    if (::flock(lock, LOCK_EX | LOCK_NB) == 0 && still_named(lock, path))
      QDir(folder).removeRecursively();
    ::close(lock);
  }
}

}  // namespace db
