#pragma once
// The SQL Server Browser: names the TCP port of a named instance of SQL Server.
#include <QString>

namespace db {

// The port of `instance` on `host`, asked from the Browser on UDP 1434 of that host, within
// kBrowserMilliseconds. 0, with err, when no answer of that host names the instance with a TCP
// port: the login then goes nowhere rather than to another instance.
int sql_browser_port(const QString& host, const QString& instance, QString& err);

// The TCP port that a Browser answer (the text after its 3-byte head) gives `instance`; 0 when
// it names no such instance or no TCP port for it.
int browser_answer_port(const QByteArray& answer, const QString& instance);

}  // namespace db
