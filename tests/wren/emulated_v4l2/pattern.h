#pragma once
// The picture every emulated camera shows: 8 x 5 blocks, each of its own colour, so that a
// picture shifted, flipped, cut short, skewed by a wrong row length or with its colours swapped
// differs from it. At 640 x 480 the blocks are 80 x 96 pixels: whole JPEG blocks, whole YUYV
// pairs.
#include <cstdint>
#include <vector>

namespace emulated_v4l2 {

constexpr int kColumns = 8, kRows = 5;

// The colour of the pixel at (x, y) of a w x h picture: red, green, blue.
void pattern_pixel(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                   std::uint8_t rgb[3]);

// The whole picture, packed RGB, top row first.
std::vector<std::uint8_t> pattern_rgb(std::uint32_t w, std::uint32_t h);

// A frame's number, painted into the top left corner of a picture at least 256 x 16 pixels:
// 16 squares of 16 x 16 pixels side by side, one bit each, highest first, light for 1 and dark
// for 0. Whole JPEG blocks, whole YUYV pairs, so it reads back through every conversion.
void paint_number(std::vector<std::uint8_t>& rgb, std::uint32_t w, std::uint32_t number);
// The number painted into a picture of width `w`.
std::uint32_t read_number(const std::uint8_t* rgb, std::uint32_t w);

// How a camera makes its JPEG frames. Made with the defaults, a frame is baseline, of one scan,
// with the standard Huffman tables.
struct JpegMaking {
  enum class Scans { One, Components, Progressive };  // Components: one scan for each
  Scans scans = Scans::One;
  bool optimised = false;    // Huffman tables of its own, made for the picture
  bool restarts = false;     // a restart marker after each row of blocks
  bool mirrored = false;     // the picture turned left to right, as when the scene changes
  bool textured = false;     // fine grain over the blocks, as a camera's picture of a scene has
  bool subsampled = false;   // colour at half the resolution each way (4:2:0), as most send
  std::int64_t number = -1;  // painted in (see paint_number); -1: none
};

// The picture as a JPEG at quality 95, in full-resolution colour (4:4:4).
std::vector<std::uint8_t> pattern_jpeg(std::uint32_t w, std::uint32_t h,
                                       const JpegMaking& making = {});

}  // namespace emulated_v4l2
