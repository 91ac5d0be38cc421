/*
 * Moves the constructing thread into a network namespace of its own and keeps a descriptor of the
 * one it left, so the destructor can setns back into it. error_ records the first step that
 * failed, and add_address and remove_address do nothing once it is set. Addresses are added to lo
 * as /32 by running the system's ip tool. files_in_child builds a setup function that gives a
 * child a private mount namespace with bind mounts, and files_in_child_refusal runs that setup in
 * a forked child first to learn whether it works.
 */
#include "tests/support/private_network.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QStandardPaths>
#include <cerrno>
#include <cstring>

#include "tests/support/child_process.h"

namespace test {

namespace {

QString system_error(const char* what) {
  return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                      QString::fromLocal8Bit(std::strerror(errno)));
}

// Reads lo's flags and writes them back with IFF_UP and IFF_RUNNING set, because a new network
// namespace's loopback starts down; any datagram socket serves for these ioctls.
bool loopback_up() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq r{};
  std::strcpy(r.ifr_name, "lo");
  bool up = ioctl(fd, SIOCGIFFLAGS, &r) == 0;
  r.ifr_flags = static_cast<short>(r.ifr_flags | IFF_UP | IFF_RUNNING);
  up = up && ioctl(fd, SIOCSIFFLAGS, &r) == 0;
  close(fd);
  return up;
}

// Looks only in the four folders given, not in PATH; the child has 10 s and must exit with 0.
bool run_ip(const QStringList& args) {
  const QString ip = QStandardPaths::findExecutable(QStringLiteral("ip"),
                                                    {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
  if (ip.isEmpty()) return false;
  const ChildEnd end = run_child(ip, args, 10000);
  return end.started && end.exit_code == 0;
}

}  // namespace

PrivateNetwork::PrivateNetwork() {
  // The thread's entry, not the process's, because unshare below moves only the calling thread.
  home_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (home_ < 0) {
    error_ = system_error("the thread's network namespace cannot be opened");
    return;
  }
  if (unshare(CLONE_NEWNET) != 0) {
    error_ = system_error("no network namespace of the test's own (unshare)");
    close(home_);
    home_ = -1;
    return;
  }
  // home_ stays open even here, so the destructor still returns the thread home.
  if (!loopback_up()) error_ = system_error("the loopback of the test's network stays down");
}

PrivateNetwork::~PrivateNetwork() {
  if (home_ < 0) return;
  setns(home_, CLONE_NEWNET);
  close(home_);
}

bool PrivateNetwork::add_address(const QString& address) {
  return error_.isEmpty() && run_ip({"addr", "add", address + QStringLiteral("/32"), "dev", "lo"});
}

bool PrivateNetwork::remove_address(const QString& address) {
  return error_.isEmpty() && run_ip({"addr", "del", address + QStringLiteral("/32"), "dev", "lo"});
}

std::function<bool()> files_in_child(const std::vector<FileInPlace>& files) {
  // files is captured by value, so the function does not depend on the caller's vector when it
  // runs in a child. The recursive MS_PRIVATE keeps the later bind mounts from reaching the
  // parent's mounts.
  return [files] {
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return false;
    for (const auto& [file, place] : files)
      if (mount(file.constData(), place.constData(), nullptr, MS_BIND, nullptr) != 0) return false;
    return true;
  };
}

QString files_in_child_refusal(const std::vector<FileInPlace>& files) {
  const std::function<bool()> setup = files_in_child(files);
  const pid_t child = fork();
  if (child < 0) return system_error("fork");
  // _exit, so the forked copy runs none of the parent's exit handlers; only exit status 0 counts
  // as success.
  if (child == 0) _exit(setup() ? 0 : 1);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return QStringLiteral(
        "a child cannot see files of the test's in place of the system's "
        "(a mount namespace of its own)");
  return {};
}

}  // namespace test
