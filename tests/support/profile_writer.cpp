// Another program writing the user's ODBC profile through unixODBC's own installer API, as
// `odbcinst -i -s` does: it reads the whole file, changes it and truncates and rewrites it in
// place, once per value. In a loop, until its standard input ends, it adds data sources
// <prefix>0, <prefix>1 … (the entry in "ODBC Data Sources", then Driver and Description in the
// section), each followed by a pause of 20 to 250 ms, as between two runs of odbcinst, and prints
// "added <n>" once data source n stands whole.
//
//   profile_writer <prefix>
#include <odbcinst.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

namespace {

bool input_ended() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  char c;
  return ::read(STDIN_FILENO, &c, 1) <= 0;
}

bool write_value(const std::string& section, const std::string& key, const std::string& value) {
  return SQLWritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), "odbc.ini");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: profile_writer <prefix>\n");
    return 2;
  }
  const std::string prefix = argv[1];
  SQLSetConfigMode(ODBC_USER_DSN);
  std::minstd_rand random(unsigned(::getpid()));
  for (int n = 0; !input_ended(); ++n) {
    const std::string dsn = prefix + std::to_string(n);
    if (!write_value("ODBC Data Sources", dsn, "Writer driver") ||
        !write_value(dsn, "Driver", "/opt/writer/" + dsn + ".so") ||
        !write_value(dsn, "Description", "written beside the salon programs")) {
      std::printf("failed %d\n", n);
      return 1;
    }
    std::printf("added %d\n", n);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 230));
  }
  return 0;
}
