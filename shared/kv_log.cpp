#include "shared/kv_log.h"

#include <QDateTime>
#include <QFile>

#include "runtime/codepage.h"
#include "shared/globals.h"

bool append_kv_log(const QString& line) {
  QFile f(gs_apppath + QStringLiteral("kv_log.txt"));
  const bool existed = f.exists();
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const qint64 before = f.size();
  const QByteArray bytes = rt::to_cp936(line) + "\r\n";
  // The write is only done once the buffer reached the file: a full disk shows at the flush.
  if (f.write(bytes) == bytes.size() && f.flush()) return true;
  // No half line for the next one to run into, and no empty log a failed first line made.
  f.resize(before);
  f.close();
  if (!existed && before == 0) QFile::remove(f.fileName());
  return false;
}

QString kv_log_line(const QString& tag, const QString& text) {
  return tag + QStringLiteral(": ") +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
         QStringLiteral("-->") + text;
}
