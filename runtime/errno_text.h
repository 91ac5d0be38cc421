#pragma once
// Why a system call failed, for a message the user reads: in Chinese like the programs' other
// messages, whatever the machine's locale, with the system's own text where we have none.
#include <QString>
#include <span>

namespace rt {

struct ErrnoText {
  int number;
  const char* text;  // UTF-8
};

// `own` holds a caller's texts for the errors its kind of call means otherwise (a camera's EIO),
// looked at first.
QString errno_text(int error_number, std::span<const ErrnoText> own = {});

}  // namespace rt
