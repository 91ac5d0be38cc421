/*
 * Connects to ODBC data sources and runs statements on them through the Backend and Statement
 * interfaces. odbc_connect turns an OdbcTarget into an open connection: it may set up a temporary
 * profile and tries each route in turn under a login deadline that watches the server's sockets.
 * It then sets keepalive and auto_commit before wrapping the connection in an OdbcBackend.
 * OdbcBackend prepares OdbcStatements, which bind host values, execute, and read each fetched row
 * into Values by the column types described at execute. resolve_local_engine rewrites a
 * data-source-only connection string whose driver is the local engine into a SQLite driver string.
 */
#include "db/odbc_backend.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <utility>

#include "db/local_engine_probe.h"
#include "db/login_deadline.h"
#include "db/odbc_calls.h"
#include "db/odbc_connection.h"
#include "db/odbc_diagnostics.h"
#include "db/odbc_text.h"
#include "db/scoped_odbc_profile.h"
#include "db/server_sockets.h"
#include "db/text_form.h"
#include "runtime/codepage.h"
#include "runtime/odbc_profile_files.h"

namespace db {

namespace {

// Owns one statement handle, freed in the destructor; narrow_ picks the 8-bit UTF-8 calls and C
// types over the wide UTF-16 ones. Calls go bind, execute, then fetch until it returns false;
// column reads the row the last fetch kept.
class OdbcStatement final : public Statement {
 public:
  OdbcStatement(SQLHSTMT h, bool narrow) : h_(h), narrow_(narrow) {}
  ~OdbcStatement() override { SQLFreeHandle(SQL_HANDLE_STMT, h_); }

  // Parameters are bound by address into bound_, so bound_ must keep its size and contents until
  // execute. The old buffers are replaced only after SQL_RESET_PARAMS has unbound them.
  bool bind(const std::vector<Value>& params, DbError& err) override {
    SQLFreeStmt(h_, SQL_RESET_PARAMS);
    bound_.assign(params.size(), Bound{});
    for (size_t i = 0; i < params.size(); ++i) {
      Bound& b = bound_[i];
      const Value& v = params[i];
      SQLRETURN r;
      // ODBC parameter numbers start at 1.
      const auto n = static_cast<SQLUSMALLINT>(i + 1);
      switch (v.kind()) {
        case Value::Kind::Null:
          // A null goes as a one-character string whose indicator is SQL_NULL_DATA, so it needs no
          // buffer.
          b.ind = SQL_NULL_DATA;
          r = SQLBindParameter(h_, n, SQL_PARAM_INPUT, narrow_ ? SQL_C_CHAR : SQL_C_WCHAR,
                               narrow_ ? SQL_VARCHAR : SQL_WVARCHAR, 1, 0, nullptr, 0, &b.ind);
          break;
        case Value::Kind::Integer:
          b.i = v.to_integer();
          r = SQLBindParameter(h_, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &b.i, 0,
                               nullptr);
          break;
        case Value::Kind::Double:
          b.d = v.to_double();
          r = SQLBindParameter(h_, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &b.d, 0,
                               nullptr);
          break;
        case Value::Kind::DateTime: {
          const QDate d = v.date_part();
          const QTime t = v.time_part();
          // The fraction is in nanoseconds: 250 ms becomes 250000000.
          b.ts = SQL_TIMESTAMP_STRUCT{
              static_cast<SQLSMALLINT>(d.year()),           static_cast<SQLUSMALLINT>(d.month()),
              static_cast<SQLUSMALLINT>(d.day()),           static_cast<SQLUSMALLINT>(t.hour()),
              static_cast<SQLUSMALLINT>(t.minute()),        static_cast<SQLUSMALLINT>(t.second()),
              static_cast<SQLUINTEGER>(t.msec()) * 1000000u};
          // A column size of 23 with 3 digits describes yyyy-mm-dd hh:mm:ss.fff, the millisecond
          // precision built above.
          r = SQLBindParameter(h_, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23,
                               3, &b.ts, 0, nullptr);
          break;
        }
        case Value::Kind::Text:
        case Value::Kind::Decimal:
        // Text, decimals and any other kind go as text, so a decimal keeps its exact digits.
        default: {
          if (narrow_) {
            b.u8 = v.to_text().toUtf8();
            // The indicator is the byte length without a terminator: "abc" gives indicator and
            // column size 3, while an empty string gives indicator 0 and column size 1.
            b.ind = static_cast<SQLLEN>(b.u8.size());
            const SQLULEN size = std::max<SQLULEN>(1, b.u8.size());
            r = SQLBindParameter(h_, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, size, 0,
                                 odbc_nptr(b.u8), b.ind, &b.ind);
          } else {
            b.w = odbc_wide(v.to_text());
            // The indicator counts bytes, the column size UTF-16 units: "abc" gives indicator 6
            // and size 3.
            b.ind = static_cast<SQLLEN>(b.w.size() * sizeof(char16_t));
            const SQLULEN size = std::max<SQLULEN>(1, b.w.size());
            r = SQLBindParameter(h_, n, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, size, 0,
                                 odbc_wptr(b.w), b.ind, &b.ind);
          }
          break;
        }
      }
      if (!SQL_SUCCEEDED(r)) {
        err = odbc_diagnostics(SQL_HANDLE_STMT, h_, "binding a host value failed", narrow_);
        return false;
      }
    }
    return true;
  }

  bool execute(DbError& err) override {
    // Closes any cursor the previous run left, so the statement can run again with the same binds.
    SQLFreeStmt(h_, SQL_CLOSE);
    row_.clear();
    SQLRETURN r = SQLExecute(h_);
    // SQL_NO_DATA, as from an update or delete that matched no row, counts as success with zero
    // rows.
    if (r == SQL_NO_DATA) {
      rows_ = 0;
      return true;
    }
    if (!SQL_SUCCEEDED(r)) {
      err = odbc_diagnostics(SQL_HANDLE_STMT, h_, "the statement failed", narrow_);
      return false;
    }
    // The row count and the column types are taken once here; fetch relies on types_ to choose how
    // to read each column.
    SQLLEN n = 0;
    SQLRowCount(h_, &n);
    rows_ = n;
    SQLSMALLINT cols = 0;
    SQLNumResultCols(h_, &cols);
    cols_ = cols;
    types_.assign(static_cast<size_t>(std::max(cols_, 0)), 0);
    for (int c = 0; c < cols_; ++c) {
      SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      const auto col = static_cast<SQLUSMALLINT>(c + 1);
      // Only the SQL type is wanted, so no name buffer is passed.
      if (narrow_)
        SQLDescribeCol(h_, col, nullptr, 0, &len, &type, &size, &digits, &nullable);
      else
        SQLDescribeColW(h_, col, nullptr, 0, &len, &type, &size, &digits, &nullable);
      types_[static_cast<size_t>(c)] = type;
    }
    return true;
  }

  // Reads the whole row, column by column in order: a column that cannot be read fails the
  // fetch, and so the statement, instead of reading as a null.
  bool fetch(DbError& err) override {
    // row_ is replaced only once every column has been read, so a row that fails partway leaves it
    // empty rather than half filled.
    row_.clear();
    // Without a result set, as after an update, there is no row and the driver is not asked.
    if (cols_ <= 0) return false;
    SQLRETURN r = SQLFetch(h_);
    if (r == SQL_NO_DATA) return false;
    if (!SQL_SUCCEEDED(r)) {
      err = odbc_diagnostics(SQL_HANDLE_STMT, h_, "fetching a row failed", narrow_);
      return false;
    }
    std::vector<Value> row(static_cast<size_t>(cols_));
    for (int c = 0; c < cols_; ++c)
      if (!read_column(c, row[static_cast<size_t>(c)], err)) return false;
    row_ = std::move(row);
    return true;
  }

  int column_count() override { return cols_; }

  // Described anew on each call. The name is cut to its buffer, at most 1023 bytes narrow or 255
  // units wide, and a negative length gives an empty name.
  QString column_name(int col) override {
    SQLSMALLINT len = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    const auto n = static_cast<SQLUSMALLINT>(col + 1);
    if (narrow_) {
      SQLCHAR name[1024] = {0};
      SQLDescribeCol(h_, n, name, sizeof name, &len, &type, &size, &digits, &nullable);
      return QString::fromUtf8(reinterpret_cast<const char*>(name),
                               std::clamp<qsizetype>(len, 0, sizeof name - 1));
    }
    SQLWCHAR name[256] = {0};
    SQLDescribeColW(h_, n, name, 256, &len, &type, &size, &digits, &nullable);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                              std::clamp<qsizetype>(len, 0, 255));
  }

  // Out of range, or before any fetch, a null Value.
  Value column(int col) override {
    return col >= 0 && static_cast<size_t>(col) < row_.size() ? row_[static_cast<size_t>(col)]
                                                              : Value();
  }

  long rows_affected() override { return static_cast<long>(rows_); }

 private:
  // The storage of one parameter: only the member that matches the value's kind is used, and ind
  // holds the byte length or SQL_NULL_DATA that the driver reads at execute.
  struct Bound {
    SQLLEN ind = 0;
    SQLBIGINT i = 0;
    double d = 0;
    SQL_TIMESTAMP_STRUCT ts{};
    std::u16string w;
    QByteArray u8;
  };

  // Hands r back so that read_text can tell SQL_NO_DATA from an error. Diagnostics come from the
  // statement, with a column-number message when the driver gave none.
  bool get_data(SQLUSMALLINT n, SQLSMALLINT c_type, SQLPOINTER buf, SQLLEN size, SQLLEN& ind,
                SQLRETURN& r, DbError& err) {
    r = odbc_calls::get_data(h_, n, c_type, buf, size, &ind);
    if (SQL_SUCCEEDED(r)) return true;
    err = odbc_diagnostics(SQL_HANDLE_STMT, h_, "", narrow_);
    if (err.text.isEmpty()) err.text = QStringLiteral("reading column %1 failed").arg(n);
    return false;
  }

  bool read_column(int col, Value& out, DbError& err) {
    const auto n = static_cast<SQLUSMALLINT>(col + 1);
    SQLLEN ind = 0;
    SQLRETURN r = SQL_SUCCESS;
    // The SQL type from execute picks the C type asked of the driver: integer types and bit as
    // 64-bit integers, floating types as double, dates and timestamps as a timestamp struct,
    // anything else as text.
    switch (types_[static_cast<size_t>(col)]) {
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT:
      case SQL_BIT: {
        SQLBIGINT i = 0;
        // A fixed-size C type takes a buffer length of 0.
        if (!get_data(n, SQL_C_SBIGINT, &i, 0, ind, r, err)) return false;
        out = ind == SQL_NULL_DATA ? Value::null() : Value::integer(i);
        return true;
      }
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE: {
        double d = 0;
        if (!get_data(n, SQL_C_DOUBLE, &d, 0, ind, r, err)) return false;
        out = ind == SQL_NULL_DATA ? Value::null() : Value::number(d);
        return true;
      }
      case SQL_TYPE_TIMESTAMP:
      case SQL_TIMESTAMP:
      case SQL_TYPE_DATE:
      case SQL_DATE: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!get_data(n, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, ind, r, err)) return false;
        if (ind == SQL_NULL_DATA) {
          out = Value::null();
          return true;
        }
        // The nanosecond fraction back to milliseconds: 250000000 gives 250.
        out = Value::datetime(
            QDate(ts.year, ts.month, ts.day),
            QTime(ts.hour, ts.minute, ts.second, static_cast<int>(ts.fraction / 1000000u)));
        // A date part such as month 0 leaves the Value null; that is reported as an error rather
        // than read as a null column.
        if (out.is_null()) {
          err = {-1, QStringLiteral("column %1 holds no valid date-time: %2-%3-%4 %5:%6:%7")
                         .arg(n)
                         .arg(ts.year)
                         .arg(ts.month)
                         .arg(ts.day)
                         .arg(ts.hour)
                         .arg(ts.minute)
                         .arg(ts.second)};
          return false;
        }
        return true;
      }
      default: {
        QString text;
        if (!read_text(n, ind, text, err)) return false;
        if (ind == SQL_NULL_DATA)
          out = Value::null();
        else if (types_[static_cast<size_t>(col)] == SQL_DECIMAL ||
                 types_[static_cast<size_t>(col)] == SQL_NUMERIC)
          out = Value::decimal(text);
        else
          out = Value::text(text);
        return true;
      }
    }
  }

  // A text column, piece by piece: the pieces after the first end with SQL_NO_DATA.
  bool read_text(SQLUSMALLINT n, SQLLEN& ind, QString& out, DbError& err) {
    QByteArray bytes;
    // Aligned for char16_t because wide pieces are read from it as UTF-16.
    alignas(char16_t) char buf[8192];
    const SQLSMALLINT c_type = narrow_ ? SQL_C_CHAR : SQL_C_WCHAR;
    // A piece that did not fit ends in a terminator the driver wrote, and the terminator must not
    // be copied.
    const qsizetype terminator = narrow_ ? 1 : static_cast<qsizetype>(sizeof(char16_t));
    // Saved so that the SQL_NO_DATA ending a read of several pieces leaves nothing of its own in
    // err.
    const DbError before = err;
    for (bool first = true;; first = false) {
      SQLRETURN r = SQL_SUCCESS;
      if (!get_data(n, c_type, buf, sizeof buf, ind, r, err)) {
        // SQL_NO_DATA on the first call is a failure; after the first piece it means all was read.
        if (r != SQL_NO_DATA || first) return false;
        err = before;  // every piece is read
        break;
      }
      if (ind == SQL_NULL_DATA) return true;
      // A value of 100 narrow bytes gives ind 100 and one whole piece. A longer value, or
      // SQL_NO_TOTAL, fills the buffer less the terminator: 8191 bytes narrow, 8190 wide.
      const bool whole = ind != SQL_NO_TOTAL && ind >= 0 && ind < static_cast<SQLLEN>(sizeof buf);
      qsizetype piece =
          whole ? static_cast<qsizetype>(ind) : static_cast<qsizetype>(sizeof buf) - terminator;
      // Drops an odd last byte so that no UTF-16 unit is split across pieces.
      if (!narrow_) piece -= piece % static_cast<qsizetype>(sizeof(char16_t));
      bytes.append(buf, piece);
      // SQL_SUCCESS, or a length that fit, ends the read; SQL_SUCCESS_WITH_INFO after truncation
      // asks for the next piece.
      if (r == SQL_SUCCESS || whole) break;
    }
    if (!narrow_) {
      out = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                               bytes.size() / static_cast<qsizetype>(sizeof(char16_t)));
      return true;
    }
    // Bytes that are not UTF-8 were stored in code page 936 by an older program, as the
    // embedded server reads them too.
    const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
    out = text_form::valid_utf8(view) ? QString::fromUtf8(bytes) : rt::from_cp936(bytes);
    return true;
  }

  SQLHSTMT h_;
  bool narrow_;
  std::vector<Bound> bound_;
  std::vector<SQLSMALLINT> types_;
  std::vector<Value> row_;
  SQLLEN rows_ = 0;
  int cols_ = 0;
};

// Sets on the connection to the server what finds the server gone: without it a statement
// whose data the server never acknowledged would wait a quarter of an hour.
bool watch_for_gone_server(const ServerSockets& sockets) {
  // Every counted socket is tried even after one fails, since find_gone_server runs before the &&.
  // The result is false when no socket was found or any of them failed.
  int found = 0;
  bool set = true;
  sockets.each([&](int fd) {
    ++found;
    set = find_gone_server(fd) && set;
  });
  return found > 0 && set;
}

// Sets a connection's auto_commit and checks that it took: the one-transaction promise of a
// connection with auto_commit off rests on it.
bool apply_auto_commit(SQLHDBC dbc, bool on) {
  const SQLULEN want = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
  if (!SQL_SUCCEEDED(odbc_calls::set_connect_attr(dbc, SQL_ATTR_AUTOCOMMIT,
                                                  reinterpret_cast<SQLPOINTER>(want), 0)))
    return false;
  // Neither mode: a driver may write the attribute's 32 bits only, or nothing.
  SQLULEN mode = 2;
  return SQL_SUCCEEDED(SQLGetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr)) &&
         mode == want;
}

// Owns the connection. unit_owns_transaction_ is true only between a begin_unit that found
// auto_commit on and the end_unit that follows it.
class OdbcBackend final : public Backend {
 public:
  explicit OdbcBackend(OdbcConnection connection)
      : conn_(std::move(connection)), narrow_(conn_.narrow()) {}

  bool close(DbError& err) override { return conn_.close(err); }

  // Each statement gets its own handle; after a failed prepare the handle is freed here, otherwise
  // the OdbcStatement owns it.
  std::unique_ptr<Statement> prepare(const QString& sql, DbError& err) override {
    SQLHSTMT h = nullptr;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc(), &h))) {
      err = odbc_diagnostics(SQL_HANDLE_DBC, dbc(), "no statement handle", narrow_);
      return nullptr;
    }
    SQLRETURN r;
    if (narrow_) {
      QByteArray u = sql.toUtf8();
      r = SQLPrepare(h, odbc_nptr(u), static_cast<SQLINTEGER>(u.size()));
    } else {
      std::u16string w = odbc_wide(sql);
      r = SQLPrepareW(h, odbc_wptr(w), static_cast<SQLINTEGER>(w.size()));
    }
    if (!SQL_SUCCEEDED(r)) {
      err = odbc_diagnostics(SQL_HANDLE_STMT, h, "the statement could not be prepared", narrow_);
      SQLFreeHandle(SQL_HANDLE_STMT, h);
      return nullptr;
    }
    return std::make_unique<OdbcStatement>(h, narrow_);
  }

  // Inside a unit of its own a commit or rollback would end the unit halfway; there, as on the
  // embedded server, they are part of the unit, which its end stores or undoes whole.
  bool commit(DbError& err) override { return unit_owns_transaction_ || end(SQL_COMMIT, err); }
  bool rollback(DbError& err) override { return unit_owns_transaction_ || end(SQL_ROLLBACK, err); }

  // With auto-commit on, the unit is a transaction of its own. With it off the statements join
  // the open transaction, which the caller ends (ODBC has no portable savepoint).
  bool begin_unit(DbError& err) override {
    // If the mode cannot be read it stays off, and the unit joins the caller's transaction.
    SQLULEN mode = SQL_AUTOCOMMIT_OFF;
    SQLGetConnectAttr(dbc(), SQL_ATTR_AUTOCOMMIT, &mode, 0, nullptr);
    unit_owns_transaction_ = mode == SQL_AUTOCOMMIT_ON;
    // Turning auto_commit off opens the transaction that the unit owns.
    if (unit_owns_transaction_ && !set_auto_commit(false)) {
      err = odbc_diagnostics(SQL_HANDLE_DBC, dbc(), "a transaction could not be opened", narrow_);
      unit_owns_transaction_ = false;
      return false;
    }
    return true;
  }

  bool end_unit(bool keep, DbError& err) override {
    // A unit that joined the caller's transaction leaves its end to the caller.
    if (!unit_owns_transaction_) return true;
    // Cleared first, so that a failure below still leaves no unit open.
    unit_owns_transaction_ = false;
    const bool ended = end(keep ? SQL_COMMIT : SQL_ROLLBACK, err);
    // A failed commit is rolled back so that no transaction stays open; err keeps the commit's
    // diagnostics.
    if (!ended && keep) {
      DbError ignored;
      end(SQL_ROLLBACK, ignored);
    }
    // Left off, every later statement would join a transaction that nothing commits.
    if (!set_auto_commit(true)) {
      // An error from the commit or rollback takes precedence over this one.
      if (ended)
        err = odbc_diagnostics(SQL_HANDLE_DBC, dbc(), "auto_commit could not be turned on again",
                               narrow_);
      return false;
    }
    return ended;
  }

  bool set_auto_commit(bool on) { return apply_auto_commit(dbc(), on); }

  bool end(SQLSMALLINT how, DbError& err) {
    if (SQL_SUCCEEDED(odbc_calls::end_tran(SQL_HANDLE_DBC, dbc(), how))) return true;
    err = odbc_diagnostics(SQL_HANDLE_DBC, dbc(), "ending the transaction failed", narrow_);
    return false;
  }

  SQLHDBC dbc() const { return conn_.dbc(); }

 private:
  OdbcConnection conn_;
  bool narrow_;
  bool unit_owns_transaction_ = false;
};

// "KEY=value;KEY2={v;x}}y}" -> (KEY, value), (KEY2, v;x}y): a braced value ends at a '}' that
// is not doubled. Keys as written, without blanks around them. False for a brace left open.
bool parse_attributes(const QString& s, QList<std::pair<QString, QString>>& out) {
  // Reads key=value pairs split at ';'. Unbraced values keep their blanks: "A= x ;B=1" gives (A, "
  // x ") and (B, "1").
  out.clear();
  qsizetype i = 0;
  while (i < s.size()) {
    const qsizetype eq = s.indexOf(QLatin1Char('='), i);
    // Text after the last ';' without an '=' is accepted only if blank: "A=1; " parses, "A=1;B"
    // returns false.
    if (eq < 0) return s.mid(i).trimmed().isEmpty();
    const QString key = s.mid(i, eq - i).trimmed();
    qsizetype j = eq + 1;
    QString value;
    if (j < s.size() && s[j] == QLatin1Char('{')) {
      for (++j;; ++j) {
        if (j >= s.size()) return false;
        if (s[j] != QLatin1Char('}')) {
          value += s[j];
        } else if (j + 1 < s.size() && s[j + 1] == QLatin1Char('}')) {
          value += s[j++];
        } else {
          break;
        }
      }
      const qsizetype semi = s.indexOf(QLatin1Char(';'), j);
      // Only blanks may follow the closing brace before the next ';': "K={v}x" returns false.
      if (!s.mid(j + 1, (semi < 0 ? s.size() : semi) - j - 1).trimmed().isEmpty()) return false;
      j = semi;
    } else {
      const qsizetype semi = s.indexOf(QLatin1Char(';'), j);
      value = s.mid(j, (semi < 0 ? s.size() : semi) - j);
      j = semi;
    }
    out.append({key, value});
    // No ';' after this pair means the string has ended.
    if (j < 0) break;
    i = j + 1;
  }
  return true;
}

// The value of a key, compared without regard to case; empty when it is missing.
QString attribute(const QList<std::pair<QString, QString>>& attributes, const QString& key) {
  // With a key repeated, the first one wins.
  for (const auto& [k, v] : attributes)
    if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
  return {};
}

// A string of a data source, a user and a password only, each once.
bool data_source_only(const QList<std::pair<QString, QString>>& attributes) {
  QStringList seen;
  for (const auto& [k, v] : attributes) {
    // Keys are compared in upper case, so "dsn" and "DSN" count as the same key and a repeat
    // fails.
    const QString key = k.toUpper();
    if ((key != QStringLiteral("DSN") && key != QStringLiteral("UID") &&
         key != QStringLiteral("PWD")) ||
        seen.contains(key))
      return false;
    seen.append(key);
  }
  // UID and PWD may be absent but DSN may not, so an empty string gives false.
  return seen.contains(QStringLiteral("DSN"));
}

QString profile_value(const QString& dsn, const char* key) {
  // unixODBC would wait for good on a FIFO at the profile's path.
  if (!rt::odbc_profile_usable(rt::user_odbc_profile())) return {};
  // The config mode is switched to user data sources only and then restored, so that only the
  // user's odbc.ini is read.
  UWORD old = ODBC_BOTH_DSN;
  SQLGetConfigMode(&old);
  SQLSetConfigMode(ODBC_USER_DSN);
  char buf[4096] = {0};
  const QByteArray section = dsn.toUtf8();
  // The default is empty; n is the length copied, which the 4096-byte buffer caps.
  int n = SQLGetPrivateProfileString(section.constData(), key, "", buf, sizeof buf, "odbc.ini");
  SQLSetConfigMode(old);
  return n > 0 ? QString::fromUtf8(buf, n) : QString();
}

// A data source of the local engine names its driver file, wod50t.dll, as the programs
// register it.
bool names_local_engine_driver(const QString& dsn) {
  const QString driver = profile_value(dsn, "Driver");
  // Only the file-name part is compared, without regard to case, so any folder in the profile
  // matches.
  return QFileInfo(driver).fileName().endsWith(QStringLiteral("wod50t.dll"), Qt::CaseInsensitive);
}

}  // namespace

// Braces a value that holds ';', '{', '}' or '=', or that has blanks at its ends, and doubles each
// '}'. For example "a}b;" becomes "{a}}b;}", which parse_attributes reads back whole.
QString odbc_quote(const QString& value) {
  if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('{')) ||
      value.contains(QLatin1Char('}')) || value.contains(QLatin1Char('=')) ||
      value != value.trimmed()) {
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
  }
  return value;
}

// Empty unless the data source names the local engine's driver.
QString local_engine_file(const QString& dsn) {
  return names_local_engine_driver(dsn) ? profile_value(dsn, "DatabaseFile") : QString();
}

QString sqlite_file_uri(const QString& path) {
  // "file:///abs" keeps a path that begins with "//" from being read as a host name.
  const QString head =
      path.startsWith(QLatin1Char('/')) ? QStringLiteral("file://") : QStringLiteral("file:");
  return head + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// Uses the driver file in the folder SALON_ODBC_DRIVER_DIR names when it exists; otherwise the
// registered name, braced on request, as in "{SQLite3}".
QString odbc_driver_path(const char* file, const char* registered, bool braced) {
  const QString path = QStringLiteral(SALON_ODBC_DRIVER_DIR "/") + QLatin1String(file);
  if (QFileInfo::exists(path)) return path;
  return braced ? QLatin1Char('{') + QLatin1String(registered) + QLatin1Char('}')
                : QLatin1String(registered);
}

// Has three outcomes. A string that is more than DSN, UID and PWD passes through unchanged, with
// its second member true when the Driver file name contains "sqlite". A DSN of another driver
// becomes a data-source target. A DSN of the local engine becomes a SQLite driver string on its
// database file, with that file as the third member.
OdbcTarget resolve_local_engine(const QString& connection_string, DbError& err) {
  QList<std::pair<QString, QString>> attributes;
  const bool parsed = parse_attributes(connection_string, attributes);
  if (!parsed || !data_source_only(attributes)) {
    const QString driver = parsed ? attribute(attributes, QStringLiteral("Driver")) : QString();
    const bool sqlite =
        QFileInfo(driver).fileName().contains(QStringLiteral("sqlite"), Qt::CaseInsensitive);
    return {connection_string, sqlite, {}};
  }
  const QString dsn = attribute(attributes, QStringLiteral("DSN"));
  // Checked before the profile is read: an unusable profile is an error here, whereas
  // profile_value merely returns empty.
  if (const QString profile = rt::user_odbc_profile(); !rt::odbc_profile_usable(profile)) {
    err = {-1, QStringLiteral("ODBC配置文件不是普通文件: %1").arg(profile)};
    return {};
  }
  if (!names_local_engine_driver(dsn)) {
    OdbcTarget target;
    target.data_source = dsn;
    target.user = attribute(attributes, QStringLiteral("UID"));
    target.password = attribute(attributes, QStringLiteral("PWD"));
    return target;
  }
  const QString file = profile_value(dsn, "DatabaseFile");
  // An empty path, or one that is not a regular file, fails before any connect is tried.
  if (file.isEmpty() || !QFileInfo(file).isFile()) {
    err = {-1, QStringLiteral("数据源 %1 的数据库文件不存在: %2").arg(dsn, file)};
    return {};
  }
  // The driver reads a value up to the next ';' and knows no braces: the path goes as a file
  // URI, which SQLite decodes, so that any file name the file system allows reaches it.
  return {QStringLiteral("Driver=%1;Database=%2;NoCreat=1;Timeout=5000")
              .arg(odbc_driver_path("libsqlite3odbc.so", "SQLite3", true), sqlite_file_uri(file)),
          true, file};
}

// The profile is set only while connecting. The deadline watches the sockets from arming until
// disarm, and disarm runs before any success is returned, so a connection the deadline may have
// cut is never handed out.
std::unique_ptr<Backend> odbc_connect(const OdbcTarget& target, bool auto_commit, DbError& err) {
  std::optional<ScopedOdbcProfile> profile;
  // A profile that cannot be set up fails before any connect.
  if (!target.profile.isEmpty() && !profile.emplace(target.profile).error().isEmpty()) {
    err = {-1, profile->error()};
    return nullptr;
  }
  std::optional<ServerSockets> sockets;
  std::optional<LoginDeadline> deadline;
  // Sockets are counted and a deadline armed only when there are routes. deadline is declared
  // after sockets, so it is destroyed first and sockets outlives it.
  if (!target.routes.empty()) {
    std::vector<HostAddress> server;
    for (const OdbcTarget::Route& r : target.routes) server.push_back(r.server);
    sockets.emplace(std::move(server));
    deadline.emplace(*sockets, target.login_deadline);
  }
  std::optional<OdbcConnection> connection;
  bool opened = false;
  // Without routes the connection is opened once, by connection string or by data source.
  if (target.routes.empty()) {
    connection.emplace(target.narrow);
    opened =
        target.data_source.isEmpty()
            ? connection->open(target.connection_string, err)
            : connection->open_data_source(target.data_source, target.user, target.password, err);
  }
  // The server's addresses in turn, as long as the driver cannot connect to one.
  for (const OdbcTarget::Route& route : target.routes) {
    // A fresh connection for each route: emplace destroys the one that failed.
    connection.emplace(target.narrow);
    opened = connection->open_data_source(route.data_source, target.user, target.password, err);
    // Stops on success, on an error other than the target's no-connection code, or once the
    // deadline has passed, so no further route is tried after it.
    if (opened || err.code != target.no_connection_code || deadline->passed()) break;
  }
  // The profile is needed only while connecting.
  profile.reset();
  if (opened && sockets && !watch_for_gone_server(*sockets)) {
    err = {-1, QStringLiteral("无法为与服务器的连接设置断线检测（TCP keepalive）")};
    opened = false;
  }
  if (opened && !apply_auto_commit(connection->dbc(), auto_commit)) {
    err = odbc_diagnostics(
        SQL_HANDLE_DBC, connection->dbc(),
        auto_commit ? "auto_commit could not be turned on" : "auto_commit could not be turned off",
        target.narrow);
    opened = false;
  }
  // A login that ended just as the deadline passed may have lost its connection: it counts as
  // failed too.
  if (deadline && deadline->disarm()) {
    // The driver's message, if there was one, becomes the detail of the deadline's reason.
    err = {-1, login_too_long(err.text)};
    return nullptr;
  }
  if (!opened) return nullptr;
  // The connection moves into the backend.
  auto backend = std::make_unique<OdbcBackend>(std::move(*connection));
  // For a local engine file the tables are checked through the new backend, and on failure the
  // backend is dropped.
  if (!target.database_file.isEmpty() &&
      !local_engine_holds_tables(*backend, target.database_file, err))
    return nullptr;
  return backend;
}

}  // namespace db
