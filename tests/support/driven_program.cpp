/*
 * Runs a program under QProcess with the GUI driver preloaded and its script and log passed
 * through environment variables. It also copies a program into a folder to run from.
 * run_driven_program folds a failure to start, a timeout and a signal into the same -1, so callers
 * compare exit codes only.
 */
#include "tests/support/driven_program.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace test {

int run_driven_program(const QString& program, const QString& script, const QString& log,
                       int timeout_ms, QProcessEnvironment env,
                       const std::function<bool()>& in_child) {
  QProcess p;
  const QString preload = env.value("LD_PRELOAD");
  // The driver goes first, so an existing preload "libx.so" becomes the driver's path, a space,
  // then "libx.so".
  env.insert("LD_PRELOAD", preload.isEmpty() ? QStringLiteral(SALON_GUI_DRIVER)
                                             : QStringLiteral(SALON_GUI_DRIVER " ") + preload);
  env.insert("SALON_DRIVER_SCRIPT", script);
  env.insert("SALON_DRIVER_LOG", log);
  // The offscreen platform lets the Qt program run with no display.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  // A sanitized build wants its runtime first among the libraries; the driver comes first.
  env.insert("ASAN_OPTIONS",
             env.value("ASAN_OPTIONS") + QStringLiteral(":verify_asan_link_order=0"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  if (in_child)
    p.setChildProcessModifier([&in_child] {
      // A failing hook ends the forked child with 127 before the program is executed.
      if (!in_child()) _exit(127);
    });
  p.start(program, {});
  if (!p.waitForStarted() || !p.waitForFinished(timeout_ms)) {
    p.kill();
    p.waitForFinished();
    return -1;
  }
  // A child killed by a signal reports CrashExit, whose exit code is not the program's own, so it
  // is folded into -1.
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString copy_program(const QString& program, const QString& folder) {
  const QString copy = QDir(folder).filePath(QFileInfo(program).fileName());
  if (!QFile::copy(program, copy)) return {};
  // Owner execute is added whatever permissions the copy received, so the copy can be started.
  QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::ExeOwner);
  return copy;
}

}  // namespace test
