#pragma once
// The user's ODBC profile (unixODBC's user odbc.ini) as the registry's keys under
// "...\ODBC\ODBC.INI\" change it: one value set or removed in one section, every other byte of
// the file as it was. Sections and names are matched as the driver manager matches them:
// without regard to ASCII case, the first section and the first name of that name counting;
// nothing before the first line that starts with '[' counts.
#include <QByteArray>
#include <optional>

namespace rt {

// The text with `name=value` in `section`: the first line of that name replaced, else a new
// line after the section's last line that is not blank, else a new section at the end.
QByteArray odbc_profile_set(const QByteArray& text, const QByteArray& section,
                            const QByteArray& name, const QByteArray& value);

// The value of `name` in `section` (blanks around it removed); nothing when there is none.
std::optional<QByteArray> odbc_profile_value(const QByteArray& text, const QByteArray& section,
                                             const QByteArray& name);

// The text without the first line of `name` in `section`; nothing when there is none.
std::optional<QByteArray> odbc_profile_remove(const QByteArray& text, const QByteArray& section,
                                              const QByteArray& name);

}  // namespace rt
