#pragma once
// A network of the test's own: the calling thread moves into a network namespace of its own,
// with only its loopback, up, and the threads and child processes it starts afterwards are in
// it too. Addresses can be added to it and taken away, as a server's host leaves the network:
// nothing then reaches it or comes back, not even a refusal. The thread is back in its network
// when it goes. Making one takes the right to make namespaces (root).
#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace test {

class PrivateNetwork {
 public:
  PrivateNetwork();
  ~PrivateNetwork();
  PrivateNetwork(const PrivateNetwork&) = delete;
  PrivateNetwork& operator=(const PrivateNetwork&) = delete;

  // Empty when the thread is in it; else why not, for the test to skip with.
  const QString& error() const { return error_; }
  // An IPv4 address of this computer from now on, or no longer; false when `ip` fails.
  bool add_address(const QString& address);
  bool remove_address(const QString& address);

 private:
  int home_ = -1;  // the thread's own network
  QString error_;
};

// A file of the test's, and the system's file that a child sees it as ("/etc/resolv.conf").
using FileInPlace = std::pair<QByteArray, QByteArray>;

// For run_driven_program's `in_child`: the child sees each of `files` in place of the system's
// file, in a mount namespace of its own.
std::function<bool()> files_in_child(const std::vector<FileInPlace>& files);
// Empty when a child can be given them; else why not.
QString files_in_child_refusal(const std::vector<FileInPlace>& files);

}  // namespace test
