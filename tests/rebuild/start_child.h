#pragma once
// kestrel's Start in a child process (rebuild_child) on the program folder gs_apppath, followed
// while it runs: what it prints, a line for its pause, a kill.
#include <signal.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include "shared/globals.h"
#include "tests/support/child_process.h"

namespace test {

class StartChild {
 public:
  explicit StartChild(const QStringList& options,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
    p_.setProcessEnvironment(env);
    p_.setProcessChannelMode(QProcess::MergedChannels);
    p_.start(sibling_program(QStringLiteral("rebuild_child")), QStringList{gs_apppath} + options);
    p_.waitForStarted();
  }
  ~StartChild() {
    if (p_.state() != QProcess::NotRunning) {
      kill();
      p_.waitForFinished();
    }
  }
  StartChild(const StartChild&) = delete;
  StartChild& operator=(const StartChild&) = delete;

  // Reads what it prints until that line; false when it ended first.
  bool wait_for(const QString& line) {
    for (;;) {
      while (p_.canReadLine()) out_ += QString::fromUtf8(p_.readLine());
      if (out_.split('\n').contains(line)) return true;
      if (p_.state() == QProcess::NotRunning || !p_.waitForReadyRead(120000)) return false;
    }
  }
  // True when it ended within `ms`.
  bool ends_within(int ms) { return p_.waitForFinished(ms); }
  void kill() { ::kill(static_cast<pid_t>(p_.processId()), SIGKILL); }
  // Lets a paused child go on.
  void write_line() {
    p_.write("go\n");
    p_.waitForBytesWritten();
  }
  ChildEnd finish() {
    ChildEnd end;
    end.started = true;
    p_.waitForFinished(240000);
    end.output = out_ + QString::fromUtf8(p_.readAll());
    // A signal is reported as a crash with the signal's number as exit code.
    if (p_.exitStatus() == QProcess::CrashExit)
      end.killed = p_.exitCode() == SIGKILL;
    else
      end.exit_code = p_.exitCode();
    return end;
  }

 private:
  QProcess p_;
  QString out_;
};

}  // namespace test
