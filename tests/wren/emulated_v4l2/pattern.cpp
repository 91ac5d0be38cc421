/*
 * Draws the test picture and encodes it as JPEG with libjpeg. pattern_pixel gives each pixel its
 * block's colour, and pattern_rgb fills a packed RGB buffer with it. pattern_jpeg takes that
 * buffer, may mirror it, add grain and paint a frame number with paint_number, then compresses it
 * as JpegMaking asks. read_number gets the number back from decoded RGB.
 */
#include "pattern.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// After <cstdio>: it needs size_t and FILE declared.
#include <jpeglib.h>

namespace emulated_v4l2 {

void pattern_pixel(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                   std::uint8_t rgb[3]) {
  // The block index runs row by row from 0 to 39: at 640 x 480, pixel (100, 200) is in row
  // 200*5/480 = 2 and column 100*8/640 = 1, so i = 17.
  const std::uint32_t i = (y * kRows / h) * kColumns + x * kColumns / w;
  // Mid-range colours, away from the ends where YUV clips; any two differ by 43 or more in
  // one of their components.
  rgb[0] = std::uint8_t(48 + i * 4);
  rgb[1] = std::uint8_t(48 + (i * 43 + 40) % 160);
  rgb[2] = std::uint8_t(48 + (i * 131 + 80) % 160);
}

std::vector<std::uint8_t> pattern_rgb(std::uint32_t w, std::uint32_t h) {
  std::vector<std::uint8_t> out(std::size_t(w) * h * 3);
  std::uint8_t* p = out.data();
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x, p += 3) pattern_pixel(x, y, w, h, p);
  return out;
}

namespace {

constexpr std::uint32_t kBits = 16, kSquare = 16;
constexpr std::uint8_t kLight = 232, kDark = 24;

}  // namespace

void paint_number(std::vector<std::uint8_t>& rgb, std::uint32_t w, std::uint32_t number) {
  for (std::uint32_t bit = 0; bit < kBits; ++bit) {
    // Bits go out highest first, so the number 5 lights only the squares of bits 13 and 15, at x
    // 208 to 223 and 240 to 255.
    const std::uint8_t v = (number >> (kBits - 1 - bit)) & 1 ? kLight : kDark;
    for (std::uint32_t y = 0; y < kSquare; ++y)
      for (std::uint32_t x = bit * kSquare; x < (bit + 1) * kSquare; ++x)
        std::fill_n(rgb.begin() + (std::size_t(y) * w + x) * 3, 3, v);
  }
}

std::uint32_t read_number(const std::uint8_t* rgb, std::uint32_t w) {
  std::uint32_t number = 0;
  for (std::uint32_t bit = 0; bit < kBits; ++bit) {
    const std::uint8_t* centre =
        rgb + (std::size_t(kSquare / 2) * w + bit * kSquare + kSquare / 2) * 3;
    // All three components were painted alike, so only green is read, at the centre of each
    // square, against the midpoint (232 + 24) / 2 = 128.
    number = (number << 1) | (centre[1] > (kLight + kDark) / 2 ? 1 : 0);
  }
  return number;
}

std::vector<std::uint8_t> pattern_jpeg(std::uint32_t w, std::uint32_t h, const JpegMaking& making) {
  std::vector<std::uint8_t> rgb = pattern_rgb(w, h);
  if (making.mirrored)
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w / 2; ++x)
        std::swap_ranges(rgb.begin() + (std::size_t(y) * w + x) * 3,
                         rgb.begin() + (std::size_t(y) * w + x) * 3 + 3,
                         rgb.begin() + (std::size_t(y) * w + (w - 1 - x)) * 3);
  if (making.textured) {
    // The same grain every time: a fixed sequence, up to 12 either way of each component.
    std::uint32_t seed = 12345;
    for (std::uint8_t& v : rgb) {
      // The pattern's components lie between 48 and 207, so grain of -12 to +12 never wraps the
      // uint8_t.
      seed = seed * 1103515245u + 12345u;
      v = std::uint8_t(int(v) + int((seed >> 16) % 25) - 12);
    }
  }
  if (making.number >= 0) paint_number(rgb, w, std::uint32_t(making.number));
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Given a null buffer, libjpeg allocates the output with malloc, so the bytes are copied out and
  // then freed with std::free below.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so it must come after that is set, and the quality and
  // sampling settings must come after it, or it would overwrite them.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  // Full-resolution colour (4:4:4): the block edges lie on JPEG block edges, so every pixel
  // decodes to its own colour, none smeared into its neighbour's.
  if (!making.subsampled)
    for (int i = 0; i < c.num_components; ++i)
      c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  // Each entry is one scan of a single component over coefficients 0 to 63, with no successive
  // approximation; it is static because libjpeg keeps the pointer until compression finishes.
  static const jpeg_scan_info kComponentScans[] = {{1, {0}, 0, DCTSIZE2 - 1, 0, 0},
                                                   {1, {1}, 0, DCTSIZE2 - 1, 0, 0},
                                                   {1, {2}, 0, DCTSIZE2 - 1, 0, 0}};
  switch (making.scans) {
    case JpegMaking::Scans::One:
      break;
    case JpegMaking::Scans::Components:
      c.scan_info = kComponentScans;
      c.num_scans = 3;
      break;
    case JpegMaking::Scans::Progressive:
      jpeg_simple_progression(&c);
      break;
  }
  c.optimize_coding = making.optimised ? TRUE : FALSE;
  if (making.restarts) c.restart_in_rows = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < h) {
    JSAMPROW row = rgb.data() + std::size_t(c.next_scanline) * w * 3;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<std::uint8_t> jpeg(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return jpeg;
}

}  // namespace emulated_v4l2
