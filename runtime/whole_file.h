#pragma once
// The one way the programs write a whole file: into a new file of their own in the target's
// folder, every write checked (no buffer left to fail later), synced, then renamed over the
// target. A failure anywhere removes the new file and leaves the target byte for byte as it
// was; the reason is the errno of the call that failed, or one of our own.
#include <QByteArray>
#include <QString>
#include <functional>

#include "runtime/regular_file.h"

namespace rt {

// Where the content goes while the new file is filled.
class WholeFileSink {
 public:
  explicit WholeFileSink(int fd) : fd_(fd) {}
  // Writes all of `bytes`, however the system splits it; false once any write failed.
  bool write(const char* bytes, qint64 size);
  bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
  // Records a failure of the filler's own (a read of the source).
  bool fail(const QString& reason);
  const QString& reason() const { return reason_; }

 private:
  int fd_;
  QString reason_;
};

struct WholeFileOptions {
  // A link at the path: replace the file it leads to (as an editor saves), or refuse it.
  bool follow_link = true;
  // The file as read (read_regular_file) for a change of it: right before the rename the path
  // must still hold exactly that, the same file with the same bytes, or still nothing, in which
  // case the rename never replaces a file that appeared meanwhile. Otherwise nothing is
  // renamed and `superseded`, when given, is set.
  const RegularFile* expected = nullptr;
  bool* superseded = nullptr;
};

// Writes the file at `path` with what `fill` puts into the sink (false from `fill` is a
// failure). Links are followed as the kernel follows them, and the file they lead to is replaced
// in its real folder. Refused, touching nothing: a folder or anything but a regular file at the
// path, a read-only file, a file this user may not write, a missing folder. A replaced file
// keeps its permissions, its POSIX ACL and every extended attribute this user can see, and its
// owner and group where this user may give them; where an attribute cannot be set on the new
// file (a `security.` one for a user other than root) the write is refused. One this user
// cannot see (`trusted.` for a user other than root) cannot be kept. Its other hard links keep
// the old bytes. `reason` (may be null)
// receives why it failed, in Chinese.
//
// A new file that a killed writer left under its name (".salon-<pid>-<n>") is removed by the
// next write in its folder.
bool write_whole_file(const QString& path, const std::function<bool(WholeFileSink&)>& fill,
                      const WholeFileOptions& options, QString* reason);
bool write_whole_file(const QString& path, const QByteArray& bytes,
                      const WholeFileOptions& options = {}, QString* reason = nullptr);

// Whether write_whole_file would replace the file at `path` (or make it where nothing is):
// the checks it makes before it writes, and this user's right to write the folder.
bool may_replace(const QString& path, QString* reason = nullptr);

// The file the kernel would open at `path`, links followed, in its real folder (a dangling
// link: the file it would make); empty when the links go round or a folder is missing. A file
// made elsewhere and renamed into place goes there, so that a link stays a link.
QString file_behind_links(const QString& path);

// The same with a copy of the regular file `from`; refused also when `from` is missing or is
// the file at `to`.
bool copy_whole_file(const QString& from, const QString& to, const WholeFileOptions& options,
                     QString* reason);

}  // namespace rt
