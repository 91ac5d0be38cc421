#include "wren/capture/jpeg_fill.h"

#include <gtest/gtest.h>

#include "jpeg_edit.h"
#include "pattern.h"
#include "tests/wren/encoded_frames.h"

namespace wren::capture {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::encode;
using test::encoded_kinds;
using test::EncodedKind;

std::size_t count_of(const std::vector<JpegFillMarker>& markers, std::uint8_t code) {
  return std::size_t(std::count_if(markers.begin(), markers.end(), [&](const JpegFillMarker& m) {
    return m.code == code || (code == 0xD0 && m.code >= 0xD0 && m.code <= 0xD7);
  }));
}

// The walk follows every code of every scan: each interval ends in the encoder's padding right
// before its marker, and the walk reaches the end marker. A walk out of step with the data would
// stop at the first interval.
TEST(JpegFill, EncoderOutputIsWalkedToItsEndWithoutFill) {
  for (const EncodedKind& e : encoded_kinds()) {
    SCOPED_TRACE(e.name);
    const Bytes j = encode(e);
    const JpegFill fill = jpeg_fill(j.data(), j.size(), e.width, e.height);
    EXPECT_TRUE(fill.whole);
    ASSERT_FALSE(fill.markers.empty());
    EXPECT_EQ(fill.markers.back().code, 0xD9);
    for (const JpegFillMarker& m : fill.markers) EXPECT_EQ(m.counted, 0u);
    if (e.making.restarts) {
      EXPECT_GT(count_of(fill.markers, 0xD0), 8u);
    }
  }
}

// Zero bytes or 0xFF, 1 to 16 of them, before every restart marker and the end marker: fill;
// libjpeg counts the zeros as skipped, not the 0xFF bytes.
TEST(JpegFill, FillBeforeTheMarkersIsFoundAndCounted) {
  for (const EncodedKind& e : encoded_kinds()) {
    const Bytes plain = encode(e);
    for (const std::uint8_t byte : {0x00, 0xFF}) {
      for (std::size_t n = 1; n <= 16; ++n) {
        SCOPED_TRACE(std::string(e.name) + ", " + std::to_string(n) + " x " + std::to_string(byte));
        const Bytes j = emulated_v4l2::padded_before_markers(plain, n, byte);
        const JpegFill fill = jpeg_fill(j.data(), j.size(), e.width, e.height);
        EXPECT_TRUE(fill.whole);
        for (const JpegFillMarker& m : fill.markers) {
          const bool padded = m.code == 0xD9 || (m.code >= 0xD0 && m.code <= 0xD7);
          EXPECT_EQ(m.counted, padded && byte == 0 ? n : 0u) << int(m.code);
        }
      }
    }
  }
}

// What is not fill: a byte of data after where the data ended, or a 0 bit in the padding.
TEST(JpegFill, DataAfterAnIntervalsEndIsNoFill) {
  const Bytes plain = emulated_v4l2::pattern_jpeg(640, 480, {.restarts = true, .textured = true});
  const JpegFill whole = jpeg_fill(plain.data(), plain.size(), 640, 480);
  ASSERT_TRUE(whole.whole);
  // The third restart marker, and how many markers come before it.
  std::size_t k = 0, before = 0;
  for (const JpegFillMarker& m : whole.markers) {
    if (m.code == 0xD2) {
      k = m.at;
      break;
    }
    ++before;
  }
  ASSERT_GT(k, 0u);
  // The first interval whose data ends inside a byte: its padding is what the test spoils.
  std::size_t padded_at = 0;
  for (const JpegFillMarker& m : whole.markers)
    if (m.code >= 0xD0 && m.code <= 0xD7 && (plain[m.at - 1] & 1) && plain[m.at - 1] != 0xFF) {
      padded_at = m.at;
      break;
    }
  ASSERT_GT(padded_at, 0u);
  struct Case {
    const char* name;
    Bytes frame;
    std::size_t marker_at;  // the marker the walk must stop before
  } cases[] = {
      {"a stuffed 0xFF", {}, k},
      {"zeros, then a data byte", {}, k},
      {"a data byte, then zeros", {}, k},
      {"a zero bit in the padding", plain, padded_at},
  };
  cases[0].frame = plain;
  cases[0].frame.insert(cases[0].frame.begin() + std::ptrdiff_t(k), {0xFF, 0x00});
  cases[1].frame = plain;
  cases[1].frame.insert(cases[1].frame.begin() + std::ptrdiff_t(k), {0x00, 0x00, 0x12});
  cases[2].frame = plain;
  cases[2].frame.insert(cases[2].frame.begin() + std::ptrdiff_t(k), {0x12, 0x00, 0x00});
  cases[3].frame[padded_at - 1] &= 0xFE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JpegFill fill = jpeg_fill(c.frame.data(), c.frame.size(), 640, 480);
    EXPECT_FALSE(fill.whole);
    // Every marker before that one is still found, with its fill.
    ASSERT_FALSE(fill.markers.empty());
    EXPECT_LT(fill.markers.back().at, c.marker_at);
  }
}

TEST(JpegFill, FramesItCannotWalkAreNotWhole) {
  const Bytes plain = emulated_v4l2::pattern_jpeg(640, 480, {.restarts = true});
  Bytes arithmetic = plain;
  for (std::size_t i = 2; i + 1 < arithmetic.size(); ++i)
    if (arithmetic[i] == 0xFF && arithmetic[i + 1] == 0xC0) {
      arithmetic[i + 1] = 0xC9;  // arithmetic coding, which this walk does not know
      break;
    }
  EXPECT_FALSE(jpeg_fill(arithmetic.data(), arithmetic.size(), 640, 480).whole);
  EXPECT_FALSE(jpeg_fill(plain.data(), plain.size(), 320, 240).whole);      // not the size expected
  EXPECT_FALSE(jpeg_fill(plain.data(), plain.size() - 2, 640, 480).whole);  // no end marker
  EXPECT_FALSE(jpeg_fill(plain.data(), plain.size() / 2, 640, 480).whole);  // cut short
  const Bytes none;
  EXPECT_FALSE(jpeg_fill(none.data(), 0, 640, 480).whole);
}

}  // namespace
}  // namespace wren::capture
