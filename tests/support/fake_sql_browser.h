#pragma once
// A SQL Server Browser on UDP 127.0.0.1:1434 that names a TCP port for each instance it knows
// and, like the real one, says nothing about an instance it does not know. The port is the
// Browser's own, so only one can listen at a time: tests that use it hold the ctest resource
// lock "sql_browser".
#include <QByteArray>
#include <QString>
#include <atomic>
#include <map>
#include <thread>

namespace test {

class FakeSqlBrowser {
 public:
  // Instance names without regard to case. `listed_before`: the text of other instances that
  // each answer lists first. `cut_at`: when not 0, only that many bytes of each answer are sent,
  // its head still saying how long the whole is, as an answer cut short on its way.
  explicit FakeSqlBrowser(const std::map<QString, int>& instances,
                          const QByteArray& listed_before = {}, int cut_at = 0);
  ~FakeSqlBrowser();
  FakeSqlBrowser(const FakeSqlBrowser&) = delete;
  FakeSqlBrowser& operator=(const FakeSqlBrowser&) = delete;

  // Empty when it listens; else why not, for the test to skip with.
  const QString& error() const { return error_; }
  int questions() const { return questions_; }

 private:
  void serve();

  std::map<QString, int> instances_;
  QByteArray listed_before_;
  int cut_at_ = 0;
  int fd_ = -1;
  QString error_;
  std::atomic<int> questions_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace test
