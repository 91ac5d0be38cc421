#pragma once
// How long a SQL Server may keep the programs waiting. No setting changes them: a server that
// holds a connection past them is taken as gone.

namespace db {

// The whole login: the SQL Server Browser's answer, the connect, the pre-login, the login and
// the first answers that set the connection up.
constexpr int kLoginSeconds = 30;
// Within the login, the longest silence of the server before the driver gives up on it.
constexpr int kLoginSilenceSeconds = 5;
// After the login, the longest silence of the server while a statement, a commit or a rollback
// waits for its answer. The driver then asks the server to cancel and waits as long again for
// that answer, so a stalled statement fails within twice this. An answer that keeps coming,
// however slowly, is not cut.
constexpr int kAnswerSilenceSeconds = 15;
// The SQL Server Browser (UDP 1434): how long it may take to name an instance's port, and
// how often the question is sent meanwhile, as UDP may lose it.
constexpr int kBrowserMilliseconds = 3000;
constexpr int kBrowserTries = 3;

}  // namespace db
