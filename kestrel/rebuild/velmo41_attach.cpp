// velmo41 on the server, before the export: attached from the templates base.mdf/base.ldf when
// the server does not know it. On the embedded server velmo41 is this program folder's
// velmo41.mdf: a damaged file is set aside and the templates take its place, and a catalog entry
// that names other files (another folder's, a vanished folder's, the old database's) gives way
// to one for this folder's files. A real SQL Server's catalog is its own and stays as it is.
// Everything is checked before a file is set aside or copied, and a failure afterwards puts the
// folder back as it was.
#include <QFileInfo>
#include <optional>

#include "db/data_file_check.h"
#include "db/database_copy.h"
#include "db/embedded_server.h"
#include "db/master_catalog.h"
#include "db/transaction.h"
#include "kestrel/rebuild/connection_guard.h"
#include "kestrel/rebuild/start_action.h"
#include "runtime/files.h"
#include "shared/folder_change.h"
#include "shared/globals.h"
#include "shared/kv_log.h"
#include "shared/show_sql_error.h"
#include "shared/sp_attach_db.h"
#include "shared/templates_ready.h"

namespace rebuild {

namespace {

const QString kVelmo41 = QStringLiteral("velmo41");

const QString kTag = QStringLiteral("REBUILD");

void log_line(const QString& text) { append_kv_log(kv_log_line(kTag, text)); }

// What this folder's velmo41 files and the embedded server's catalog call for.
struct OwnVelmo41 {
  QString damage;                      // why velmo41.mdf is damaged; empty when it is not
  bool known = false;                  // the catalog names velmo41 on this folder's files
  std::optional<QString> other_entry;  // the data file of an entry on other files
};

OwnVelmo41 look_at_own_velmo41(const QString& data, const QString& log) {
  OwnVelmo41 own;
  QString detail;
  if (rt::file_exists(data) && db::check_data_file(data, detail) == db::DataFileState::damaged)
    own.damage = detail.isEmpty() ? QStringLiteral("?") : detail;
  const auto entry = db::find_database(db::embedded_server_folder(), kVelmo41);
  own.known = entry && entry->data_file == db::comparable_path(data) &&
              entry->log_file == db::comparable_path(log);
  if (entry && !own.known) own.other_entry = entry->data_file;
  return own;
}

}  // namespace

// Whether velmo41 is attached is the server's to say, not the files': a run that stopped
// between the copy and the attach leaves the files of a database the server does not know.
// Such files are attached as they are; the templates are copied only where a file is missing.
bool StartAction::attach_velmo41() {
  const QString ls_mdf = gs_apppath + QStringLiteral("base.mdf");
  const QString ls_ldf = gs_apppath + QStringLiteral("base.ldf");
  const QString ls_data = gs_apppath + QStringLiteral("velmo41.mdf");
  const QString ls_log = gs_apppath + QStringLiteral("velmo41.ldf");
  const ConnectionGuard master;
  if (!connect_server(QStringLiteral("master"))) {
    fail(QString(), QStringLiteral("连接失败"));
    return false;
  }
  OwnVelmo41 own;
  if (db::is_embedded_server(ls_server_name_)) {
    own = look_at_own_velmo41(ls_data, ls_log);
    // The source check refuses velmo41 damaged as its own source; damaged since, it would end
    // as the template under a success message.
    if (!own.damage.isEmpty() && ls_database_name_.compare(kVelmo41, Qt::CaseInsensitive) == 0) {
      fail(QStringLiteral("错误提示"), QStringLiteral("原始数据库velmo41已损坏,\r\n未做任何处理!"));
      return false;
    }
  } else if (rt::file_exists(ls_data)) {
    const auto row = sqlca.select_row(
        QStringLiteral("select count ( *) from sysdatabases where name = 'velmo41'"));
    if (sqlca.status != 0 || row.empty()) {
      show_sql_error();
      fail(QString(), QStringLiteral("连接失败"));
      return false;
    }
    if (row[0].to_integer() > 0) return true;
  }

  // What goes aside: a damaged velmo41.mdf with its journal and velmo41.ldf; where velmo41.mdf
  // is missing, a journal left beside it and a velmo41.ldf that is not a copy of base.ldf (the
  // server's own files excepted): they are another database's and would be replayed into, or
  // paired with, the template's copy.
  const bool damaged = !own.damage.isEmpty();
  const bool copy_data = damaged || !rt::file_exists(ls_data);
  std::vector<rt::AsideFile> aside;
  if (copy_data) {
    QStringList there;
    for (const QString& f : db::companion_files(ls_data))
      if (QFileInfo::exists(f)) there << f;
    aside.push_back({ls_data, there});
    if (QFileInfo::exists(ls_log) &&
        (damaged || (!db::file_held_by_server(ls_log) && !rt::same_contents(ls_ldf, ls_log))))
      aside.push_back({ls_log, {}});
  }
  const bool copy_log = !rt::file_exists(ls_log) || aside.size() > 1;
  std::vector<shared::TemplateCopy> copies;
  if (copy_data) copies.push_back({ls_mdf, ls_data});
  if (copy_log) copies.push_back({ls_ldf, ls_log});
  QString why;
  if (!copies.empty() && !shared::templates_ready(copies, &why)) {
    log_line(why);
    fail(QStringLiteral("创建数据库失败"), QStringLiteral("生成数据库文件失败！"));
    return false;
  }

  // Kept for a look, never deleted; and put back when the run fails before velmo41 stands.
  shared::FolderChange change(kTag);
  if (damaged) {
    if (!change.set_aside(aside, QStringLiteral("damaged"), [&](const rt::Renamed& r) {
          const QString to = shared::name_of(r.to);
          return r.from == ls_data
                     ? QStringLiteral("velmo41.mdf已损坏(") + own.damage +
                           QStringLiteral("),已改名为") + to + QStringLiteral(",由base.mdf重建")
                     : shared::name_of(r.from) + QStringLiteral("已改名为") + to;
        })) {
      if (change.log_failed())
        fail(QStringLiteral("创建数据库失败"),
             QStringLiteral("生成数据库文件失败！") + change.undo());
      else
        fail(QStringLiteral("错误信息"),
             QStringLiteral("velmo41.mdf已损坏,无法改名,\r\n请关闭使用它的程序后重新开始!") +
                 change.undo());
      return false;
    }
  } else if (copy_data && (!aside.front().companions.isEmpty() || aside.size() > 1)) {
    if (!change.set_aside(aside, QStringLiteral("replaced"), [](const rt::Renamed& r) {
          return QStringLiteral("velmo41.mdf不存在,") + shared::name_of(r.from) +
                 QStringLiteral("已改名为") + shared::name_of(r.to);
        })) {
      fail(QStringLiteral("创建数据库失败"),
           QStringLiteral("生成数据库文件失败！") + change.undo());
      return false;
    }
  }
  for (const shared::TemplateCopy& c : copies) {
    if (!change.copy(c.from, c.to)) {
      fail(QStringLiteral("创建数据库失败"),
           QStringLiteral("生成数据库文件失败！") + change.undo());
      return false;
    }
  }
  if (own.other_entry) {
    sqlca.execute_immediate(QStringLiteral("sp_detach_db 'velmo41'"));
    if (sqlca.status != 0) {
      show_sql_error();
      fail(QStringLiteral("错误信息"), QStringLiteral("创建数据库失败") + change.undo());
      return false;
    }
    log_line(QStringLiteral("数据库velmo41登记的文件") + *own.other_entry +
             QStringLiteral("不是本目录的velmo41.mdf,已改为本目录的文件"));
  }
  if (!own.known) {
    w_.set_st_11(QStringLiteral("附加数据库2"));
    sqlca.execute_immediate(shared::sp_attach_db(kVelmo41, ls_data, ls_log));
    if (sqlca.status != 0) {
      show_sql_error();
      fail(QStringLiteral("错误信息"), QStringLiteral("创建数据库失败") + change.undo());
      return false;
    }
  }
  change.keep();
  return true;
}

}  // namespace rebuild
