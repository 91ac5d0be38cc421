#include "shared/kv_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>

#include "runtime/codepage.h"
#include "shared/globals.h"

bool append_kv_log(const QString& line) {
  const QString path = gs_apppath + QStringLiteral("kv_log.txt");
  const QByteArray name = QFile::encodeName(path);
  struct stat st;
  const bool existed = ::stat(name.constData(), &st) == 0;
  // Not blocking: a FIFO or a device under the log's name must not hold the program; only a
  // regular file is a log.
  const int fd =
      ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  QFile f;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      !f.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  const qint64 before = f.size();
  const QByteArray bytes = rt::to_cp936(line) + "\r\n";
  // The write is only done once the buffer reached the file: a full disk shows at the flush.
  if (f.write(bytes) == bytes.size() && f.flush()) return true;
  // No half line for the next one to run into, and no empty log a failed first line made.
  f.resize(before);
  f.close();
  if (!existed && before == 0) QFile::remove(path);
  return false;
}

QString kv_log_line(const QString& tag, const QString& text) {
  return tag + QStringLiteral(": ") +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
         QStringLiteral("-->") + text;
}
