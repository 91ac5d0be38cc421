#include "shared/panel_create.h"

#include <QFileInfo>

#include "db/backend.h"
#include "db/database_copy.h"
#include "db/transaction.h"
#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/set_aside.h"
#include "shared/connection_panel.h"
#include "shared/folder_change.h"
#include "shared/globals.h"
#include "shared/kv_log.h"
#include "shared/sp_attach_db.h"
#include "shared/sql_server_connect.h"
#include "shared/templates_ready.h"

namespace shared {

namespace {

const QString kTag = QStringLiteral("CREATE");

struct Target {
  TemplateCopy copy;
  QStringList companions;  // SQLite's files beside a data file, replayed into a new one
};

// Whether a target holds something other than its template: a detached database, a restored
// backup, a journal of one.
bool holds_other_data(const Target& t) {
  for (const QString& f : t.companions)
    if (QFileInfo::exists(f)) return true;
  return rt::file_exists(t.copy.to) && !rt::same_contents(t.copy.from, t.copy.to);
}

// What kv_log.txt says of a file set aside: why it was renamed.
QString renamed_text(const std::vector<const Target*>& other, const rt::Renamed& r) {
  const QString from = QFileInfo(r.from).fileName(), to = QFileInfo(r.to).fileName();
  for (const Target* t : other) {
    if (t->companions.contains(r.from))
      return from + QStringLiteral("属于") + QFileInfo(t->copy.to).fileName() +
             QStringLiteral(",已改名为") + to;
    if (r.from == t->copy.to)
      return from + QStringLiteral("不是") + QFileInfo(t->copy.from).fileName() +
             QStringLiteral("的副本,已改名为") + to;
  }
  return from + QStringLiteral("已改名为") + to;
}

// Whether the copies may go where they go: an attached database's files are not touched at
// all, and every template must be fit to copy, before anything is changed.
bool targets_free(const std::vector<Target>& targets) {
  std::vector<TemplateCopy> copies;
  for (const Target& t : targets) {
    if (db::file_held_by_server(t.copy.to) || rt::same_file(t.copy.from, t.copy.to)) return false;
    copies.push_back(t.copy);
  }
  QString why;
  if (templates_ready(copies, &why)) return true;
  append_kv_log(kv_log_line(kTag, why));
  return false;
}

// The copies go over their targets, so what the targets hold other than the templates is set
// aside first, and each file renamed is named in kv_log.txt. False when a target cannot be
// given up or a copy fails; `change` then undoes what was done.
bool make_copies(const std::vector<Target>& targets, FolderChange& change) {
  std::vector<const Target*> other;
  for (const Target& t : targets)
    if (holds_other_data(t)) other.push_back(&t);
  std::vector<rt::AsideFile> aside;
  for (const Target* t : other) aside.push_back({t->copy.to, t->companions});
  if (!aside.empty() &&
      !change.set_aside(aside, QStringLiteral("replaced"),
                        [&](const rt::Renamed& r) { return renamed_text(other, r); }))
    return false;
  for (const Target& t : targets)
    if (!change.copy(t.copy.from, t.copy.to)) return false;
  return true;
}

}  // namespace

void cb_create_clicked(connection_panel& p) {
  rt::Dialogs& dlg = rt::dialogs();
  const QString kTitle = QStringLiteral("系统提示");
  if (!p.rb_2_checked()) {
    dlg.failure(kTitle, QStringLiteral("不是SQL Server 7.00 or 2000数据库不能进行创建操作!"));
    return;
  }
  const QString ls_from_mdf = gs_apppath + QStringLiteral("base.mdf");
  const QString ls_from_ldf = gs_apppath + QStringLiteral("base.ldf");
  const connection_set s = read_local_set(p);
  const QString& ls_name = s.database;
  // The name becomes two file names and a literal of the statement: refuse one that would
  // reach outside the program folder or cannot be a file name, before anything is touched.
  if (!database_name_allowed(ls_name)) {
    dlg.failure(QStringLiteral("错误信息"), QStringLiteral("创建数据库失败"));
    return;
  }

  if (!sql_server_connect(s.server, QStringLiteral("master"), s.user, s.password, true)) {
    dlg.failure(QString(), QStringLiteral("连接失败"));
    sqlca.disconnect();
    return;
  }
  if (!dlg.question(kTitle, QStringLiteral("您真的要创建") + ls_name + QStringLiteral("数据库吗？"),
                    false)) {
    sqlca.disconnect();
    return;
  }
  const QString ls_to_mdf = gs_apppath + ls_name + QStringLiteral(".mdf");
  const QString ls_to_ldf = gs_apppath + ls_name + QStringLiteral(".ldf");
  const std::vector<Target> targets{{{ls_from_mdf, ls_to_mdf}, db::companion_files(ls_to_mdf)},
                                    {{ls_from_ldf, ls_to_ldf}, {}}};
  if (!targets_free(targets)) {
    dlg.failure(QStringLiteral("创建数据库失败"), QStringLiteral("生成数据库文件失败！"));
    sqlca.disconnect();
    return;
  }
  // A create that fails puts the folder back as it was: copies removed, files set aside back
  // under their own names (one that cannot be is named in the box).
  FolderChange change(kTag);
  if (!make_copies(targets, change)) {
    dlg.failure(QStringLiteral("创建数据库失败"),
                QStringLiteral("生成数据库文件失败！") + change.undo());
    sqlca.disconnect();
    return;
  }
  sqlca.execute_immediate(sp_attach_db(ls_name, ls_to_mdf, ls_to_ldf));
  if (sqlca.status != 0) {
    dlg.failure(QStringLiteral("错误信息"), QStringLiteral("创建数据库失败") + change.undo());
    sqlca.disconnect();
    return;
  }
  change.keep();
  sqlca.disconnect();
  dlg.notice(kTitle, QStringLiteral("创建数据库成功!"));
}

}  // namespace shared
