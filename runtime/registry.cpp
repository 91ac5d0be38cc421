#include "runtime/registry.h"

#include <odbcinst.h>
#include <sys/stat.h>

#include <QByteArray>
#include <functional>
#include <optional>

#include "runtime/odbc_profile.h"
#include "runtime/odbc_profile_files.h"
#include "runtime/shared_file.h"
#include "runtime/whole_file.h"

namespace rt {
namespace {

constexpr char kFile[] = "odbc.ini";
// Far above any real profile; a larger file is not rewritten.
constexpr qint64 kProfileLimit = 16 * 1024 * 1024;

// Runs `f` with the installer in user mode, as the registry's current-user keys are.
template <typename F>
auto in_user_mode(F f) {
  UWORD old = ODBC_BOTH_DSN;
  SQLGetConfigMode(&old);
  SQLSetConfigMode(ODBC_USER_DSN);
  auto r = f();
  SQLSetConfigMode(old);
  return r;
}

// unixODBC keeps what it read of a profile for some seconds and forgets it only when it writes
// a profile itself: a write of nothing into /dev/null makes it forget, so that the next lookup
// and the next connect read the profile as it now is.
void forget_cached_profile() {
  struct stat st;
  if (::stat("/dev/null", &st) != 0 || !S_ISCHR(st.st_mode)) return;
  SQLWritePrivateProfileString("salon", nullptr, nullptr, "/dev/null");
}

// The profile changed by `edit` (nothing: the value to remove is not there) and written whole
// through the checked writer: a failure leaves it as it was. The file the driver manager reads
// is the file written. unixODBC's installer or an editor may write the profile at the same
// moment: neither loses its change (change_shared_file).
int change_profile(const std::function<std::optional<QByteArray>(const QByteArray&)>& edit,
                   bool unchanged_is_failure) {
  const QString path = user_odbc_profile();
  if (path.isEmpty()) return -1;
  const FileChange change =
      change_shared_file(path, kProfileLimit, [&](const RegularFile& found) -> FileEdit {
        const std::optional<QByteArray> text = edit(found.data);
        if (!text || (found.kind == RegularFile::file && *text == found.data))
          return {FileEdit::unchanged, {}};
        return {FileEdit::write, *text};
      });
  switch (change) {
    case FileChange::written:
      forget_cached_profile();
      return 1;
    // A value set as it stands is still a write: where the user may not write the profile, it
    // fails, as a key the user may not change does. The driver manager's next lookup reads the
    // profile as it stands, not what it kept of it (read perhaps while another program was
    // rewriting it).
    case FileChange::unchanged:
      if (unchanged_is_failure || !may_replace(path)) return -1;
      forget_cached_profile();
      return 1;
    case FileChange::failed:
      break;
  }
  return -1;
}

}  // namespace

bool registry_text_allowed(const QString& text) {
  for (QChar c : text)
    if (c.category() == QChar::Other_Control) return false;
  return true;
}

QString odbc_section_of_key(const QString& key) {
  static const QString prefix = QStringLiteral("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\");
  if (!key.startsWith(prefix, Qt::CaseInsensitive)) return {};
  QString section = key.mid(prefix.size());
  while (section.endsWith(QLatin1Char('\\'))) section.chop(1);
  if (section.isEmpty() || section.contains(QLatin1Char('\\')) ||
      section.contains(QLatin1Char('[')) || section.contains(QLatin1Char(']')) ||
      !registry_text_allowed(section))
    return {};
  return section;
}

int registry_set(const QString& key, const QString& value_name, const QString& value) {
  const QByteArray section = odbc_section_of_key(key).toUtf8();
  if (section.isEmpty() || value_name.isEmpty()) return -1;
  if (!registry_text_allowed(value_name) || !registry_text_allowed(value)) return -1;
  const QByteArray name = value_name.toUtf8(), text = value.toUtf8();
  return change_profile(
      [&](const QByteArray& profile) -> std::optional<QByteArray> {
        return odbc_profile_set(profile, section, name, text);
      },
      false);
}

int registry_delete(const QString& key, const QString& value_name) {
  const QByteArray section = odbc_section_of_key(key).toUtf8();
  if (section.isEmpty() || value_name.isEmpty() || !registry_text_allowed(value_name)) return -1;
  const QByteArray name = value_name.toUtf8();
  // A value that is not there is a failure to remove it.
  return change_profile(
      [&](const QByteArray& profile) { return odbc_profile_remove(profile, section, name); }, true);
}

int registry_get(const QString& key, const QString& value_name, QString& value) {
  const QByteArray section = odbc_section_of_key(key).toUtf8();
  if (section.isEmpty() || value_name.isEmpty()) return -1;
  // unixODBC would wait for good on a FIFO at the profile's path.
  if (!odbc_profile_usable(user_odbc_profile())) return -1;
  const QByteArray name = value_name.toUtf8();
  // A default no stored value can hold tells a missing value from an empty one.
  static const char kMissing[] = "\x01missing\x01";
  char buf[4096];
  int n = in_user_mode([&] {
    return SQLGetPrivateProfileString(section.constData(), name.constData(), kMissing, buf,
                                      sizeof buf, kFile);
  });
  if (n < 0 || qstrcmp(buf, kMissing) == 0) return -1;
  value = QString::fromUtf8(buf, n);
  return 1;
}

}  // namespace rt
