#pragma once
// How long a SQL Server may keep the programs waiting. No setting changes them.

namespace db {

// The whole login: the lookup of the server's name, the SQL Server Browser's answer, the
// connect to each address of the name in turn, the pre-login, the login and the first answers
// that set the connection up.
constexpr int kLoginSeconds = 30;
// Within the login, the longest silence of the server before the driver gives up on it.
constexpr int kLoginSilenceSeconds = 5;
// After the login nothing limits how long the server works on a statement: a silence cannot
// tell a server at work from one that is gone. TCP tells them apart: a connection without a
// packet from the server for kKeepAliveIdleSeconds is probed every kKeepAliveIntervalSeconds,
// and one whose probes, or whose data sent to the server, have gone unanswered for
// kGoneSeconds is dropped, so the statement fails. A server at work answers the probes.
constexpr int kKeepAliveIdleSeconds = 40;
constexpr int kKeepAliveIntervalSeconds = 2;
constexpr int kGoneSeconds = 60;
// The SQL Server Browser (UDP 1434): how long it may take to name an instance's port, and
// how often the question is sent meanwhile, as UDP may lose it.
constexpr int kBrowserMilliseconds = 3000;
constexpr int kBrowserTries = 3;
// The longest answer it can give: a UDP datagram's.
constexpr int kBrowserAnswerBytes = 65535;

}  // namespace db
