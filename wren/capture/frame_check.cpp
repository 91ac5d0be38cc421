#include "wren/capture/frame_check.h"

#include <linux/videodev2.h>

#include <algorithm>

namespace wren::capture {
namespace {

// A JPEG starts with its start-of-image marker. Where it ends is the decoder's to find: many
// cameras fill the rest of the buffer after the end marker, with zeros or anything else.
bool starts_as_jpeg(const std::uint8_t* p, std::size_t n) {
  return n >= 2 && p[0] == 0xFF && p[1] == 0xD8;
}

}  // namespace

QString jpeg_incomplete_text(std::size_t size) {
  return QStringLiteral("JPEG 数据不完整（%1 字节）").arg(size);
}

FrameCheck check_frame(const SourceFormat& format, const std::uint8_t* bytes,
                       std::uint64_t bytesused, std::size_t length, std::uint32_t flags) {
  FrameCheck c;
  c.used = std::size_t(std::min<std::uint64_t>(bytesused, length));
  auto drop = [&](FrameFault fault, const QString& why) {
    c.fault = fault;
    c.why = why;
    return c;
  };
  if (!bytes) return drop(FrameFault::NoBuffer, QStringLiteral("没有缓冲区"));
  if (flags & V4L2_BUF_FLAG_ERROR)
    return drop(FrameFault::Flagged, QStringLiteral("摄像头标明它已损坏"));
  if (is_jpeg(format.fourcc)) {
    if (!starts_as_jpeg(bytes, c.used))
      return drop(FrameFault::JpegIncomplete, jpeg_incomplete_text(c.used));
  } else if (const std::size_t need = frame_bytes(format); need == 0) {
    return drop(FrameFault::UnknownLayout, QStringLiteral("不知道它的数据排列"));
  } else if (c.used < need) {
    return drop(FrameFault::Short,
                QStringLiteral("只有 %1 字节，应有 %2 字节").arg(c.used).arg(need));
  }
  c.good = true;
  return c;
}

}  // namespace wren::capture
