#include "runtime/whole_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "runtime/errno_text.h"
#include "runtime/files.h"

namespace rt {
namespace {

bool failed(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return false;
}

// `path` with its folder resolved as the kernel resolves it: every link in the folder followed,
// and a ".." after a linked folder taken from where that folder really is. Empty when the folder
// cannot be resolved (errno tells why).
QByteArray in_real_folder(const QByteArray& path) {
  const qsizetype slash = path.lastIndexOf('/');
  const QByteArray folder = slash < 0    ? QByteArray(".")
                            : slash == 0 ? QByteArray("/")
                                         : path.left(slash);
  char real[PATH_MAX];
  if (!::realpath(folder.constData(), real)) return {};
  const QByteArray base(real);
  return (base.endsWith('/') ? base : base + '/') + path.mid(slash + 1);
}

// The file that a link at `path` leads to, as far as links go, in its real folder; a dangling
// link names the file to make. A relative target counts from the real folder of the link that
// holds it, as the kernel follows it. Empty when the links go round or a folder is missing.
QByteArray link_end(const QByteArray& path, QString* reason) {
  QByteArray at = path;
  for (int depth = 0; depth < 40; ++depth) {
    at = in_real_folder(at);
    if (at.isEmpty()) {
      failed(reason, errno == ENOENT ? QStringLiteral("文件夹不存在") : errno_text(errno));
      return {};
    }
    struct stat st;
    if (::lstat(at.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(at.constData(), target, sizeof target);
    if (n < 0 || n == ssize_t(sizeof target)) {
      failed(reason, errno_text(n < 0 ? errno : ENAMETOOLONG));
      return {};
    }
    const QByteArray to(target, n);
    at = to.startsWith('/') ? to : at.left(at.lastIndexOf('/') + 1) + to;
  }
  failed(reason, errno_text(ELOOP));
  return {};
}

// Whether /proc can name this process's open files, which the unnamed new file needs.
bool proc_names_files() { return ::access("/proc/self/fd", X_OK) == 0; }

constexpr char kNewFilePrefix[] = ".salon-";
// A named new file whose lock nobody holds, of a pid that some process has again, counts as
// abandoned once it has not been written for this long: its writer takes the lock within
// moments of making the name.
constexpr time_t kAbandonedAfterSeconds = 60;

bool digits(const char* s, const char* end) {
  if (s == end) return false;
  for (; s != end; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// The writer's pid in a new file's name ".salon-<pid>-<n>"; 0 for any other name.
pid_t writer_of(const char* name) {
  const size_t prefix = sizeof kNewFilePrefix - 1;
  if (std::strncmp(name, kNewFilePrefix, prefix) != 0) return 0;
  const char* pid = name + prefix;
  const char* dash = std::strchr(pid, '-');
  if (!dash || !digits(pid, dash) || !digits(dash + 1, dash + std::strlen(dash)) || dash - pid > 9)
    return 0;
  return pid_t(std::atol(pid));
}

// Removes from `folder` the named new files of writers that were killed between naming the
// file and renaming it. A writer holds a lock on its file from before the name is made (the
// unnamed route) or from just after (the named one) until the rename, and the system drops it
// when the process ends, however it ends: a file whose lock is free and whose pid no process
// has is abandoned; so is one whose pid another process has been given since, once it is old.
void remove_abandoned_new_files(const QByteArray& folder) {
  DIR* d = ::opendir(folder.constData());
  if (!d) return;
  std::vector<std::pair<std::string, pid_t>> found;
  while (const dirent* e = ::readdir(d))
    if (const pid_t pid = writer_of(e->d_name)) found.emplace_back(e->d_name, pid);
  const int dir = ::dirfd(d);
  for (const auto& [name, pid] : found) {
    const int fd =
        ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st, now;
    const bool abandoned = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                           ((::kill(pid, 0) != 0 && errno == ESRCH) ||
                            st.st_mtime < ::time(nullptr) - kAbandonedAfterSeconds);
    // Only the file looked at, never one that took its name since.
    if (abandoned && ::fstatat(dir, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == st.st_dev && now.st_ino == st.st_ino)
      ::unlinkat(dir, name.c_str(), 0);
    ::close(fd);
  }
  ::closedir(d);
}

// The new file, unnamed while it is filled where the file system allows (a process killed
// meanwhile leaves nothing behind), named just before the rename.
class NewFile {
 public:
  explicit NewFile(const QByteArray& folder) : folder_(folder) {}
  ~NewFile() {
    // The name goes before the lock: no file under our name is ever without it.
    if (!name_.isEmpty()) ::unlink(name_.constData());
    if (fd_ >= 0) ::close(fd_);
    if (lock_ >= 0) ::close(lock_);
  }

  bool open(QString* reason) {
    // Without /proc (a sandbox, a chroot) the unnamed file could not be named later.
    if (proc_names_files()) {
      fd_ = ::open(folder_.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return failed(reason, errno_text(errno));
    }
    if (fd_ < 0 && !take_name(
                       [&](const QByteArray& name) {
                         fd_ = ::open(name.constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
                         return fd_ >= 0;
                       },
                       reason))
      return false;
    // Held until the rename, through a duplicate, so that the written file is closed (and its
    // close checked) before. A file system without locks leaves the file to its pid's test.
    lock_ = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (lock_ >= 0) ::flock(lock_, LOCK_EX | LOCK_NB);
    remove_abandoned_new_files(folder_);
    return true;
  }

  int fd() const { return fd_; }

  bool name(QString* reason) {
    if (!name_.isEmpty()) return true;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    return take_name(
        [&](const QByteArray& name) {
          return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(),
                          AT_SYMLINK_FOLLOW) == 0;
        },
        reason);
  }

  bool close(QString* reason) {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 || failed(reason, errno_text(errno));
  }

  // `no_replace`: a file that took the target's name meanwhile is not replaced; `superseded`
  // says so.
  bool rename_to(const QByteArray& target, bool no_replace, bool* superseded, QString* reason) {
    int r = ::renameat2(AT_FDCWD, name_.constData(), AT_FDCWD, target.constData(),
                        no_replace ? RENAME_NOREPLACE : 0);
    // A file system that cannot rename so: the look just before stands alone.
    if (r != 0 && no_replace && errno == EINVAL)
      r = ::rename(name_.constData(), target.constData());
    if (r != 0 && no_replace && errno == EEXIST) {
      if (superseded) *superseded = true;
      return failed(reason, QStringLiteral("文件已被其他程序改动"));
    }
    if (r != 0) return failed(reason, errno_text(errno));
    name_.clear();
    // The rename itself lasts only once the folder is synced; a file system that cannot sync a
    // folder has the new file in place all the same.
    if (const int dir = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return true;
  }

 private:
  // A short name of our own, never one made from the target's, so that any name the file
  // system takes can be written; made here and now, a name already taken left alone.
  bool take_name(const std::function<bool(const QByteArray&)>& make, QString* reason) {
    const QByteArray stem =
        folder_ + "/" + kNewFilePrefix + QByteArray::number(qint64(::getpid())) + "-";
    for (int i = 0; i < 100; ++i) {
      const QByteArray name = stem + QByteArray::number(i);
      if (make(name)) {
        name_ = name;
        return true;
      }
      if (errno != EEXIST) break;
    }
    return failed(reason, errno_text(errno));
  }

  QByteArray folder_;
  QByteArray name_;
  int fd_ = -1;
  int lock_ = -1;
};

constexpr char kAccessAcl[] = "system.posix_acl_access";

// Reads a list or a value of extended attributes into `out` by the calls' own protocol (ask the
// size, then fetch; again when it grew meanwhile). False with errno set.
bool fetch(const std::function<ssize_t(char*, size_t)>& call, QByteArray& out) {
  for (;;) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return false;
    out = QByteArray(qsizetype(size), '\0');
    const ssize_t n = call(out.data(), size_t(out.size()));
    if (n < 0 && errno == ERANGE) continue;
    if (n < 0) return false;
    out.truncate(qsizetype(n));
    return true;
  }
}

// The names of a file's extended attributes that this user can see; none where its file system
// has none.
bool attribute_names(const std::function<ssize_t(char*, size_t)>& list,
                     std::vector<QByteArray>& out) {
  QByteArray names;
  if (!fetch(list, names)) return errno == ENOTSUP;
  for (const QByteArray& name : names.split('\0'))
    if (!name.isEmpty()) out.push_back(name);
  return true;
}

bool has(const std::vector<QByteArray>& names, const char* name) {
  return std::find(names.begin(), names.end(), QByteArray(name)) != names.end();
}

// The integrity subsystem's hash and signature of the old bytes: wrong for the new ones (a file
// appraised against them could no longer be read), and the kernel's own to write.
bool describes_content(const QByteArray& name) {
  return name == "security.ima" || name == "security.evm";
}

QString attribute_failure(const QByteArray& name, int error) {
  return QStringLiteral("无法保留文件的扩展属性%1: %2")
      .arg(QString::fromUtf8(name), errno_text(error));
}

// Gives the new file `fd` the mode and the extended attributes of the file at `from`, its POSIX
// ACL among them. The mode comes first: an ACL's mask and the group bits of the mode are one
// value, and the ACL set last keeps its own. An ACL the new file took from its folder's default
// where the old file had none is removed.
bool keep_mode_and_attributes(const QByteArray& from, mode_t mode, int fd, QString* reason) {
  std::vector<QByteArray> names, own;
  if (!attribute_names([&](char* b, size_t s) { return ::llistxattr(from.constData(), b, s); },
                       names) ||
      !attribute_names([&](char* b, size_t s) { return ::flistxattr(fd, b, s); }, own))
    return failed(reason, QStringLiteral("无法读取文件的扩展属性: ") + errno_text(errno));
  if (has(own, kAccessAcl) && !has(names, kAccessAcl) && ::fremovexattr(fd, kAccessAcl) != 0)
    return failed(reason, attribute_failure(kAccessAcl, errno));
  if (::fchmod(fd, mode & 07777) != 0) return failed(reason, errno_text(errno));
  for (const QByteArray& name : names) {
    if (describes_content(name)) continue;
    QByteArray value, mine;
    if (!fetch([&](char* b,
                   size_t s) { return ::lgetxattr(from.constData(), name.constData(), b, s); },
               value))
      return failed(reason, attribute_failure(name, errno));
    // What the system gave the new file already (a label of its own) is not set again.
    if (has(own, name.constData()) &&
        fetch([&](char* b, size_t s) { return ::fgetxattr(fd, name.constData(), b, s); }, mine) &&
        mine == value)
      continue;
    if (::fsetxattr(fd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
      return failed(reason, attribute_failure(name, errno));
  }
  return true;
}

// The file a write at `path` replaces (or makes), after the checks that refuse it.
struct Target {
  QByteArray path;  // in its real folder; empty when refused
  bool exists = false;
  struct stat st {};
};

Target target_of(const QString& path, bool follow_link, QString* reason) {
  const QByteArray given = QFile::encodeName(path);
  Target t;
  struct stat st;
  // Before anything that would follow a link.
  if (::lstat(given.constData(), &st) == 0 && S_ISLNK(st.st_mode) && !follow_link) {
    failed(reason, QStringLiteral("该路径是一个符号链接"));
    return {};
  }
  // The new file goes into the real folder of the file the kernel would open at `path`, and
  // replaces that file there: the file read is the file written.
  const QByteArray at = link_end(given, reason);
  if (at.isEmpty()) return {};
  t.exists = ::lstat(at.constData(), &t.st) == 0;
  QString why;
  if (!t.exists && errno != ENOENT)
    why = errno_text(errno);
  else if (t.exists && S_ISDIR(t.st.st_mode))
    why = QStringLiteral("同名的文件夹已存在");
  else if (t.exists && !S_ISREG(t.st.st_mode))
    why = QStringLiteral("该路径不是普通文件");
  // Renaming would replace a read-only file; it must stay as it is. So must a file this user
  // may not write: the rename asks only the folder.
  else if (t.exists && is_read_only(QFile::decodeName(at)))
    why = QStringLiteral("文件是只读的");
  else if (t.exists && ::faccessat(AT_FDCWD, at.constData(), W_OK, AT_EACCESS) != 0)
    why = errno_text(errno);
  if (!why.isEmpty()) {
    failed(reason, why);
    return {};
  }
  t.path = at;
  return t;
}

QByteArray folder_of(const QByteArray& file) {
  const qsizetype slash = file.lastIndexOf('/');
  return slash == 0 ? QByteArray("/") : file.left(slash);
}

}  // namespace

bool WholeFileSink::write(const char* bytes, qint64 size) {
  while (reason_.isEmpty() && size > 0) {
    const ssize_t n = ::write(fd_, bytes, size_t(std::min<qint64>(size, qint64(1) << 30)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno_text(errno));
    // No errno tells why; the one standing would be some earlier call's.
    if (n == 0) return fail(QStringLiteral("系统没有写入任何数据"));
    bytes += n;
    size -= n;
  }
  return reason_.isEmpty();
}

bool WholeFileSink::fail(const QString& reason) {
  if (reason_.isEmpty()) reason_ = reason;
  return false;
}

bool write_whole_file(const QString& path, const std::function<bool(WholeFileSink&)>& fill,
                      const WholeFileOptions& options, QString* reason) {
  const Target target = target_of(path, options.follow_link, reason);
  if (target.path.isEmpty()) return false;
  NewFile file(folder_of(target.path));
  if (!file.open(reason)) return false;
  WholeFileSink sink(file.fd());
  if (!fill(sink))
    return failed(reason, sink.reason().isEmpty() ? QStringLiteral("写入文件失败") : sink.reason());
  if (target.exists) {
    // The owner and group stay where this user may give them (root; one's own file, a group
    // one belongs to); otherwise the new file is this user's.
    if (::fchown(file.fd(), target.st.st_uid, target.st.st_gid) != 0)
      (void)::fchown(file.fd(), -1, target.st.st_gid);
    if (!keep_mode_and_attributes(target.path, target.st.st_mode, file.fd(), reason)) return false;
  }
  // A write the system had only buffered can still fail here, the disk being full.
  if (::fsync(file.fd()) != 0) return failed(reason, errno_text(errno));
  if (!file.name(reason) || !file.close(reason)) return false;
  if (options.expected && !holds_what_was_read(path, *options.expected)) {
    if (options.superseded) *options.superseded = true;
    return failed(reason, QStringLiteral("文件已被其他程序改动"));
  }
  return file.rename_to(target.path,
                        options.expected && options.expected->kind == RegularFile::missing,
                        options.superseded, reason);
}

bool may_replace(const QString& path, QString* reason) {
  const Target target = target_of(path, true, reason);
  if (target.path.isEmpty()) return false;
  if (::faccessat(AT_FDCWD, folder_of(target.path).constData(), W_OK | X_OK, AT_EACCESS) != 0)
    return failed(reason, errno_text(errno));
  return true;
}

QString file_behind_links(const QString& path) {
  return QFile::decodeName(link_end(QFile::encodeName(path), nullptr));
}

bool write_whole_file(const QString& path, const QByteArray& bytes, const WholeFileOptions& options,
                      QString* reason) {
  return write_whole_file(
      path, [&](WholeFileSink& sink) { return sink.write(bytes); }, options, reason);
}

bool copy_whole_file(const QString& from, const QString& to, const WholeFileOptions& options,
                     QString* reason) {
  // Not waiting for a writer, should the source be a FIFO.
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return failed(reason, errno_text(errno));
  struct stat source, target;
  QString why;
  if (::fstat(in, &source) != 0)
    why = errno_text(errno);
  else if (!S_ISREG(source.st_mode))
    why = QStringLiteral("源文件不是普通文件");
  // Renaming a copy over its own source would be no copy at all.
  else if (::stat(QFile::encodeName(to).constData(), &target) == 0 &&
           target.st_dev == source.st_dev && target.st_ino == source.st_ino)
    why = QStringLiteral("源文件和目标文件是同一个文件");
  const bool ok = why.isEmpty() && write_whole_file(
                                       to,
                                       [&](WholeFileSink& sink) {
                                         char buf[1 << 16];
                                         for (;;) {
                                           const ssize_t n = ::read(in, buf, sizeof buf);
                                           if (n < 0 && errno == EINTR) continue;
                                           if (n < 0) return sink.fail(errno_text(errno));
                                           if (n == 0) return true;
                                           if (!sink.write(buf, n)) return false;
                                         }
                                       },
                                       options, &why);
  ::close(in);
  return ok || failed(reason, why);
}

}  // namespace rt
