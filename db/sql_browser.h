#pragma once
// The SQL Server Browser: names the TCP port of a named instance of SQL Server.
#include <QString>
#include <chrono>
#include <vector>

#include "db/host_lookup.h"

namespace db {

// The port of `instance` on `host`, asked from the Browser on UDP 1434 of the host's
// `addresses`, within kBrowserMilliseconds and before `deadline`. 0, with err, when no whole
// answer of that host names the instance with a TCP port (an answer longer than the datagram
// read, or than it says it is, is not whole): the login then goes nowhere rather than to
// another instance.
int sql_browser_port(const QString& host, const std::vector<HostAddress>& addresses,
                     const QString& instance, std::chrono::steady_clock::time_point deadline,
                     QString& err);

// The TCP port that a Browser answer (the text after its 3-byte head) gives `instance`; 0 when
// it names no such instance or no TCP port for it.
int browser_answer_port(const QByteArray& answer, const QString& instance);

}  // namespace db
