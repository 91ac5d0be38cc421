/*
 * Runs T-SQL for the embedded server on an SQLite connection. prepare classifies each command.
 * Commit, rollback, attach, detach and column or key changes become ActionStatements that call a
 * function when executed. All other SQL is rewritten by store_values, so that each value reaches
 * its column as SQL Server would store it, and is then compiled into an SqlStatement. That
 * statement binds values, converting those whose marker stands for a whole column value. On
 * execute it first opens an implicit transaction through the backend, unless auto-commit is on.
 * While a unit (a savepoint) is open, commit and rollback do nothing.
 */
#include "db/embedded_backend.h"

#include <QDir>
#include <functional>

#include "db/embedded_values.h"
#include "db/master_catalog.h"
#include "db/sqlite_util.h"
#include "db/stored_values.h"
#include "db/system_databases.h"
#include "db/tsql_dialect.h"
#include "db/tsql_rebuild.h"
#include "db/tsql_store.h"

namespace db {
namespace {

// A statement SQLite runs.
class SqlStatement final : public Statement {
 public:
  // `markers`: per '?' marker, the column whose whole value it is (None: as it is given).
  SqlStatement(EmbeddedBackend* owner, sqlite3_stmt* st, QString created_table,
               std::vector<Declared> markers)
      : owner_(owner),
        st_(st),
        created_table_(std::move(created_table)),
        markers_(std::move(markers)) {
    // A marker whose column type converts nothing is cleared to None, so its values are bound as
    // they are given.
    for (Declared& m : markers_)
      if (!converts(m)) m = {};
  }
  ~SqlStatement() override { sqlite3_finalize(st_); }

  bool bind(const std::vector<Value>& params, DbError& err) override {
    // Binding resets the statement and clears earlier bindings. It fails with code 8144 when the
    // number of values differs from the number of markers.
    if (!start_binding(static_cast<int>(params.size()), err)) return false;
    for (size_t i = 0; i < params.size(); ++i) {
      const Value& v = params[i];
      // Only non-null values at a converting marker go through store_value. Nulls and plain
      // markers are bound by bind_value.
      if (i < markers_.size() && markers_[i].type != DeclaredType::None && !v.is_null()) {
        Given g;
        QByteArray u;
        if (v.kind() == Value::Kind::Integer) {
          g.storage = SQLITE_INTEGER;
          g.integer = v.to_integer();
        } else if (v.kind() == Value::Kind::Double || (v.kind() == Value::Kind::Decimal &&
                                                       markers_[i].type == DeclaredType::Integer)) {
          // A decimal host value is a number: an integer column truncates it, as SQL Server
          // does, where it refuses the text '2.5'.
          g.storage = SQLITE_FLOAT;
          g.real = v.to_double();
        } else {
          u = v.to_text().toUtf8();
          g.storage = SQLITE_TEXT;
          g.text = {u.constData(), static_cast<size_t>(u.size())};
        }
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because u dies with this iteration.
        const int rc = bind_stored(static_cast<int>(i + 1), markers_[i], g, SQLITE_TRANSIENT, err);
        if (rc == SQLITE_OK) continue;
        // SQLITE_DONE means the column refused the value and err already holds the reason. Any
        // other code is SQLite's own failure.
        if (rc != SQLITE_DONE) return failed(err);
        return false;
      }
      if (bind_value(st_, static_cast<int>(i + 1), v) != SQLITE_OK) return failed(err);
    }
    return true;
  }

  // The bytes are bound where they lie; they must stay put until execute().
  bool bind_texts(const TextCell* cells, int count, DbError& err) override {
    if (!start_binding(count, err)) return false;
    for (int i = 0; i < count; ++i) {
      const size_t n = static_cast<size_t>(i);
      int rc;
      if (cells[i].is_null()) {
        rc = sqlite3_bind_null(st_, i + 1);
      } else if (n < markers_.size() && markers_[n].type != DeclaredType::None) {
        Given g;
        g.storage = SQLITE_TEXT;
        g.text = {cells[i].data, static_cast<size_t>(cells[i].size)};
        rc = bind_stored(i + 1, markers_[n], g, SQLITE_STATIC, err);
        // The column refused the text, and err holds what store_value gave.
        if (rc == SQLITE_DONE) return false;
      } else {
        // SQLITE_STATIC: the caller's bytes are not copied, so they must outlive execute().
        rc = sqlite3_bind_text(st_, i + 1, cells[i].data, cells[i].size, SQLITE_STATIC);
      }
      if (rc != SQLITE_OK) return failed(err);
    }
    return true;
  }

  bool execute(DbError& err) override {
    if (!owner_->open_implicit_transaction(err)) return false;
    // A statement that creates a table runs inside a savepoint, together with the rebuild of its
    // key columns.
    return created_table_.isEmpty() ? run(err) : create_table(err);
  }

  // A create and the rebuild that makes its key columns not null are one change: a crash
  // between the two must not leave a table whose key takes nulls.
  bool create_table(DbError& err) {
    sqlite3* db = owner_->handle();
    if (!sqlite_exec(db, QStringLiteral("SAVEPOINT create_table"), err)) return false;
    if (run(err) && tsql::key_columns_not_null(db, created_table_, err) &&
        sqlite_exec(db, QStringLiteral("RELEASE create_table"), err))
      return true;
    DbError ignored;
    // ROLLBACK TO undoes the work but keeps the savepoint, so RELEASE is still needed. Their
    // errors are dropped, so err keeps the first failure.
    sqlite_exec(db, QStringLiteral("ROLLBACK TO create_table"), ignored);
    sqlite_exec(db, QStringLiteral("RELEASE create_table"), ignored);
    return false;
  }

  bool run(DbError& err) {
    // The reset lets the statement run again. The first step executes it, and a row it yields is
    // held as pending, so the first fetch returns that row without stepping.
    sqlite3_reset(st_);
    pending_row_ = at_end_ = false;
    rows_ = 0;
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) {
      pending_row_ = true;
      return true;
    }
    if (rc != SQLITE_DONE) {
      err = sqlite_failure(owner_->handle());
      sqlite3_reset(st_);
      return false;
    }
    at_end_ = true;
    // Only a statement without result columns reports a change count: the rows its insert, update
    // or delete touched.
    if (sqlite3_column_count(st_) == 0) rows_ = sqlite3_changes(owner_->handle());
    return true;
  }

  bool fetch(DbError& err) override {
    // The row already stepped by run is handed out first.
    if (pending_row_) {
      pending_row_ = false;
      return true;
    }
    // Once at the end, or after a failure, fetch returns false without stepping again and leaves
    // err untouched, which is the empty error that marks the end.
    if (at_end_) return false;
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    at_end_ = true;
    if (rc != SQLITE_DONE) {
      err = sqlite_failure(owner_->handle());
      sqlite3_reset(st_);
    }
    return false;
  }

  int column_count() override { return sqlite3_column_count(st_); }
  QString column_name(int col) override { return QString::fromUtf8(sqlite3_column_name(st_, col)); }
  Value column(int col) override { return read_column(st_, col, declared(col)); }
  bool column_cell(int col, std::string& out) override {
    bool handled = false;
    const bool has = read_cell(st_, col, declared(col), out, handled);
    // read_cell sets handled when it can produce the text itself. Otherwise Statement's default
    // gives the cell.
    return handled ? has : Statement::column_cell(col, out);
  }
  long rows_affected() override { return rows_; }

 private:
  // The declared types, read once per statement rather than once per cell.
  const Declared& declared(int col) {
    // Filled on first use. col must be below the column count.
    if (declared_.empty()) {
      const int n = sqlite3_column_count(st_);
      declared_.resize(static_cast<size_t>(n));
      for (int i = 0; i < n; ++i)
        declared_[static_cast<size_t>(i)] = declared_type(sqlite3_column_decltype(st_, i));
    }
    return declared_[static_cast<size_t>(col)];
  }

  // Binds what the column stores when given `g` (whose bytes SQLite copies, or that stay put
  // until execute(), as `bytes` says): SQLITE_OK, SQLite's code, or SQLITE_DONE with `err` set
  // when the column refuses the value.
  int bind_stored(int index, const Declared& column, const Given& g, sqlite3_destructor_type bytes,
                  DbError& err) {
    // Same means the column stores the value as given; it is then bound by its storage class in
    // the second switch.
    Stored s = store_value(column, g);
    switch (s.kind) {
      case Stored::Kind::Same:
        break;
      case Stored::Kind::Integer:
        return sqlite3_bind_int64(st_, index, s.integer);
      case Stored::Kind::Text:
        // The converted text belongs to s, which dies on return, so SQLite must copy it.
        return sqlite3_bind_text(st_, index, s.text.data(), static_cast<int>(s.text.size()),
                                 SQLITE_TRANSIENT);
      case Stored::Kind::Refused:
        err = s.error;
        return SQLITE_DONE;
    }
    switch (g.storage) {
      case SQLITE_INTEGER:
        return sqlite3_bind_int64(st_, index, g.integer);
      case SQLITE_FLOAT:
        return sqlite3_bind_double(st_, index, g.real);
      default:
        // Text as given follows the caller's lifetime rule in bytes: copied for bind, left in
        // place for bind_texts.
        return sqlite3_bind_text(st_, index, g.text.data(), static_cast<int>(g.text.size()), bytes);
    }
  }

  bool start_binding(int count, DbError& err) {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    const int markers = sqlite3_bind_parameter_count(st_);
    if (count == markers) return true;
    // For example, a statement with 2 markers given 3 values fails here with code 8144, naming
    // both counts.
    err = {8144, QStringLiteral("The statement has %1 parameter markers but %2 values were "
                                "supplied.")
                     .arg(markers)
                     .arg(count)};
    return false;
  }
  bool failed(DbError& err) {
    err = sqlite_failure(owner_->handle());
    return false;
  }

  EmbeddedBackend* owner_;
  sqlite3_stmt* st_;
  QString created_table_;
  std::vector<Declared> markers_;
  std::vector<Declared> declared_;
  bool pending_row_ = false;
  bool at_end_ = false;
  long rows_ = 0;
};

// A statement the server carries out itself (commit, attach, table rebuilds).
class ActionStatement final : public Statement {
 public:
  explicit ActionStatement(std::function<bool(DbError&)> action) : action_(std::move(action)) {}
  // An empty parameter list binds; any value fails with code 8144.
  bool bind(const std::vector<Value>& params, DbError& err) override {
    if (params.empty()) return true;
    err = {8144, QStringLiteral("This statement takes no parameters.")};
    return false;
  }
  bool execute(DbError& err) override { return action_(err); }
  // There is no result: fetch ends at once with an empty error.
  bool fetch(DbError&) override { return false; }
  int column_count() override { return 0; }
  QString column_name(int) override { return {}; }
  Value column(int) override { return {}; }
  long rows_affected() override { return 0; }

 private:
  std::function<bool(DbError&)> action_;
};

// Runs `work` on the master catalog of the server's folder, through a connection of its own.
bool on_catalog(const QString& folder, DbError& err, const std::function<bool(sqlite3*)>& work) {
  // The catalog connection lives only for this call, and work runs only when it opened.
  const SqliteConnection catalog = open_master_catalog(folder, err);
  return catalog && work(catalog.get());
}

// True when the text after the first statement is only semicolons and white space, or is null.
bool only_separators(const char* tail) {
  for (; tail && *tail; ++tail)
    if (*tail != ';' && !QChar::isSpace(static_cast<uchar>(*tail))) return false;
  return true;
}

}  // namespace

EmbeddedBackend::EmbeddedBackend(SqliteConnection db, bool auto_commit, QString server_folder,
                                 std::shared_ptr<PrivateCopy> copy)
    : copy_(std::move(copy)),
      db_(std::move(db)),
      auto_commit_(auto_commit),
      folder_(std::move(server_folder)) {
  register_store_function(db_.get());
}

// Gives each column's name and declared type for store_values. Errors are ignored: a failed
// prepare gives an empty list, and a failed step ends the list early.
std::vector<tsql::TargetColumn> EmbeddedBackend::table_columns(const QString& table) {
  std::vector<tsql::TargetColumn> out;
  SqliteStmt st;
  DbError ignored;
  if (!st.prepare(db_.get(), QStringLiteral("select name, type from pragma_table_info(?1)"),
                  ignored))
    return out;
  st.bind_text(1, table);
  while (st.step(ignored)) out.push_back({st.text(0), st.text(1)});
  return out;
}

bool EmbeddedBackend::open_implicit_transaction(DbError& err) {
  // There is nothing to open when auto-commit is on or a transaction is already open (SQLite's
  // autocommit flag is off).
  if (auto_commit_ || !sqlite3_get_autocommit(db_.get())) return true;
  return sqlite_exec(db_.get(), QStringLiteral("BEGIN"), err);
}

bool EmbeddedBackend::end_transaction(const char* how, DbError& err) {
  // Without an open transaction there is nothing to end, and SQL Server says nothing.
  if (sqlite3_get_autocommit(db_.get()) || in_unit_) return true;
  return sqlite_exec(db_.get(), QString::fromLatin1(how), err);
}

bool EmbeddedBackend::commit(DbError& err) { return end_transaction("COMMIT", err); }
bool EmbeddedBackend::rollback(DbError& err) { return end_transaction("ROLLBACK", err); }

bool EmbeddedBackend::begin_unit(DbError& err) {
  // With auto-commit on there is no BEGIN, and SQLite's outermost savepoint then acts as the
  // transaction itself, committed by its RELEASE.
  if (!open_implicit_transaction(err) ||
      !sqlite_exec(db_.get(), QStringLiteral("SAVEPOINT data_store_unit"), err))
    return false;
  in_unit_ = true;
  return true;
}

bool EmbeddedBackend::end_unit(bool keep, DbError& err) {
  // Ending when no unit is open succeeds with nothing done.
  if (!in_unit_) return true;
  // Cleared first, so that a failing release does not leave commit and rollback blocked.
  in_unit_ = false;
  DbError undo;
  // An error while undoing is ignored; the release below reports the outcome.
  if (!keep) sqlite_exec(db_.get(), QStringLiteral("ROLLBACK TO data_store_unit"), undo);
  if (sqlite_exec(db_.get(), QStringLiteral("RELEASE data_store_unit"), err)) return true;
  // A release that fails (a busy database) leaves the unit open: undo it rather than keep it
  // half-known.
  sqlite_exec(db_.get(), QStringLiteral("ROLLBACK TO data_store_unit"), undo);
  sqlite_exec(db_.get(), QStringLiteral("RELEASE data_store_unit"), undo);
  return false;
}

std::unique_ptr<Statement> EmbeddedBackend::prepare(const QString& sql, DbError& err) {
  using Kind = tsql::Command::Kind;
  const tsql::Command c = tsql::classify(sql);
  switch (c.kind) {
    case Kind::Invalid:
      err = c.error;
      return nullptr;
    case Kind::Commit:
      return std::make_unique<ActionStatement>([this](DbError& e) { return commit(e); });
    case Kind::Rollback:
      return std::make_unique<ActionStatement>([this](DbError& e) { return rollback(e); });
    case Kind::AttachDb:
      // c is copied into the action, so its names stay valid until execute.
      return std::make_unique<ActionStatement>([this, c](DbError& e) {
        // A system database's name is refused before the catalog is opened.
        if (const auto refused = system_database_refusal(c.names[0])) {
          e = *refused;
          return false;
        }
        // A path without a folder is taken from the server's own folder.
        const QDir home(folder_);
        return on_catalog(folder_, e, [&](sqlite3* catalog) {
          return attach_database(catalog, c.names[0], home.absoluteFilePath(c.names[1]),
                                 home.absoluteFilePath(c.names[2]), e);
        });
      });
    case Kind::DetachDb:
      return std::make_unique<ActionStatement>([this, c](DbError& e) {
        return on_catalog(
            folder_, e, [&](sqlite3* catalog) { return detach_database(catalog, c.names[0], e); });
      });
    case Kind::AlterColumn:
    case Kind::AddPrimaryKey:
      return std::make_unique<ActionStatement>([this, c](DbError& e) {
        // The column or key change runs in the implicit transaction like any other statement, so a
        // later commit or rollback ends it.
        if (!open_implicit_transaction(e)) return false;
        return c.kind == Kind::AlterColumn ? tsql::alter_column(db_.get(), c, e)
                                           : tsql::add_primary_key(db_.get(), c, e);
      });
    case Kind::Pass:
    case Kind::CreateTable:
      break;
  }
  // Each value reaches its column as SQL Server would store it.
  const tsql::StoreStatement stored = tsql::store_values(
      c.sql, [this](const QString& table) { return table_columns(table); },
      [](const QString& type) { return converts(declared_type(type.toUtf8().constData())); });
  // store_values gives each '?' marker either the type of the column whose whole value it is, or
  // empty text. Empty text becomes a None marker.
  std::vector<Declared> markers;
  for (const QString& type : stored.marker_types)
    markers.push_back(type.isEmpty() ? Declared{} : declared_type(type.toUtf8().constData()));
  const QByteArray u = stored.sql.toUtf8();
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  // The length is that of the UTF-8 bytes. tail points just past the first statement.
  if (sqlite3_prepare_v2(db_.get(), u.constData(), static_cast<int>(u.size()), &st, &tail) !=
      SQLITE_OK) {
    err = sqlite_failure(db_.get());
    return nullptr;
  }
  // A null statement means the text held no SQL, reported as a syntax error in the trimmed
  // original. Anything but separators after the first statement is refused with code 170.
  if (!st || !only_separators(tail)) {
    sqlite3_finalize(st);
    err = st ? DbError{170, QStringLiteral("The embedded server runs one statement at a time.")}
             : tsql::syntax_error(sql.trimmed());
    return nullptr;
  }
  // Only a create-table statement carries its table name, which makes execute go through
  // create_table.
  return std::make_unique<SqlStatement>(this, st, c.kind == Kind::CreateTable ? c.table : QString(),
                                        std::move(markers));
}

}  // namespace db
