#include "runtime/shared_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "runtime/whole_file.h"

namespace rt {
namespace {

// Looks at the file: the first, and one after each write or change meanwhile.
constexpr int kLooks = 6;
// A file is taken as whole once two reads found it alike, and unchanged for this long: a writer
// that rewrites it in place (unixODBC truncates the profile, then writes it in pieces; measured
// under load: up to 11 ms empty or cut) has written the rest by then.
constexpr qint64 kQuietNs = 50 * 1000 * 1000;
// After our own write, the look for it waits longer: a writer that read the file before our
// rename and writes its own version back (unixODBC's installer does so for each value) has
// done so by then.
constexpr qint64 kQuietAfterOursNs = 100 * 1000 * 1000;
// The least time between the two reads: a file caught while it is being truncated can show its
// new size with its old time for a moment.
constexpr qint64 kApartNs = 10 * 1000 * 1000;
// A file that ends where a buffered writer's piece would end (a whole number of the pieces
// stdio writes in, none at all included) may be one cut by a writer that stopped halfway: it is
// taken as whole only after this long unchanged. (A file's times cannot tell a file made empty
// from one emptied moments after: they move in steps of a few ms.)
constexpr qint64 kQuietCutNs = 1000 * 1000 * 1000;
constexpr int kReads = 8;
// After a change by another writer, the time it is given to finish (times the look).
constexpr auto kBackOff = std::chrono::milliseconds(20);

FileChange failed(QString* reason, const QString& why) {
  if (reason) *reason = why;
  return FileChange::failed;
}

qint64 now_ns() {
  timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The file once it is whole as far as can be told: read twice alike, the file unchanged for
// `quiet_for` ns by the second read (by the file system's clock where it agrees with ours, else
// over the time between the reads). Nothing when it kept changing.
std::optional<RegularFile> settled_reading(const QString& path, qint64 limit, qint64 quiet_for) {
  // stdio writes a file in pieces of its block size, up to 8 KiB.
  struct stat st;
  const qint64 piece = ::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_blksize > 0
                           ? std::min<qint64>(st.st_blksize, 8192)
                           : 4096;
  RegularFile last = read_regular_file(path, limit);
  qint64 last_read = now_ns();
  for (int i = 1; i < kReads; ++i) {
    const qint64 quiet_ns =
        last.data.size() % piece == 0 ? std::max(kQuietCutNs, quiet_for) : quiet_for;
    const qint64 age = last_read - last.changed_ns;
    const bool clocks_agree = age >= 0;
    const qint64 wait = !clocks_agree     ? quiet_ns
                        : age >= quiet_ns ? kApartNs
                                          : std::max(kApartNs, quiet_ns - age);
    std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    RegularFile now = read_regular_file(path, limit);
    const qint64 read_at = now_ns();
    const bool quiet = now.kind != RegularFile::file ||
                       (clocks_agree ? read_at - now.changed_ns >= quiet_ns : wait >= quiet_ns);
    if (same_reading(now, last) && quiet) return now;
    last = std::move(now);
    last_read = read_at;
  }
  return std::nullopt;
}

// What our last write replaced, held open: a writer that had opened it before our rename (to
// truncate and rewrite it in place) writes its change into it after the rename, where nobody
// sees it again.
class Replaced {
 public:
  // Opens the file at `path` when it is still the one `found` read.
  Replaced(const QString& path, const RegularFile& found) {
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ >= 0 &&
        (::fstat(fd_, &at_) != 0 || at_.st_dev != found.device || at_.st_ino != found.inode)) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Replaced() {
    if (fd_ >= 0) ::close(fd_);
  }
  Replaced(const Replaced&) = delete;
  Replaced& operator=(const Replaced&) = delete;

  // Whether its content changed since it was opened (its time of change moves with the rename
  // alone).
  bool written_since() const {
    struct stat now;
    return fd_ >= 0 && ::fstat(fd_, &now) == 0 &&
           (now.st_size != at_.st_size || now.st_mtim.tv_sec != at_.st_mtim.tv_sec ||
            now.st_mtim.tv_nsec != at_.st_mtim.tv_nsec);
  }
  // A path that reads it, where /proc can name it.
  QString path() const { return QStringLiteral("/proc/self/fd/") + QString::number(fd_); }

 private:
  int fd_ = -1;
  struct stat at_ {};
};

}  // namespace

FileChange change_shared_file(const QString& path, qint64 limit,
                              const std::function<FileEdit(const RegularFile&)>& edit,
                              QString* reason) {
  const QString changing = QStringLiteral("文件正被其他程序改动");
  QString why = changing;
  bool wrote_once = false;
  // After a write of ours: what we wrote, and the file it replaced.
  QByteArray written;
  std::unique_ptr<Replaced> replaced;
  for (int look = 0; look < kLooks; ++look) {
    // Right after our own write the look waits for the file to be quiet anyway.
    if (look > 0 && !replaced) std::this_thread::sleep_for(kBackOff * look);
    const std::optional<RegularFile> found =
        settled_reading(path, limit, replaced ? kQuietAfterOursNs : kQuietNs);
    if (!found) {
      why = changing;
      replaced.reset();
      continue;
    }
    if (found->kind == RegularFile::other)
      return failed(reason, QStringLiteral("该路径不是普通文件,或文件太大"));
    // Another writer's change that went into the file we replaced is taken up from there, as
    // long as the file still holds what we wrote; else the two cannot be joined.
    std::optional<RegularFile> lost;
    if (replaced && replaced->written_since()) {
      lost = settled_reading(replaced->path(), limit, kQuietNs);
      if (!lost || lost->kind != RegularFile::file || found->data != written)
        return failed(reason, changing);
    }
    replaced.reset();
    const RegularFile& base = lost ? *lost : *found;
    const FileEdit e = edit(base);
    if (e.kind == FileEdit::refused) return failed(reason, QStringLiteral("文件不能这样修改"));
    if (e.kind == FileEdit::unchanged && !lost)
      return wrote_once ? FileChange::written : FileChange::unchanged;
    // The last look only looks: a change written then would stand unconfirmed.
    if (look == kLooks - 1) break;
    const QByteArray bytes = e.kind == FileEdit::unchanged ? base.data : e.bytes;
    bool superseded = false;
    WholeFileOptions replace;
    replace.expected = &*found;
    replace.superseded = &superseded;
    auto old = std::make_unique<Replaced>(path, *found);
    if (!write_whole_file(path, bytes, replace, &why) && !superseded) return failed(reason, why);
    if (superseded) continue;
    written = bytes;
    replaced = std::move(old);
    wrote_once = true;
  }
  return failed(reason, why);
}

}  // namespace rt
