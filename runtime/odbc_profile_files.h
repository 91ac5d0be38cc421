#pragma once
// The profile files that the ODBC driver manager (unixODBC) reads. It opens them itself, with
// no bound: the user's odbc.ini even for appending, at every lookup and every connect, which
// waits for good on a FIFO. So before a call that reads one, each must be a regular file or
// nothing at all.
#include <QString>

namespace rt {

// The user's profile, as unixODBC names it: the file ODBCINI names, else .odbc.ini in the
// account's home folder.
QString user_odbc_profile();

// Whether unixODBC may open the file at `path`: a regular file (through links) or nothing at all.
bool odbc_profile_usable(const QString& path);

// The first profile a connect reads (the user's and the system's odbc.ini and odbcinst.ini)
// that is neither a regular file nor missing; empty when there is none.
QString unusable_odbc_profile();

}  // namespace rt
