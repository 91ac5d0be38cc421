/*
 * Turns the test pattern into the bytes a camera would put in a buffer. camera_frame converts
 * pattern_rgb's pixels into each uncompressed layout, or returns pattern_jpeg for MJPEG and JPEG.
 * spoilt_jpeg builds the damaged JPEG that a DeviceConfig's jpeg_* keys describe by chaining the
 * jpeg_edit functions. bytes_per_line, first_plane_size and size_image share one layout model, so
 * the sizes S_FMT reports, the buffers allocated and the offsets camera_frame writes to all agree.
 */
#include "frames.h"

#include <linux/videodev2.h>

#include <algorithm>
#include <cmath>

#include "jpeg_edit.h"
#include "pattern.h"

namespace emulated_v4l2 {
namespace {

// Filler for bytes the layout leaves unused, such as row padding; the jpeg_trailer bytes take this
// value as well.
constexpr std::uint8_t kJunk = 0xA5;

// Rounds to the nearest integer and then clamps, e.g. -0.4 gives 0 and 255.6 gives 255.
std::uint8_t clamp(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Full-range YCbCr of BT.601, as JPEG has it.
void to_yuv(const std::uint8_t* rgb, std::uint8_t* y, std::uint8_t* u, std::uint8_t* v) {
  // White (255, 255, 255) gives Y 255, U 128 and V 128, since the U and V weights of the three
  // channels each sum to zero.
  const double r = rgb[0], g = rgb[1], b = rgb[2];
  *y = clamp(0.299 * r + 0.587 * g + 0.114 * b);
  *u = clamp(128 - 0.168736 * r - 0.331264 * g + 0.5 * b);
  *v = clamp(128 + 0.5 * r - 0.418688 * g - 0.081312 * b);
}

}  // namespace

std::vector<std::uint8_t> spoilt_jpeg(const DeviceConfig& c, std::uint32_t w, std::uint32_t h) {
  // An empty result tells the caller to send the normal frame instead.
  if (!c.jpeg_cut && !c.jpeg_trailer && !c.jpeg_image.width && !c.jpeg_header.width &&
      !c.jpeg_no_huffman && !c.jpeg_no_quantization && !c.jpeg_huffman_dropped && !c.jpeg_pad &&
      !c.jpeg_restarts && !c.jpeg_mirrored && !c.jpeg_repeat &&
      c.jpeg_scans == JpegMaking::Scans::One)
    return {};
  JpegMaking making;
  making.scans = c.jpeg_scans;
  // Padding goes before restart markers, so jpeg_pad switches them on even without jpeg_restarts.
  making.restarts = c.jpeg_pad > 0 || c.jpeg_restarts;
  // A dropped table has to be an optimised one: the frame is coded with it, and step 338 then
  // removes it.
  making.optimised = c.jpeg_huffman_dropped;
  making.mirrored = c.jpeg_mirrored;
  std::vector<std::uint8_t> jpeg =
      c.jpeg_image.width ? pattern_jpeg(c.jpeg_image.width, c.jpeg_image.height, making)
                         : pattern_jpeg(w, h, making);
  if (c.jpeg_header.width) set_jpeg_header_size(jpeg, c.jpeg_header.width, c.jpeg_header.height);
  // The edits run in this order, so each offset applies to the result of the steps before it:
  // jpeg_repeat_at counts bytes after the table removal, and jpeg_cut counts bytes after padding
  // and scan cutting.
  if (c.jpeg_no_huffman || c.jpeg_huffman_dropped) jpeg = without_segments(jpeg, 0xC4);
  if (c.jpeg_repeat) jpeg = with_bytes_repeated(jpeg, c.jpeg_repeat_at, c.jpeg_repeat);
  if (c.jpeg_no_quantization) jpeg = without_segments(jpeg, 0xDB);
  if (c.jpeg_pad) jpeg = padded_before_markers(jpeg, c.jpeg_pad);
  if (c.jpeg_scans_kept) jpeg = cut_after_scans(jpeg, c.jpeg_scans_kept);
  // A cut shorter than the frame is applied, and a longer one is ignored: a cut at 6000 of a
  // 9000-byte frame gives 6000 bytes plus FF D9, which is 6002 bytes.
  if (c.jpeg_cut && c.jpeg_cut < jpeg.size()) {
    jpeg.resize(c.jpeg_cut);
    jpeg.push_back(0xFF);
    jpeg.push_back(0xD9);
  }
  // The trailer is appended last, after the end marker, and zero trailer bytes append nothing.
  jpeg.insert(jpeg.end(), c.jpeg_trailer, kJunk);
  return jpeg;
}

// For the planar formats this counts only the luma plane; size_image adds the chroma planes
// separately.
std::uint32_t bytes_per_pixel(std::uint32_t fourcc) {
  switch (fourcc) {
    case V4L2_PIX_FMT_GREY:
    case V4L2_PIX_FMT_YUV420:
    case V4L2_PIX_FMT_NV12:
      return 1;
    case V4L2_PIX_FMT_YUYV:
    case V4L2_PIX_FMT_UYVY:
    case V4L2_PIX_FMT_Z16:
      return 2;
    case V4L2_PIX_FMT_RGB24:
      return 3;
    default:
      return 0;
  }
}

bool compressed(std::uint32_t fourcc) {
  return fourcc == V4L2_PIX_FMT_MJPEG || fourcc == V4L2_PIX_FMT_JPEG;
}

namespace {

bool planar(std::uint32_t fourcc) {
  return fourcc == V4L2_PIX_FMT_YUV420 || fourcc == V4L2_PIX_FMT_NV12;
}

// The chroma planes of the planar formats: row length, rows, planes.
std::uint32_t chroma_line(std::uint32_t fourcc, std::uint32_t bpl) {
  // The chroma row is derived from the padded luma row: bpl 641 gives 321 for YU12 and 2 * 321 =
  // 642 for NV12.
  return fourcc == V4L2_PIX_FMT_NV12 ? 2 * ((bpl + 1) / 2) : (bpl + 1) / 2;
}
std::uint32_t chroma_planes(std::uint32_t fourcc) {
  // Two chroma planes for YU12 (U then V), one interleaved plane for NV12, and none for packed
  // formats.
  return fourcc == V4L2_PIX_FMT_YUV420 ? 2 : planar(fourcc) ? 1 : 0;
}

}  // namespace

std::uint32_t bytes_per_line(std::uint32_t fourcc, std::uint32_t w, std::uint32_t padding) {
  // Padding is added once per row, after the pixels. Compressed formats report 0, as they have no
  // rows.
  return compressed(fourcc) ? 0 : w * bytes_per_pixel(fourcc) + padding;
}

std::uint32_t first_plane_size(std::uint32_t fourcc, std::uint32_t w, std::uint32_t h,
                               std::uint32_t padding) {
  // A compressed frame is at most as large as the same frame in YUYV.
  return compressed(fourcc) ? w * h * 2 : bytes_per_line(fourcc, w, padding) * h;
}

// For YU12 at 640x480 with no padding: 640 * 480 = 307200 bytes of luma, plus 2 planes of 320 *
// 240 = 153600, giving 460800 in all. With an odd height of 481, (481 + 1) / 2 gives 241 chroma
// rows.
std::uint32_t size_image(std::uint32_t fourcc, std::uint32_t w, std::uint32_t h,
                         std::uint32_t padding) {
  const std::uint32_t bpl = bytes_per_line(fourcc, w, padding);
  return first_plane_size(fourcc, w, h, padding) +
         chroma_planes(fourcc) * chroma_line(fourcc, bpl) * ((h + 1) / 2);
}

std::vector<std::uint8_t> camera_frame(const DeviceConfig& config, std::uint32_t fourcc,
                                       std::uint32_t w, std::uint32_t h, std::int64_t number) {
  // The padding key does not apply here. jpeg_no_huffman makes even the unspoilt frames use
  // optimised tables.
  if (compressed(fourcc))
    return pattern_jpeg(w, h, {.optimised = config.jpeg_no_huffman, .number = number});
  std::vector<std::uint8_t> picture = pattern_rgb(w, h);
  // The number is painted into the RGB picture before conversion, so it shows in every layout.
  if (number >= 0) paint_number(picture, w, std::uint32_t(number));
  const std::uint32_t padding = config.padding;
  const std::uint32_t bpl = bytes_per_line(fourcc, w, padding);
  // The buffer starts as all junk, and only the bytes the loops below write replace it.
  std::vector<std::uint8_t> out(size_image(fourcc, w, h, padding), kJunk);
  // The chroma planes follow the first plane; each sample is that of its cell's first pixel.
  std::uint8_t* const chroma = out.data() + std::size_t(bpl) * h;
  // cplane is the size of one chroma plane; the V plane of YU12 starts cplane bytes after U.
  const std::uint32_t cline = chroma_line(fourcc, bpl), cplane = cline * ((h + 1) / 2);
  for (std::uint32_t y = 0; y < h; ++y) {
    std::uint8_t* row = out.data() + std::size_t(y) * bpl;
    for (std::uint32_t x = 0; x < w; ++x) {
      const std::uint8_t* rgb = picture.data() + (std::size_t(y) * w + x) * 3;
      std::uint8_t Y, U, V;
      to_yuv(rgb, &Y, &U, &V);
      // The chroma row shared by this pair of pixel rows.
      std::uint8_t* cell = chroma + std::size_t(y / 2) * cline;
      const bool first_of_cell = x % 2 == 0 && y % 2 == 0;
      switch (fourcc) {
        case V4L2_PIX_FMT_YUYV:
          // Y0 U Y1 V: U of the pair's first pixel, V of its second; the blocks are whole
          // pairs wide, so both pixels have the same colour.
          row[2 * x] = Y;
          row[2 * x + 1] = (x % 2 == 0) ? U : V;
          break;
        case V4L2_PIX_FMT_UYVY:  // U Y0 V Y1
          row[2 * x + 1] = Y;
          row[2 * x] = (x % 2 == 0) ? U : V;
          break;
        case V4L2_PIX_FMT_YUV420:  // Y plane, then U, then V
          row[x] = Y;
          if (first_of_cell) {
            // One U and one V sample for each two by two cell, at column x / 2 of its plane.
            cell[x / 2] = U;
            cell[cplane + x / 2] = V;
          }
          break;
        case V4L2_PIX_FMT_NV12:  // Y plane, then U V pairs
          row[x] = Y;
          if (first_of_cell) {
            // x is even here, so cell[x] and cell[x + 1] are the U V pair of column pair x / 2.
            cell[x] = U;
            cell[x + 1] = V;
          }
          break;
        case V4L2_PIX_FMT_GREY:
          row[x] = Y;
          break;
        case V4L2_PIX_FMT_RGB24:
          std::copy(rgb, rgb + 3, row + 3 * x);
          break;
        case V4L2_PIX_FMT_Z16: {  // a depth in millimetres, little-endian
          // A ramp that ignores the pattern: x = 10, y = 20 gives depth 530 (0x212), stored as
          // 0x12, 0x02.
          const std::uint32_t depth = 500 + x + y;
          row[2 * x] = std::uint8_t(depth & 0xFF);
          row[2 * x + 1] = std::uint8_t(depth >> 8);
          break;
        }
      }
    }
  }
  return out;
}

}  // namespace emulated_v4l2
