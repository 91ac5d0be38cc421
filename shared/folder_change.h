#pragma once
// What a create or an attach changes in the program folder before its last step: files of
// another database set aside under dated names, each named in kv_log.txt, and copies of the
// templates made in their place. Undone whole unless kept, so that a failure leaves the folder's
// files under their own names and bytes.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "runtime/set_aside.h"

namespace shared {

// The file name of a path, as the lines about renamed files name them.
QString name_of(const QString& path);

class FolderChange {
 public:
  // `tag` starts the change's lines in kv_log.txt.
  explicit FolderChange(QString tag);
  ~FolderChange();
  FolderChange(const FolderChange&) = delete;
  FolderChange& operator=(const FolderChange&) = delete;

  // Sets `files` aside (rt::set_aside) and names each rename in kv_log.txt through `line`.
  // False when they could not be set aside or a line could not be written: a file renamed
  // without a word in the log could not be found again.
  bool set_aside(const std::vector<rt::AsideFile>& files, const QString& reason,
                 const std::function<QString(const rt::Renamed&)>& line);
  // Whether the last set_aside failed at its log line rather than at a rename.
  bool log_failed() const { return log_failed_; }
  // f_copy_file; a copy where no file was is this change's to remove on undo.
  bool copy(const QString& from, const QString& to);
  // The change stands: nothing is undone.
  void keep() { done_ = true; }
  // Removes the copies and puts back what was set aside. Returns what the failure box adds:
  // each file left under its new name (named in kv_log.txt as well, or said not to be).
  QString undo();

 private:
  QString tag_;
  std::vector<rt::Renamed> renamed_;
  QStringList made_;
  bool done_ = false;
  bool log_failed_ = false;
};

}  // namespace shared
