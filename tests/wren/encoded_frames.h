#pragma once
// JPEG frames as libjpeg's encoder writes them, of every kind a camera sends: baseline and
// progressive, with and without restart markers, of one scan or several, with optimised tables,
// without any (the standard ones), in full or half colour resolution, at odd sizes, plain or
// with fine grain.
#include <cstdint>
#include <vector>

#include "pattern.h"

namespace wren::test {

struct EncodedKind {
  const char* name;
  int width, height;
  emulated_v4l2::JpegMaking making;
  bool bare = false;  // its Huffman tables left out (the standard ones)
};

std::vector<EncodedKind> encoded_kinds();
std::vector<std::uint8_t> encode(const EncodedKind& kind);

}  // namespace wren::test
