/*
 * Owns one ODBC environment handle and one connection handle. allocate makes both, asks for ODBC 3
 * behaviour and sets the login timeout. open (SQLDriverConnect with a connection string) and
 * open_data_source (SQLConnect with a data source, user and password) both finish in connected.
 * narrow_ chooses the narrow UTF-8 calls or the wide UTF-16 ones throughout. close rolls back,
 * disconnects, then frees the connection handle before the environment; the destructor calls it
 * and drops its error.
 */
#include "db/odbc_connection.h"

#include <sqlext.h>
#include <sqlucode.h>

#include <string>
#include <utility>

#include "db/network_bounds.h"
#include "db/odbc_calls.h"
#include "db/odbc_diagnostics.h"
#include "db/odbc_text.h"
#include "runtime/odbc_profile_files.h"

namespace db {

// The moved-from object is left with null handles and not connected, so its destructor's close
// frees nothing and sends nothing to a server.
OdbcConnection::OdbcConnection(OdbcConnection&& other) noexcept
    : env_(std::exchange(other.env_, nullptr)),
      dbc_(std::exchange(other.dbc_, nullptr)),
      connected_(std::exchange(other.connected_, false)),
      narrow_(other.narrow_) {}

OdbcConnection::~OdbcConnection() {
  DbError ignored;
  close(ignored);
}

bool OdbcConnection::allocate(DbError& err) {
  // The driver manager reads its profiles at every connect, and would wait for good on a FIFO.
  if (const QString profile = rt::unusable_odbc_profile(); !profile.isEmpty()) {
    err = {-1, QStringLiteral("ODBC配置文件不是普通文件: %1").arg(profile)};
    return false;
  }
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_))) {
    env_ = nullptr;
    err = {-1, QStringLiteral("the ODBC driver manager is not available")};
    return false;
  }
  SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  // If this fails, env_ stays allocated and close frees it, from the destructor at the latest. The
  // diagnostics come from the environment because no connection handle exists to hold them.
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_))) {
    dbc_ = nullptr;
    err = odbc_diagnostics(SQL_HANDLE_ENV, env_, "no connection handle", narrow_);
    return false;
  }
  // Set before any connect, since the login timeout governs the connect that follows.
  SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kLoginSilenceSeconds)), 0);
  return true;
}

bool OdbcConnection::connected(SQLRETURN r, DbError& err) {
  if (!SQL_SUCCEEDED(r)) {
    // A failed connect leaves its diagnostic records on the connection handle, so they are read
    // from dbc_.
    err = odbc_diagnostics(SQL_HANDLE_DBC, dbc_, "the connection failed", narrow_);
    return false;
  }
  connected_ = true;
  return true;
}

bool OdbcConnection::open(const QString& connection_string, DbError& err) {
  if (!allocate(err)) return false;
  SQLRETURN r;
  SQLSMALLINT out_len = 0;
  if (narrow_) {
    QByteArray u = connection_string.toUtf8();
    // The completed connection string the driver writes back is not used; the buffers only give it
    // room. The narrow side has 4096 bytes; the wide side has 1024 UTF-16 units, the unit its
    // length argument counts.
    SQLCHAR out[4096];
    r = SQLDriverConnect(dbc_, nullptr, odbc_nptr(u), static_cast<SQLSMALLINT>(u.size()), out,
                         sizeof out, &out_len, SQL_DRIVER_NOPROMPT);
  } else {
    std::u16string w = odbc_wide(connection_string);
    SQLWCHAR out[1024];
    r = SQLDriverConnectW(dbc_, nullptr, odbc_wptr(w), static_cast<SQLSMALLINT>(w.size()), out,
                          1024, &out_len, SQL_DRIVER_NOPROMPT);
  }
  return connected(r, err);
}

bool OdbcConnection::open_data_source(const QString& data_source, const QString& user,
                                      const QString& password, DbError& err) {
  if (!allocate(err)) return false;
  SQLRETURN r;
  if (narrow_) {
    QByteArray d = data_source.toUtf8(), u = user.toUtf8(), p = password.toUtf8();
    r = SQLConnect(dbc_, odbc_nptr(d), static_cast<SQLSMALLINT>(d.size()), odbc_nptr(u),
                   static_cast<SQLSMALLINT>(u.size()), odbc_nptr(p),
                   static_cast<SQLSMALLINT>(p.size()));
  } else {
    std::u16string d = odbc_wide(data_source), u = odbc_wide(user), p = odbc_wide(password);
    r = SQLConnectW(dbc_, odbc_wptr(d), static_cast<SQLSMALLINT>(d.size()), odbc_wptr(u),
                    static_cast<SQLSMALLINT>(u.size()), odbc_wptr(p),
                    static_cast<SQLSMALLINT>(p.size()));
  }
  return connected(r, err);
}

bool OdbcConnection::close(DbError& err) {
  if (connected_) {
    // With auto_commit on nothing is open; a rollback there would only cost a round trip to
    // the server. Where the mode cannot be read, the rollback is made.
    SQLULEN mode = SQL_AUTOCOMMIT_OFF;
    SQLGetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr);
    // Its failure shows in the disconnect, which a driver refuses while a transaction is open.
    if (mode != SQL_AUTOCOMMIT_ON) odbc_calls::end_tran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
    if (!SQL_SUCCEEDED(odbc_calls::disconnect(dbc_))) {
      err = odbc_diagnostics(SQL_HANDLE_DBC, dbc_, "disconnecting failed", narrow_);
      return false;
    }
    connected_ = false;
  }
  // The connection handle goes first: an environment cannot be freed while a connection allocated
  // on it remains. && stops at the first failure and leaves that handle set, so a later close
  // tries it again.
  return free_handle(SQL_HANDLE_DBC, dbc_, "the connection handle could not be freed", err) &&
         free_handle(SQL_HANDLE_ENV, env_, "the ODBC environment could not be freed", err);
}

bool OdbcConnection::free_handle(SQLSMALLINT type, SQLHANDLE& h, const char* what, DbError& err) {
  // A handle never allocated, or already freed, counts as freed. On failure the handle is kept so
  // its diagnostics can be read and a later call can retry.
  if (!h) return true;
  if (!SQL_SUCCEEDED(odbc_calls::free_handle(type, h))) {
    err = odbc_diagnostics(type, h, what, narrow_);
    return false;
  }
  h = nullptr;
  return true;
}

}  // namespace db
