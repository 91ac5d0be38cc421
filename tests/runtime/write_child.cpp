// Runs one of the programs' whole-file writers in a process of its own, so that a test can
// load a full disk (libfull_disk.so) into it:
//   write_child copy <from> <to>                        rt::copy_file
//   write_child settings <file> <section> <key> <value> rt::set_profile_string
//   write_child saveas <input> <to>                     the export: importfile, then saveas
//   write_child snapshot <picture> <to>                 wren's replace_file, of that file's bytes
//   write_child wren-copy <from> <to>                   wren's copy_over
//   write_child registry <section> <name> [<value>]     rt::registry_set (registry_delete
//                                                       without a value) in the ODBC profile
//   write_child registry-get <section> <name>           rt::registry_get; prints the value
//   write_child register <program folder> <dsn>        the registration of a data source
//                                                       for the local engine in that folder
//   write_child folder                                  prints rt::program_folder()
// Prints "ok", or "failed" and the reason where the writer gives one; exits 0 or 1.
// Before the command, any of:
//   --no-proc     runs in a mount namespace of its own without /proc; exits 77 with "skip" and
//                 the reason where that cannot be made
//   --as-nobody   runs as the user and group nobody (the tests run as root, which passes every
//                 permission check)
// With WRITE_CHILD_EXEC_WITHOUT_PROC=<program> in the environment it runs nothing of its own:
// it takes /proc away as --no-proc does and becomes that program (exit 77 where it cannot).
// With WRITE_CHILD_KILL_AT_RENAME=1 it ends itself with SIGKILL at its first rename, between
// naming a new file and renaming it into place.
#include <dlfcn.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/data_store.h"
#include "db/table_definitions.h"
#include "runtime/files.h"
#include "runtime/registry.h"
#include "runtime/settings_file.h"
#include "shared/f_conect.h"
#include "shared/globals.h"
#include "wren/written_file.h"

// The writers here are linked in statically: these stand in front of the C library's renames.
namespace {

void kill_if_asked() {
  if (const char* kill = std::getenv("WRITE_CHILD_KILL_AT_RENAME"); kill && *kill == '1')
    ::raise(SIGKILL);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) noexcept {
  kill_if_asked();
  static const auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned int flags) noexcept {
  kill_if_asked();
  static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(from_dir, from, to_dir, to, flags);
}

namespace {

bool save_as(const QString& input, const QString& to) {
  if (!db::register_table_definition({.name = QStringLiteral("one"),
                                      .columns = {{QStringLiteral("t"), db::ColumnType::Text}}}))
    return false;
  db::DataStore ds;
  ds.set_dataobject(QStringLiteral("one"));
  return ds.importfile(input) > 0 && ds.saveas(to) == 1;
}

QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QString kOdbcIni = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\");

// /proc gone for this process only: a mount namespace of its own, nothing of it shared back.
QString without_proc() {
  if (::unshare(CLONE_NEWNS) != 0) return QStringLiteral("unshare: ") + qt_error_string(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return QStringLiteral("private mounts: ") + qt_error_string(errno);
  if (::umount2("/proc", MNT_DETACH) != 0 &&
      ::mount("none", "/proc", "tmpfs", MS_RDONLY, nullptr) != 0)
    return QStringLiteral("/proc: ") + qt_error_string(errno);
  if (::access("/proc/self", F_OK) == 0) return QStringLiteral("/proc is still there");
  return {};
}

QString as_nobody() {
  const passwd* pw = ::getpwnam("nobody");
  if (!pw) return QStringLiteral("no user nobody");
  if (::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0)
    return QStringLiteral("setuid: ") + qt_error_string(errno);
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // Before any application exists, so that a library preloaded for the program (the GUI
  // driver) starts only in the program.
  if (const char* program = std::getenv("WRITE_CHILD_EXEC_WITHOUT_PROC")) {
    if (const QString why = without_proc(); !why.isEmpty()) {
      std::printf("skip %s\n", why.toUtf8().constData());
      return 77;
    }
    char* const args[] = {const_cast<char*>(program), nullptr};
    ::execv(program, args);
    std::printf("exec: %s\n", std::strerror(errno));
    return 77;
  }
  QCoreApplication app(argc, argv);
  QStringList a = app.arguments();
  for (const auto& [option, change] :
       {std::pair{"--no-proc", &without_proc}, std::pair{"--as-nobody", &as_nobody}}) {
    if (a.removeAll(QLatin1String(option)) == 0) continue;
    if (const QString why = change(); !why.isEmpty()) {
      std::printf("skip %s\n", why.toUtf8().constData());
      return 77;
    }
  }
  const QString what = a.value(1);
  QString reason;
  bool ok = false;
  if (what == "copy" && a.size() == 4)
    ok = rt::copy_file(a[2], a[3]);
  else if (what == "settings" && a.size() == 6)
    ok = rt::set_profile_string(a[2], a[3], a[4], a[5]) == 1;
  else if (what == "saveas" && a.size() == 4)
    ok = save_as(a[2], a[3]);
  else if (what == "snapshot" && a.size() == 4)
    ok = wren::replace_file(a[3], contents(a[2]), &reason);
  else if (what == "wren-copy" && a.size() == 4)
    ok = wren::copy_over(a[2], a[3], &reason);
  else if (what == "registry" && a.size() == 5)
    ok = rt::registry_set(kOdbcIni + a[2], a[3], a[4]) == 1;
  else if (what == "registry" && a.size() == 4)
    ok = rt::registry_delete(kOdbcIni + a[2], a[3]) == 1;
  else if (what == "registry-get" && a.size() == 4)
    ok = rt::registry_get(kOdbcIni + a[2], a[3], reason) == 1;
  else if (what == "register" && a.size() == 4) {
    gs_apppath = a[2];
    ok = register_in_program_folder(a[3], QString()) == 1;
  } else if (what == "folder" && a.size() == 2) {
    reason = rt::program_folder();
    ok = !reason.isEmpty();
  } else
    reason = QStringLiteral("usage: see write_child.cpp");
  std::printf("%s %s\n", ok ? "ok" : "failed", reason.toUtf8().constData());
  return ok ? 0 : 1;
}
