#include "shared/folder_change.h"

#include <QDateTime>
#include <QFileInfo>

#include "runtime/files.h"
#include "shared/f_copy_file.h"
#include "shared/kv_log.h"

namespace shared {

QString name_of(const QString& path) { return QFileInfo(path).fileName(); }

namespace {

QString left_renamed(const rt::Renamed& r) {
  return name_of(r.from) + QStringLiteral("已改名为") + name_of(r.to) +
         QStringLiteral(",未能改回原名");
}

}  // namespace

FolderChange::FolderChange(QString tag) : tag_(std::move(tag)) {}

FolderChange::~FolderChange() { undo(); }

bool FolderChange::set_aside(const std::vector<rt::AsideFile>& files, const QString& reason,
                             const std::function<QString(const rt::Renamed&)>& line) {
  std::vector<rt::Renamed> renamed;
  const bool moved =
      !rt::set_aside(files, reason, QDateTime::currentDateTime(), &renamed).isEmpty();
  renamed_.insert(renamed_.end(), renamed.begin(), renamed.end());
  // After a failure `renamed` holds the files whose undo failed: undo() names them.
  if (!moved) return false;
  log_failed_ = false;
  for (const rt::Renamed& r : renamed) {
    if (!append_kv_log(kv_log_line(tag_, line(r)))) {
      log_failed_ = true;
      return false;
    }
  }
  return true;
}

bool FolderChange::copy(const QString& from, const QString& to) {
  const bool was_there = QFileInfo::exists(to);
  if (f_copy_file(from, to) != 0) return false;
  // Through a dangling link the copy is made where the link leads: that file is this change's,
  // the link is the user's.
  if (!was_there) made_ << QFileInfo(to).canonicalFilePath();
  return true;
}

QString FolderChange::undo() {
  if (done_) return {};
  done_ = true;
  // A copy still in a name would keep its file from coming back.
  for (const QString& f : made_) rt::remove_file(f);
  QString note;
  for (const rt::Renamed& r : rt::put_back(renamed_)) {
    note += QStringLiteral("\r\n") + left_renamed(r);
    if (!append_kv_log(kv_log_line(tag_, left_renamed(r))))
      note += QStringLiteral("(未能写入kv_log.txt)");
  }
  return note;
}

}  // namespace shared
