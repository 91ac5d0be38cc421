#pragma once
// A salon's ODBC profile and the registration of velmo41 for a program folder, step by step,
// for the tests that disturb a registration.
#include <QByteArray>
#include <utility>
#include <vector>

#include "runtime/odbc_profile.h"

namespace test {

// velmo41 of another folder among 303 data sources, with comments.
inline QByteArray salon_profile() {
  QByteArray list = "; data sources of this account\n[ODBC Data Sources]\n";
  QByteArray sections;
  for (int i = 0; i < 303; ++i) {
    const QByteArray name = i == 0   ? QByteArray("velmo40")
                            : i == 1 ? QByteArray("velmo41")
                            : i == 2 ? QByteArray("payroll")
                                     : "shop" + QByteArray::number(i);
    list += name + " = Sybase SQL Anywhere 5.0\n";
    sections += "\n# " + name + "\n[" + name + "]\nDriver=/salon/other/wod50t.dll\n" +
                "DatabaseFile=/salon/other/" + name + ".db\nDatabaseName=" + name + "\n";
  }
  return list + sections;
}

// The profile before and after each write of the registration of velmo41 for `folder`.
inline std::vector<QByteArray> registration_steps(const QByteArray& profile,
                                                  const QByteArray& folder) {
  const std::pair<QByteArray, QByteArray> values[] = {
      {"Driver", folder + "wod50t.dll"},
      {"Start", folder + "dbeng50.exe -Q"},
      {"DatabaseFile", folder + "velmo41.db"},
      {"DatabaseName", "velmo41"},
      {"AutoStop", "yes"},
      {"ServerName", ""},
  };
  std::vector<QByteArray> steps{profile};
  for (const auto& [name, value] : values)
    steps.push_back(rt::odbc_profile_set(steps.back(), "velmo41", name, value));
  steps.push_back(rt::odbc_profile_set(steps.back(), "ODBC Data Sources", "velmo41",
                                       "Sybase SQL Anywhere 5.0"));
  return steps;
}

}  // namespace test
