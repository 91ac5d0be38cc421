#pragma once
// A salon's ODBC profile and the registration of velmo41 for a program folder, step by step,
// for the tests that disturb a registration.
#include <QByteArray>
#include <utility>
#include <vector>

#include "runtime/odbc_profile.h"
#include "tests/support/profile_writer_process.h"

namespace test {

constexpr int kSalonDataSources = 303;

inline QByteArray salon_data_source(int i) {
  return i == 0   ? QByteArray("velmo40")
         : i == 1 ? QByteArray("velmo41")
         : i == 2 ? QByteArray("payroll")
                  : "shop" + QByteArray::number(i);
}

// velmo41 of another folder among 303 data sources, with comments.
inline QByteArray salon_profile() {
  QByteArray list = "; data sources of this account\n[ODBC Data Sources]\n";
  QByteArray sections;
  for (int i = 0; i < kSalonDataSources; ++i) {
    const QByteArray name = salon_data_source(i);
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

// How many data sources of salon_profile() `profile` lacks (its entry in the list or its
// database file); velmo41, which a registration changes, by its entry only.
inline int lost_salon_data_sources(const QByteArray& profile) {
  int lost = 0;
  for (int i = 0; i < kSalonDataSources; ++i) {
    const QByteArray name = salon_data_source(i);
    lost += !profile_holds(profile, "ODBC Data Sources", name, "Sybase SQL Anywhere 5.0") ||
            (name != "velmo41" &&
             !profile_holds(profile, name, "DatabaseFile", "/salon/other/" + name + ".db"));
  }
  return lost;
}

// Whether `profile` holds the whole registration of data source `dsn` for the local engine in
// `folder` (what register_in_program_folder writes).
inline bool holds_registration(const QByteArray& profile, const QByteArray& folder,
                               const QByteArray& dsn) {
  return profile_holds(profile, dsn, "Driver", folder + "wod50t.dll") &&
         profile_holds(profile, dsn, "Start", folder + "dbeng50.exe -Q") &&
         profile_holds(profile, dsn, "DatabaseFile", folder + dsn + ".db") &&
         profile_holds(profile, dsn, "DatabaseName", dsn) &&
         profile_holds(profile, dsn, "AutoStop", "yes") &&
         profile_holds(profile, dsn, "ServerName", "") &&
         profile_holds(profile, "ODBC Data Sources", dsn, "Sybase SQL Anywhere 5.0");
}

}  // namespace test
