#pragma once
// Private copies of a database that a connection reads as of one moment without touching its
// files (a journal a crashed writer left, a file in WAL mode without its log), each in a folder
// of its own in the temporary folder (TMPDIR). A copy is removed when the last connection that
// reads it is gone. Its folder is locked while the copy is in use, and the system drops the
// lock when the process ends, however it ends: a folder whose lock is free belongs to a run
// that was killed, and the next copy, or the next scope, removes it.
#include <QString>
#include <memory>

#include "db/backend.h"

namespace db {

class PrivateCopy {
 public:
  // A copy of the database `data_file` as committed (copy_database); null, with err filled,
  // when it cannot be made: where the temporary folder has no room for it, err names the folder
  // and the room needed against the room free.
  static std::shared_ptr<PrivateCopy> make(const QString& data_file, DbError& err);
  ~PrivateCopy();
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;

  const QString& file() const { return file_; }

 private:
  PrivateCopy() = default;

  QString folder_;
  QString file_;
  int lock_ = -1;
};

// While one lives (kestrel's Start holds one), the connections that read a database through a
// private copy share one copy of each data file, made at the first of them; the copies go
// when the scope and those connections are gone. Scopes nest; one thread.
class PrivateCopyScope {
 public:
  // Also removes what killed runs left.
  PrivateCopyScope();
  ~PrivateCopyScope();
  PrivateCopyScope(const PrivateCopyScope&) = delete;
  PrivateCopyScope& operator=(const PrivateCopyScope&) = delete;
};

// The copy a connection reads `data_file` from: the scope's, where one lives, else a new one.
std::shared_ptr<PrivateCopy> private_copy_of(const QString& data_file, DbError& err);

// Removes the private copies in the temporary folder whose folders' locks are free: what runs
// that were killed left.
void remove_abandoned_private_copies();

}  // namespace db
