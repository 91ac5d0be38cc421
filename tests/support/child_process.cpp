#include "tests/support/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <filesystem>

namespace test {

ChildEnd run_child(const QString& program, const QStringList& args, int timeout_ms,
                   const QProcessEnvironment& env, bool as_nobody) {
  ChildEnd end;
  QProcess p;
  p.setProcessEnvironment(env);
  if (as_nobody)
    p.setChildProcessModifier([] {
      // Only calls safe between fork and exec; a child that cannot drop ends at once.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
        ::_exit(126);
    });
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  end.started = p.waitForStarted();
  if (!end.started) return end;
  if (!p.waitForFinished(timeout_ms)) {
    p.kill();
    p.waitForFinished();
    end.output = QString::fromUtf8(p.readAll());
    return end;
  }
  end.output = QString::fromUtf8(p.readAll());
  // QProcess reports a signal as a crash with the signal number as exit code.
  if (p.exitStatus() == QProcess::CrashExit)
    end.killed = p.exitCode() == SIGKILL;
  else
    end.exit_code = p.exitCode();
  return end;
}

bool give_to_nobody(const QString& root) {
  namespace fs = std::filesystem;
  const fs::path top = QFile::encodeName(root).toStdString();
  if (::chown(top.c_str(), kNobody, kNobody) != 0) return false;
  for (const auto& e : fs::recursive_directory_iterator(top))
    if (::lchown(e.path().c_str(), kNobody, kNobody) != 0) return false;
  return true;
}

QString sibling_program(const QString& name) {
  return QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
}

}  // namespace test
