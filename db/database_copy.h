#pragma once
// Copies of the local engine's database files.
#include <QString>

#include "db/backend.h"

namespace db {

// A consistent copy of the SQLite database `from` as committed, rows still in its write-ahead
// log included (SQLite's backup reads the source within one read transaction, so a program
// writing meanwhile cannot tear it). `to` must not exist. The source is only read, never opened
// for writing, and no companion file of it is left that was not there before. Where it cannot
// be read as it stands (a journal that a crashed writer left, a file in WAL mode without its
// log) it is copied with its journal or log into the folder `to` + ".rollback", rolled back
// there and read from there; the folder is removed afterwards. False, with err filled, when
// anything fails: whatever `to` then holds is the caller's to remove.
bool copy_database(const QString& from, const QString& to, DbError& err);

// Whether a read-only connection reads `database` as it stands and leaves its files as they
// are: not where it is in WAL mode without its log and index (the connection would make them
// and leave them behind). A journal that must be rolled back first shows only at the read
// (SQLITE_READONLY_ROLLBACK).
bool readable_as_it_is(const QString& database);

// Whether what a read-only connection reported (an extended result code) says that the file
// cannot be read as it stands: a journal to roll back, a log or index it may not make.
bool needs_private_copy(int sqlite_rc);

// The files SQLite keeps beside a database while it is open or after a crash (its rollback
// journal, write-ahead log and shared-memory index). A leftover of one of them would be
// replayed into a new file put in the database's place.
QStringList companion_files(const QString& database);

}  // namespace db
