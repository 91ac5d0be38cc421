#pragma once
// plover run as a program in a program folder of its own, driven from inside by the GUI
// driver, with the SQL Server kind and a server in its local set.
#include <QElapsedTimer>
#include <QFile>
#include <functional>

#include "tests/support/driven_program.h"
#include "tests/support/fake_tds_server.h"
#include "tests/support/temp_program_folder.h"

namespace test {

class PloverProgram {
 public:
  PloverProgram() : copy_(copy_program(QStringLiteral(PLOVER_PROGRAM), dir_.path())) {}

  // The driver's `actions` once the window shows, then the window closed, with `server` in the
  // local set and velmo40 as its database; the driver's log. `took` how long plover ran, from
  // its start to its end; `in_child` as run_driven_program's.
  QString run(const QString& server, const QString& actions, qint64* took = nullptr,
              const std::function<bool()>& in_child = {}) {
    dir_.write("user.ini", QStringLiteral("[database]\r\nserver_name=%1\r\n"
                                          "database_name=velmo40\r\nuser_name=sa\r\n"
                                          "user_password=pw\r\ndatabase_type=2\r\n")
                               .arg(server)
                               .toUtf8());
    QFile::remove(log_file());  // a log with a start in it plays no script
    QElapsedTimer clock;
    clock.start();
    exit_ = run_driven_program(copy_, "window," + actions + ",close", log_file(), 150000,
                               QProcessEnvironment::systemEnvironment(), in_child);
    if (took) *took = clock.elapsed();
    return log();
  }
  bool ready() const { return !copy_.isEmpty(); }
  int exit_code() const { return exit_; }
  QString log_file() const { return dir_.file("driver.log"); }
  // What the driver has written so far.
  QString log() const { return QString::fromUtf8(dir_.read("driver.log")); }
  const TempProgramFolder& folder() const { return dir_; }

 private:
  IsolatedFreeTds freetds_;
  TempProgramFolder dir_;
  QString copy_;
  int exit_ = -2;
};

}  // namespace test
