#include "runtime/odbc_profile_files.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <climits>

// unixODBC's own answers to where its profiles are, so that the files checked are the files it
// reads. Declared here by hand: they are not in odbcinst.h, only in unixODBC's private header
// (odbcinstext.h, for its own sources), so they may change with unixODBC's version.
extern "C" {
int _odbcinst_UserINI(char* file_name, int verify);
int _odbcinst_SystemINI(char* file_name, int verify);
char* odbcinst_system_file_path(char* buffer);
char* odbcinst_system_file_name(char* buffer);
char* odbcinst_user_file_path(char* buffer);
char* odbcinst_user_file_name(char* buffer);
}

namespace rt {
namespace {

// Room for a path as unixODBC builds it (its own buffers are of about this size).
constexpr size_t kPathRoom = PATH_MAX + 2;

QString joined(char* (*folder)(char*), char* (*name)(char*)) {
  char f[kPathRoom] = {}, n[kPathRoom] = {};
  return QFile::decodeName(folder(f)) + QLatin1Char('/') + QFile::decodeName(name(n));
}

}  // namespace

QString user_odbc_profile() {
  char name[kPathRoom] = {};
  _odbcinst_UserINI(name, 0);
  return QFile::decodeName(name);
}

bool odbc_profile_usable(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat st;
  if (::stat(name.constData(), &st) == 0) return S_ISREG(st.st_mode);
  // Nothing at all, not even a link that leads nowhere.
  return errno == ENOENT && ::lstat(name.constData(), &st) != 0 && errno == ENOENT;
}

QString unusable_odbc_profile() {
  char system[kPathRoom] = {};
  _odbcinst_SystemINI(system, 0);
  for (const QString& path : {user_odbc_profile(), QFile::decodeName(system),
                              joined(&odbcinst_system_file_path, &odbcinst_system_file_name),
                              joined(&odbcinst_user_file_path, &odbcinst_user_file_name)})
    if (!path.isEmpty() && !odbc_profile_usable(path)) return path;
  return {};
}

}  // namespace rt
