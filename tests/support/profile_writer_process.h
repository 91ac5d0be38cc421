#pragma once
// Another program writing the user's ODBC profile through unixODBC at the same time as the
// programs (profile_writer.cpp): it adds data sources <prefix>0, <prefix>1 … in a loop from
// its start until stop().
#include <QByteArray>
#include <QProcess>
#include <QString>

namespace test {

class ProfileWriter {
 public:
  explicit ProfileWriter(const QString& prefix);
  ~ProfileWriter();
  ProfileWriter(const ProfileWriter&) = delete;
  ProfileWriter& operator=(const ProfileWriter&) = delete;

  // Waits until it has added `n` data sources; false when it did not within 30 s.
  bool wait_for(int n);
  // Lets it finish the data source it is adding and end; how many it added whole, or -1 when
  // one of its writes failed.
  int stop();

  // Whether `profile` holds data source n as the writer adds it.
  bool holds(const QByteArray& profile, int n) const;

 private:
  int added() const;

  QString prefix_;
  QProcess child_;
  QByteArray out_;
};

// Whether `profile` holds name=value in the section, as the driver manager reads it.
bool profile_holds(const QByteArray& profile, const QByteArray& section, const QByteArray& name,
                   const QByteArray& value);

}  // namespace test
