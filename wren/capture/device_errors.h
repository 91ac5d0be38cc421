#pragma once
// Why a call to a camera failed, in Chinese for the status line: the errors a V4L2 device gives,
// and the runtime's texts for the others.
#include <QString>

namespace wren::capture {

QString device_error_text(int error_number);

}  // namespace wren::capture
