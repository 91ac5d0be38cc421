/*
 * Converts camera frames into packed RGB24 through libv4lconvert. JPEG frames are decoded by the
 * program's own decoder instead, and then turned by libv4lconvert when it says the camera needs
 * that. A converter built on a descriptor asks that device; one built without it, and every format
 * probe, sees a device of its own whose ops set only ioctl. A successful conversion writes into
 * spare_, and hand_over swaps spare_ with the caller's Frame, so the frame's old pixel buffer
 * becomes the next spare. rows_ is scratch for repacked rows or for a decoded JPEG awaiting its
 * turn.
 */
#include "wren/capture/pixel_converter.h"

#include <libv4l-plugin.h>
#include <libv4lconvert.h>
#include <linux/videodev2.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace wren::capture {
namespace {

// A converter without a device sees this one: a plain capture device that offers the format
// its private data names (none when it has none) in any size.
int bufferless_ioctl(void* priv, int, unsigned long request, void* arg) {
  // priv points at one fourcc when given; the default constructor passes nullptr, so its device
  // offers no format and ENUM_FMT and TRY_FMT fail.
  const std::uint32_t offered = priv ? *static_cast<const std::uint32_t*>(priv) : 0;
  switch (request) {
    case VIDIOC_QUERYCAP: {
      auto* cap = static_cast<v4l2_capability*>(arg);
      std::memset(cap, 0, sizeof *cap);
      std::strcpy(reinterpret_cast<char*>(cap->driver), "buffer");
      // V4L2_CAP_DEVICE_CAPS tells the caller to read device_caps, which claims capture alone.
      cap->capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_DEVICE_CAPS;
      cap->device_caps = V4L2_CAP_VIDEO_CAPTURE;
      return 0;
    }
    case VIDIOC_ENUM_FMT: {
      auto* d = static_cast<v4l2_fmtdesc*>(arg);
      // Only index 0 exists, so an enumeration ends with EINVAL right after the one offered
      // format.
      if (!offered || d->index != 0 || d->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) break;
      d->pixelformat = offered;
      return 0;
    }
    case VIDIOC_TRY_FMT: {
      auto* f = static_cast<v4l2_format*>(arg);
      // Any size passes unchanged: only the fourcc is checked, and the format is left as asked.
      if (!offered || f->fmt.pix.pixelformat != offered) break;
      return 0;
    }
    default:
      break;
  }
  // Every unhandled or refused request fails with EINVAL, as a driver without that request would.
  errno = EINVAL;
  return -1;
}

// Why libv4lconvert could not convert a frame, with its own words where it has any.
QString converter_text(v4lconvert_data* data) {
  const char* why = v4lconvert_get_error_message(data);
  // A null or blank message falls back to the same text used when a frame is too short.
  const QString own = QString::fromLocal8Bit(why ? why : "").trimmed();
  return own.isEmpty() ? QStringLiteral("画面数据不足")
                       : QStringLiteral("libv4lconvert 无法转换：") + own;
}

const libv4l_dev_ops* bufferless_ops() {
  // Built once on first use and shared by every bufferless converter and probe, so the ops outlive
  // all of them.
  static const libv4l_dev_ops ops = [] {
    libv4l_dev_ops o{};
    o.ioctl = bufferless_ioctl;
    return o;
  }();
  return &ops;
}

}  // namespace

// v4lconvert_create may return null; to_rgb, best_source and the destructor check data_ before
// using it.
PixelConverter::PixelConverter(int fd) : data_(v4lconvert_create(fd)) {}

PixelConverter::PixelConverter()
    : data_(v4lconvert_create_with_dev_ops(-1, nullptr, bufferless_ops())) {}

PixelConverter::~PixelConverter() {
  if (data_) v4lconvert_destroy(data_);
}

// Shown a device that offers only `fourcc`, libv4lconvert picks it as the source for RGB
// exactly when it has a conversion from it.
bool PixelConverter::converts_to_rgb(std::uint32_t fourcc) {
  // Formats whose layout is not known are refused before libv4lconvert is asked.
  if (!layout_known(fourcc)) return false;
  std::uint32_t offered = fourcc;
  // offered lives on this stack frame and the probe is destroyed before returning, so its private
  // pointer never outlives it.
  v4lconvert_data* probe = v4lconvert_create_with_dev_ops(-1, &offered, bufferless_ops());
  if (!probe) return false;
  v4l2_format want{}, from{};
  want.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  // The size does not matter: the bufferless device accepts any size, so only the chosen source
  // fourcc decides.
  want.fmt.pix.width = 640;
  want.fmt.pix.height = 480;
  want.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  want.fmt.pix.field = V4L2_FIELD_ANY;
  const bool yes =
      v4lconvert_try_format(probe, &want, &from) == 0 && from.fmt.pix.pixelformat == fourcc;
  v4lconvert_destroy(probe);
  return yes;
}

bool PixelConverter::converts_to_rgb(std::uint32_t fourcc, int width, int height) {
  // The size check runs first, so a probe converter is built only for sizes that can convert.
  return size_converts(fourcc, width, height) && converts_to_rgb(fourcc);
}

// Asks the real device, through libv4lconvert, which native format and size it would capture to
// deliver RGB24 nearest width x height. False with no converter or a failed try, leaving src
// untouched.
bool PixelConverter::best_source(int width, int height, SourceFormat* src) {
  if (!data_) return false;
  v4l2_format want{}, from{};
  want.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  want.fmt.pix.width = static_cast<__u32>(width);
  want.fmt.pix.height = static_cast<__u32>(height);
  want.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  want.fmt.pix.field = V4L2_FIELD_ANY;
  if (v4lconvert_try_format(data_, &want, &from) != 0) return false;
  src->fourcc = from.fmt.pix.pixelformat;
  src->width = static_cast<int>(from.fmt.pix.width);
  src->height = static_cast<int>(from.fmt.pix.height);
  src->bytes_per_line = static_cast<int>(from.fmt.pix.bytesperline);
  src->size_image = from.fmt.pix.sizeimage;
  return true;
}

bool PixelConverter::to_rgb(const SourceFormat& src, const std::uint8_t* bytes, std::size_t size,
                            Frame* out, QString* error, FrameFault* fault) {
  // Early failures report Unconverted; a JPEG decoder failure sets its own fault instead.
  auto fail = [&](const QString& why) {
    if (error) *error = why;
    if (fault) *fault = FrameFault::Unconverted;
    return false;
  };
  if (!data_) return fail(QStringLiteral("无法创建像素转换器"));
  // Zero or negative sizes are refused before any size arithmetic below.
  if (src.width <= 0 || src.height <= 0) return fail(QStringLiteral("画面是空的"));
  if (!size_converts(src.fourcc, src.width, src.height))
    return fail(QStringLiteral("%1 x %2 %3 的画面无法转换")
                    .arg(src.width)
                    .arg(src.height)
                    .arg(fourcc_text(src.fourcc)));
  if (is_jpeg(src.fourcc)) {
    if (!jpeg_to_rgb(src, bytes, size, error, fault)) return false;
    hand_over(src, out);
    return true;
  }

  int bytes_per_line = effective_line(src);
  // With a nonzero total, a short buffer is refused and a long one trimmed to it; a zero total
  // skips both.
  if (const std::size_t whole = frame_bytes(src)) {
    if (size < whole) return fail(QStringLiteral("画面数据不足"));
    size = whole;  // libv4lconvert reads no more than a whole frame
  }
  // libv4lconvert takes the source size as int.
  if (size > std::size_t(INT_MAX)) return fail(QStringLiteral("画面太大"));
  std::uint32_t size_image = static_cast<std::uint32_t>(size);

  // Rows padded beyond their pixels are packed first.
  const int row_bytes = packed_bytes_per_pixel(src.fourcc) * src.width;
  // With 2 bytes a pixel, width 640 and a 1344-byte line, each row's first 1280 bytes go into
  // rows_, giving 1280 x height bytes without padding. A zero row size skips this.
  if (row_bytes > 0 && bytes_per_line > row_bytes) {
    rows_.resize(std::size_t(row_bytes) * std::size_t(src.height));
    for (int y = 0; y < src.height; ++y)
      std::memcpy(rows_.data() + std::size_t(y) * std::size_t(row_bytes),
                  bytes + std::size_t(y) * std::size_t(bytes_per_line), std::size_t(row_bytes));
    bytes = rows_.data();
    // From here the tight copy in rows_ is the source, so size and sizeimage shrink to it.
    size = rows_.size();
    bytes_per_line = row_bytes;
    size_image = static_cast<std::uint32_t>(size);
  }

  v4l2_format from{};
  from.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  from.fmt.pix.width = static_cast<__u32>(src.width);
  from.fmt.pix.height = static_cast<__u32>(src.height);
  from.fmt.pix.pixelformat = src.fourcc;
  from.fmt.pix.field = V4L2_FIELD_NONE;
  from.fmt.pix.bytesperline = static_cast<__u32>(bytes_per_line);
  from.fmt.pix.sizeimage = size_image;

  // The target keeps width, height and field; only format, stride and size change.
  v4l2_format to = from;
  const int row = src.width * 3;
  to.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  to.fmt.pix.bytesperline = static_cast<__u32>(row);
  to.fmt.pix.sizeimage = static_cast<__u32>(row * src.height);

  // Room for whole two-pixel cells as well, in case a conversion writes them at the edge.
  const qsizetype room = qsizetype((src.width + 1) & ~1) * 3 * ((src.height + 1) & ~1);
  spare_.resize(room);
  auto* dst = reinterpret_cast<unsigned char*>(spare_.data());
  const int n = v4lconvert_convert(data_, &from, &to, const_cast<unsigned char*>(bytes),
                                   static_cast<int>(size), dst, static_cast<int>(room));
  // A negative return and a short image both fail, with libv4lconvert's message when it has one.
  if (n < row * src.height) {
    return fail(converter_text(data_));
  }
  // hand_over trims spare_ to exactly width * 3 * height, dropping the edge room.
  hand_over(src, out);
  return true;
}

// Decodes into spare_, or into rows_ when libv4lconvert wants to turn the picture, then lets
// libv4lconvert copy rows_ into spare_ with that turn. Decoder faults pass through unchanged; a
// failed turn reports Unconverted.
bool PixelConverter::jpeg_to_rgb(const SourceFormat& src, const std::uint8_t* bytes,
                                 std::size_t size, QString* error, FrameFault* fault) {
  // The decoder is built on the first JPEG frame and kept for later ones.
  if (!jpeg_) jpeg_ = std::make_unique<JpegDecoder>();
  const std::size_t whole = std::size_t(src.width) * 3 * std::size_t(src.height);
  v4l2_format rgb{};
  rgb.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  rgb.fmt.pix.width = static_cast<__u32>(src.width);
  rgb.fmt.pix.height = static_cast<__u32>(src.height);
  rgb.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  rgb.fmt.pix.field = V4L2_FIELD_NONE;
  rgb.fmt.pix.bytesperline = static_cast<__u32>(src.width * 3);
  rgb.fmt.pix.sizeimage = static_cast<__u32>(whole);
  // A camera that libv4lconvert knows to need it (a sensor mounted upside down) still has its
  // picture turned by libv4lconvert, after decoding.
  const bool mend = v4lconvert_needs_conversion(data_, &rgb, &rgb) == 1;
  // spare_ is sized even when decoding into rows_, because it then receives the turned picture.
  spare_.resize(qsizetype(whole));
  if (mend) rows_.resize(whole);
  std::uint8_t* dst = mend ? rows_.data() : reinterpret_cast<std::uint8_t*>(spare_.data());
  QString why;
  const FrameFault f = jpeg_->decode(bytes, size, src.width, src.height, dst, &why);
  if (f != FrameFault::None) {
    if (error) *error = why;
    if (fault) *fault = f;
    return false;
  }
  // Same format on both sides, so what libv4lconvert applies is the correction it reported above.
  if (mend && v4lconvert_convert(data_, &rgb, &rgb, rows_.data(), static_cast<int>(whole),
                                 reinterpret_cast<unsigned char*>(spare_.data()),
                                 static_cast<int>(whole)) < static_cast<int>(whole)) {
    if (error) *error = converter_text(data_);
    if (fault) *fault = FrameFault::Unconverted;
    return false;
  }
  return true;
}

// spare_ is cut to the exact RGB size before the swap, so out->rgb holds exactly width * 3 *
// height bytes and spare_ takes the frame's old buffer for reuse.
void PixelConverter::hand_over(const SourceFormat& src, Frame* out) {
  spare_.resize(qsizetype(src.width) * 3 * src.height);
  out->width = src.width;
  out->height = src.height;
  std::swap(out->rgb, spare_);
}

// The lowest byte becomes the first character; trimmed drops padding spaces a short code carries.
QString fourcc_text(std::uint32_t fourcc) {
  QString s;
  for (int i = 0; i < 4; ++i) s += QChar(char((fourcc >> (8 * i)) & 0xFF));
  return s.trimmed();
}

}  // namespace wren::capture
