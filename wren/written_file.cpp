/*
 * Writes wren's files without following a symbolic link at their path. replace_file and copy_over
 * pass the work to the runtime's whole-file helpers with link following off, while allocate_file
 * opens the path itself, checks that it is a regular file and sets its length. Each returns false
 * on failure, with a reason if the caller asked for one.
 */
#include "wren/written_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

#include "runtime/errno_text.h"
#include "runtime/whole_file.h"

namespace wren {
namespace {

// Stores the reason only when asked, so that each failure can end in one return.
bool failed(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return false;
}

// A link at the path is refused; one that appears there meanwhile is replaced by the rename,
// never written through.
rt::WholeFileOptions not_through_links() {
  rt::WholeFileOptions o;
  o.follow_link = false;
  return o;
}

}  // namespace

bool is_symbolic_link(const QString& path) {
  struct stat st;
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool replace_file(const QString& path, const QByteArray& bytes, QString* reason) {
  return rt::write_whole_file(path, bytes, not_through_links(), reason);
}

bool copy_over(const QString& from, const QString& to, QString* reason) {
  return rt::copy_whole_file(from, to, not_through_links(), reason);
}

bool allocate_file(const QString& path, qint64 bytes, QString* reason) {
  // O_NOFOLLOW makes the open fail with ELOOP when the path itself is a link, and that case gets
  // its own message.
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0)
    return failed(reason,
                  errno == ELOOP ? QStringLiteral("它是一个符号链接") : rt::errno_text(errno));
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  QString why = ok ? QString() : rt::errno_text(errno);
  if (ok && !S_ISREG(st.st_mode)) {
    ok = false;
    why = QStringLiteral("它不是普通文件");
  }
  // ftruncate both grows and shrinks, so a 2,000,000-byte file asked for 1,000,000 bytes ends at
  // 1,000,000.
  if (ok && ::ftruncate(fd, off_t(bytes)) != 0) {
    ok = false;
    why = rt::errno_text(errno);
  }
  ::close(fd);
  // The descriptor is already closed on either outcome, and `why` holds the first error met.
  return ok || failed(reason, why);
}

}  // namespace wren
