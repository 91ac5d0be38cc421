#pragma once
// The check before any template copy, so that a copy that cannot be made is refused before a
// file is set aside or copied.
#include <QString>
#include <vector>

namespace shared {

struct TemplateCopy {
  QString from;  // the template
  QString to;    // its copy
};

// Whether every template is a readable regular file, a data template (".mdf") a sound database
// as it stands (only read, never opened for writing), and the targets' folder has room for all
// the copies where its file system tells its free space. `why` (may be null) receives the
// first reason against them, for kv_log.txt.
bool templates_ready(const std::vector<TemplateCopy>& copies, QString* why = nullptr);

}  // namespace shared
