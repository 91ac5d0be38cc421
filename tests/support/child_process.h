#pragma once
// Runs a helper program of the tests as a child process and tells how it ended.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace test {

struct ChildEnd {
  bool started = false;
  bool killed = false;  // ended by SIGKILL
  int exit_code = -1;   // when it exited by itself
  QString output;       // standard output and error
};

// Waits up to `timeout_ms`; a child still running then is killed and reported as not killed
// by itself (started, killed false, exit code -1). `as_nobody`: the child drops to the user and
// group nobody right after the fork (the tests run as root, which passes every permission
// check); it then reaches only what nobody may.
ChildEnd run_child(const QString& program, const QStringList& args, int timeout_ms = 60000,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                   bool as_nobody = false);

// The user and group id of nobody.
constexpr unsigned kNobody = 65534;

// Gives a folder and everything below it to nobody, so that a child run as nobody may work
// there; false when a file could not be given.
bool give_to_nobody(const QString& root);

// A program built beside the running test binary.
QString sibling_program(const QString& name);

}  // namespace test
