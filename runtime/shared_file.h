#pragma once
// A change of a file that another program may write at the same moment: the user's ODBC
// profile, which unixODBC's installer and editors rewrite in place, and the settings files.
#include <QByteArray>
#include <QString>
#include <functional>

#include "runtime/regular_file.h"

namespace rt {

// What a change makes of the file as read.
struct FileEdit {
  enum Kind { write, unchanged, refused };
  Kind kind = refused;
  QByteArray bytes;  // the whole new file, for `write`
};

enum class FileChange {
  failed,
  written,
  unchanged,  // the file held the change at the first look: nothing was written
};

// Changes the file at `path` (a regular file of at most `limit` bytes, or nothing yet) by `edit`,
// which is given what the file holds. The file is read until two reads a moment apart agree, so
// that a file another program is halfway through writing is not taken for the whole; the new
// text is written through write_whole_file and renamed into place only while the path still
// holds exactly the bytes read. Otherwise the file is read and changed again. So it is after the
// rename too, once a writer that had read the file before has had time to write its own back:
// the change must still be in the file. After a few tries the change fails. Anything but a
// regular file at the path, or an edit refused, fails at once. `reason` (may be null) receives
// why it failed, in Chinese.
FileChange change_shared_file(const QString& path, qint64 limit,
                              const std::function<FileEdit(const RegularFile&)>& edit,
                              QString* reason = nullptr);

}  // namespace rt
