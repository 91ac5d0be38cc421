/*
 * Lists the kinds of JPEG frame the tests use, each with a name, a size and its JpegMaking
 * options, and encodes any one of them on demand.
 */
#include "tests/wren/encoded_frames.h"

#include "jpeg_edit.h"

namespace wren::test {

// The designated initialisers must follow JpegMaking's member order, and the odd sizes 641 x 481
// and 33 x 17 leave partial blocks at the right and bottom edges.
std::vector<EncodedKind> encoded_kinds() {
  using S = emulated_v4l2::JpegMaking::Scans;
  return {
      {"baseline", 640, 480, {}},
      {"restarts", 640, 480, {.restarts = true}},
      {"optimised tables, restarts", 640, 480, {.optimised = true, .restarts = true}},
      {"standard tables left out, restarts", 640, 480, {.restarts = true}, true},
      {"grain, restarts", 640, 480, {.restarts = true, .textured = true}},
      {"4:2:0, grain, restarts",
       640,
       480,
       {.restarts = true, .textured = true, .subsampled = true}},
      {"4:2:0, odd size, restarts", 641, 481, {.restarts = true, .subsampled = true}},
      {"odd size", 33, 17, {.textured = true}},
      {"a scan for each component, restarts", 640, 480, {.scans = S::Components, .restarts = true}},
      {"progressive", 640, 480, {.scans = S::Progressive, .textured = true}},
      {"progressive, restarts",
       640,
       480,
       {.scans = S::Progressive, .restarts = true, .textured = true}},
      {"progressive, 4:2:0, odd size, restarts",
       641,
       481,
       {.scans = S::Progressive, .restarts = true, .textured = true, .subsampled = true}},
  };
}

std::vector<std::uint8_t> encode(const EncodedKind& kind) {
  std::vector<std::uint8_t> j = emulated_v4l2::pattern_jpeg(
      std::uint32_t(kind.width), std::uint32_t(kind.height), kind.making);
  // Only the kind with bare set goes through without_segments with 0xC4, the JPEG marker of
  // Huffman table segments.
  return kind.bare ? emulated_v4l2::without_segments(j, 0xC4) : j;
}

}  // namespace wren::test
