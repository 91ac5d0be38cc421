#pragma once
// How a real SQL Server is reached through the FreeTDS driver.
#include <QString>

#include "db/backend.h"
#include "db/odbc_backend.h"

namespace db {

// The connect to a SQL Server as its own clients name one: "host", "host,port", "host\instance"
// ("." and "(local)" mean this computer). A named instance's port is asked from the SQL Server
// Browser of its host; an instance that it does not name is not logged in to at all. The target
// is a data source of a profile of its own for each address of the host, which holds the
// address, the server as named, the port and the database, and the login and password as
// SQLConnect's arguments. No value is parsed as attributes, so none can
// add or change one. A value that cannot arrive exactly is refused before any traffic: half of
// a surrogate pair or a NUL anywhere, more than the login's 128 characters, in the profile a
// control character or a blank at either end; so is a port that is not one and an instance name
// the Browser cannot be asked for. The target is then empty and err names the field; so it is,
// with the Browser's reason, when the instance is not found or the name has no address. The
// login, from the name's lookup on, is bounded in time (network_bounds.h).
OdbcTarget freetds_target(const QString& server, const QString& database, const QString& login,
                          const QString& password, DbError& err);

}  // namespace db
