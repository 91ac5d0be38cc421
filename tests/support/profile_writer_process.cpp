/*
 * Runs the profile_writer program as a child and gathers its standard output in out_. added()
 * takes the count from the last "added n" line. wait_for pulls in output as it arrives, and stop
 * closes the child's input, which ends its loop. holds checks the three values the writer stores
 * for one data source.
 */
#include "tests/support/profile_writer_process.h"

#include "runtime/odbc_profile.h"

namespace test {

ProfileWriter::ProfileWriter(const QString& prefix) : prefix_(prefix) {
  child_.start(QStringLiteral(PROFILE_WRITER_PROGRAM), {prefix});
  child_.waitForStarted();
}

ProfileWriter::~ProfileWriter() {
  if (child_.state() == QProcess::NotRunning) return;
  child_.kill();
  child_.waitForFinished();
}

// Data sources are numbered from 0, so a last line "added 4" means 5 stand whole.
int ProfileWriter::added() const {
  int n = 0;
  for (const QByteArray& line : out_.split('\n'))
    if (line.startsWith("added ")) n = line.mid(6).toInt() + 1;
  return n;
}

// Gives up once 30 s pass with no new output.
bool ProfileWriter::wait_for(int n) {
  while (added() < n && child_.waitForReadyRead(30000)) out_ += child_.readAllStandardOutput();
  return added() >= n;
}

int ProfileWriter::stop() {
  child_.closeWriteChannel();
  if (!child_.waitForFinished(30000)) return -1;
  out_ += child_.readAllStandardOutput();
  // A nonzero exit or any "failed" line gives -1, whatever was added before it.
  return child_.exitCode() == 0 && !out_.contains("failed") ? added() : -1;
}

bool ProfileWriter::holds(const QByteArray& profile, int n) const {
  const QByteArray dsn = prefix_.toUtf8() + QByteArray::number(n);
  return profile_holds(profile, "ODBC Data Sources", dsn, "Writer driver") &&
         profile_holds(profile, dsn, "Driver", "/opt/writer/" + dsn + ".so") &&
         profile_holds(profile, dsn, "Description", "written beside the salon programs");
}

bool profile_holds(const QByteArray& profile, const QByteArray& section, const QByteArray& name,
                   const QByteArray& value) {
  return rt::odbc_profile_value(profile, section, name) == value;
}

}  // namespace test
