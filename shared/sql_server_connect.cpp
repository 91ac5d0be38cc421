/*
 * Sets every connect field of the shared sqlca transaction, then connects it; success is read from
 * sqlca.status, and the error details stay in sqlca's own fields.
 */
#include "shared/sql_server_connect.h"

#include "db/transaction.h"

namespace shared {

bool sql_server_connect(const QString& server, const QString& db_name, const QString& login,
                        const QString& password, bool auto_commit, bool read_only) {
  sqlca.interface_id = QStringLiteral("MSS Microsoft SQL Server 6.x");
  sqlca.db_name = db_name;
  sqlca.server = server;
  sqlca.login = login;
  sqlca.auto_commit = auto_commit;
  // Cleared explicitly, so parameters left by an earlier connect of sqlca are not carried into
  // this one.
  sqlca.connect_params = QString();
  sqlca.password = password;
  sqlca.read_only = read_only;
  sqlca.connect();
  return sqlca.status == 0;
}

}  // namespace shared
