#include "wren/capture/jpeg_decoder.h"

#include <gtest/gtest.h>
#include <jerror.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include "jpeg_edit.h"
#include "pattern.h"
#include "tests/wren/encoded_frames.h"

namespace wren::capture {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kWidth = 640, kHeight = 480;

// A JPEG of whole blocks of one colour loses only rounding.
int deviation(const Bytes& rgb, int width, int height) {
  const Bytes want = emulated_v4l2::pattern_rgb(width, height);
  int worst = 0;
  for (std::size_t i = 0; i < want.size(); ++i)
    worst = std::max(worst, std::abs(int(rgb[i]) - int(want[i])));
  return worst;
}

Bytes cut_with_end_marker(Bytes jpeg, std::size_t n) {
  jpeg.resize(n);
  jpeg.push_back(0xFF);
  jpeg.push_back(0xD9);
  return jpeg;
}

using emulated_v4l2::JpegMaking;

Bytes made(const JpegMaking& making) {
  return emulated_v4l2::pattern_jpeg(kWidth, kHeight, making);
}

struct DecodeCase {
  const char* name;
  std::function<Bytes(const Bytes& good)> frame;
  std::optional<FrameFault> fault;  // none: damaged or incomplete
};

std::vector<DecodeCase> cases() {
  using F = FrameFault;
  return {
      {"whole", [](const Bytes& g) { return g; }, F::None},
      {"non-zero bytes after the end",
       [](Bytes g) {
         g.insert(g.end(), 256, 0xA5);
         return g;
       },
       F::None},
      {"zeros after the end",
       [](Bytes g) {
         g.insert(g.end(), 4096, 0);
         return g;
       },
       F::None},
      {"without its Huffman tables",
       [](const Bytes& g) { return emulated_v4l2::without_segments(g, 0xC4); }, F::None},
      // Some cameras pad their data before a marker; libjpeg skips the padding.
      {"padded before its restart and end markers",
       [](const Bytes&) {
         return emulated_v4l2::padded_before_markers(made({.restarts = true}), 3);
       },
       F::None},
      {"padded before its end marker",
       [](const Bytes& g) { return emulated_v4l2::padded_before_markers(g, 16); }, F::None},
      // libjpeg skips one byte of padding before a restart marker silently, and counts it with
      // the bytes it skips later.
      {"padded by one byte before its restart and end markers",
       [](const Bytes&) {
         return emulated_v4l2::padded_before_markers(made({.restarts = true}), 1);
       },
       F::None},
      {"padded by eight bytes before its restart and end markers",
       [](const Bytes&) {
         return emulated_v4l2::padded_before_markers(made({.restarts = true}), 8);
       },
       F::None},
      // A USB packet that arrived twice: libjpeg decodes the picture from the first bytes and
      // skips what is left before the next marker, image data, not padding.
      {"a packet repeated before its end marker",
       [](const Bytes& g) { return emulated_v4l2::with_bytes_repeated(g, 4000, 3072); },
       F::JpegDamaged},
      {"a packet repeated before its end marker, then padded",
       [](const Bytes& g) {
         return emulated_v4l2::padded_before_markers(
             emulated_v4l2::with_bytes_repeated(g, 4000, 3072), 8);
       },
       F::JpegDamaged},
      {"bytes repeated inside a restart interval",
       [](const Bytes&) {
         return emulated_v4l2::with_bytes_repeated(made({.restarts = true}), 5000, 16);
       },
       F::JpegDamaged},
      {"bytes repeated inside a restart interval, then padded",
       [](const Bytes&) {
         return emulated_v4l2::padded_before_markers(
             emulated_v4l2::with_bytes_repeated(made({.restarts = true}), 8000, 16), 3);
       },
       F::JpegDamaged},
      // Data coded with tables the frame does not bring: the standard ones read it all wrong.
      {"coded with optimised tables it does not bring",
       [](const Bytes&) {
         return emulated_v4l2::without_segments(made({.optimised = true}), 0xC4);
       },
       std::nullopt},
      {"coded with optimised tables it does not bring, with restart markers",
       [](const Bytes&) {
         return emulated_v4l2::without_segments(made({.optimised = true, .restarts = true}), 0xC4);
       },
       std::nullopt},
      {"padded, with a bad code in its data",
       [](const Bytes&) {
         Bytes b = emulated_v4l2::padded_before_markers(made({.restarts = true}), 3);
         for (std::size_t i = b.size() / 2; i < b.size() / 2 + 64; i += 2) {
           b[i] = 0xFF;
           b[i + 1] = 0x00;
         }
         return b;
       },
       std::nullopt},
      {"padded, cut at half with an end marker",
       [](const Bytes&) {
         const Bytes b = emulated_v4l2::padded_before_markers(made({.restarts = true}), 3);
         return cut_with_end_marker(b, b.size() / 2);
       },
       F::JpegIncomplete},
      // Standard tables in place of the missing ones would give a picture, every pixel wrong.
      {"without its quantization tables",
       [](const Bytes& g) { return emulated_v4l2::without_segments(g, 0xDB); }, F::JpegDamaged},
      {"without its last byte", [](const Bytes& g) { return Bytes(g.begin(), g.end() - 1); },
       F::JpegIncomplete},
      {"without its end marker", [](const Bytes& g) { return Bytes(g.begin(), g.end() - 2); },
       F::JpegIncomplete},
      {"cut in half", [](const Bytes& g) { return Bytes(g.begin(), g.begin() + g.size() / 2); },
       F::JpegIncomplete},
      {"cut at 1000 with an end marker",
       [](const Bytes& g) { return cut_with_end_marker(g, 1000); }, F::JpegIncomplete},
      {"cut at half with an end marker",
       [](const Bytes& g) { return cut_with_end_marker(g, g.size() / 2); }, F::JpegIncomplete},
      {"cut 16 bytes before the end with an end marker",
       [](const Bytes& g) { return cut_with_end_marker(g, g.size() - 18); }, F::JpegIncomplete},
      {"a smaller picture under this size's header",
       [](const Bytes&) {
         Bytes small = emulated_v4l2::pattern_jpeg(kWidth / 2, kHeight / 2);
         emulated_v4l2::set_jpeg_header_size(small, kWidth, kHeight);
         return small;
       },
       F::JpegIncomplete},
      {"a picture of another size",
       [](const Bytes&) { return emulated_v4l2::pattern_jpeg(kWidth / 2, kHeight / 2); },
       F::JpegSize},
      {"only its start marker",
       [](const Bytes&) {
         return Bytes{0xFF, 0xD8};
       },
       F::JpegIncomplete},
      // libjpeg looks for the next marker until the data runs out.
      {"junk after its start marker",
       [](const Bytes&) {
         Bytes b{0xFF, 0xD8};
         b.insert(b.end(), 5000, 0x3C);
         return b;
       },
       F::JpegIncomplete},
      // Stuffed FF bytes: a run of one bits that is no Huffman code. Where the decoder notices
      // depends on how it resynchronises: at once, or when the data runs out.
      {"a bad code in its data",
       [](Bytes g) {
         for (std::size_t i = g.size() / 3; i < g.size() / 3 + 64; i += 2) {
           g[i] = 0xFF;
           g[i + 1] = 0x00;
         }
         return g;
       },
       std::nullopt},
  };
}

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class JpegDecode : public ::testing::TestWithParam<DecodeCase> {
 protected:
  static const Bytes& good() {
    static const Bytes jpeg = emulated_v4l2::pattern_jpeg(kWidth, kHeight);
    return jpeg;
  }
};

TEST_P(JpegDecode, WholeOnlyWhenItDecodesWithoutDamageAtTheStreamSize) {
  const DecodeCase& c = GetParam();
  const Bytes frame = c.frame(good());
  Bytes rgb(std::size_t(kWidth) * kHeight * 3);
  JpegDecoder decoder;
  QString why;
  // Twice: a failure leaves the decoder ready for the next frame.
  for (int round = 0; round < 2; ++round) {
    const FrameFault fault =
        decoder.decode(frame.data(), frame.size(), kWidth, kHeight, rgb.data(), &why);
    if (c.fault)
      EXPECT_EQ(int(fault), int(*c.fault)) << why.toStdString();
    else
      EXPECT_TRUE(fault == FrameFault::JpegDamaged || fault == FrameFault::JpegIncomplete);
    if (c.fault == FrameFault::None) {
      EXPECT_LE(deviation(rgb, kWidth, kHeight), 2);
    } else {
      EXPECT_FALSE(why.isEmpty());
    }
    const Bytes& whole = good();
    ASSERT_EQ(decoder.decode(whole.data(), whole.size(), kWidth, kHeight, rgb.data(), &why),
              FrameFault::None)
        << why.toStdString();
    EXPECT_LE(deviation(rgb, kWidth, kHeight), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, JpegDecode, ::testing::ValuesIn(cases()), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// Each frame is decoded by itself: the tables of one are not those of the next. A frame without
// Huffman tables gets the standard ones, also after one that brought optimised ones; one without
// quantization tables gets none, also after frames that brought theirs.
TEST(JpegDecoder, NothingOfOneFrameCarriesOverToTheNext) {
  const Bytes standard = emulated_v4l2::pattern_jpeg(kWidth, kHeight);
  const Bytes optimised = made({.optimised = true});
  const Bytes bare = emulated_v4l2::without_segments(standard, 0xC4);
  const Bytes no_quantization = emulated_v4l2::without_segments(standard, 0xDB);
  const Bytes want = emulated_v4l2::decode_jpeg(standard);
  ASSERT_FALSE(want.empty());
  ASSERT_NE(optimised, standard);
  struct Step {
    const Bytes* frame;
    FrameFault fault;
  } steps[] = {{&optimised, FrameFault::None},
               {&bare, FrameFault::None},
               {&no_quantization, FrameFault::JpegDamaged},
               {&optimised, FrameFault::None},
               {&no_quantization, FrameFault::JpegDamaged},
               {&bare, FrameFault::None}};
  JpegDecoder decoder;
  Bytes rgb(want.size());
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(n++);
    QString why;
    EXPECT_EQ(
        int(decoder.decode(s.frame->data(), s.frame->size(), kWidth, kHeight, rgb.data(), &why)),
        int(s.fault))
        << why.toStdString();
    if (s.fault == FrameFault::None) {
      EXPECT_EQ(rgb, want);
    }
  }
}

// A frame of several scans cut at a scan boundary, an end marker appended, decodes without a
// word from libjpeg: grey, in false colours, or (before the last refinement of a progressive
// one) close to the whole picture. Cut at any of its boundaries, it is incomplete.
TEST(JpegDecoder, AFrameCutAfterAnyOfItsScansIsIncomplete) {
  struct Kind {
    JpegMaking::Scans scans;
    unsigned count;
  } kinds[] = {{JpegMaking::Scans::Components, 3}, {JpegMaking::Scans::Progressive, 10}};
  JpegDecoder decoder;
  Bytes rgb(std::size_t(kWidth) * kHeight * 3);
  QString why;
  for (const Kind& k : kinds) {
    const Bytes whole = made({.scans = k.scans});
    ASSERT_EQ(emulated_v4l2::cut_after_scans(whole, k.count), whole);  // so many scans
    ASSERT_EQ(decoder.decode(whole.data(), whole.size(), kWidth, kHeight, rgb.data(), &why),
              FrameFault::None)
        << why.toStdString();
    EXPECT_LE(deviation(rgb, kWidth, kHeight), 2);
    for (unsigned kept = 1; kept < k.count; ++kept) {
      SCOPED_TRACE(kept);
      const Bytes cut = emulated_v4l2::cut_after_scans(whole, kept);
      ASSERT_LT(cut.size(), whole.size());
      EXPECT_EQ(decoder.decode(cut.data(), cut.size(), kWidth, kHeight, rgb.data(), &why),
                FrameFault::JpegIncomplete);
    }
  }
}

TEST(JpegDecoder, SaysWhatIsWrong) {
  const Bytes good = emulated_v4l2::pattern_jpeg(kWidth, kHeight);
  Bytes rgb(std::size_t(kWidth) * kHeight * 3);
  JpegDecoder decoder;
  QString why;
  const Bytes cut = cut_with_end_marker(good, 6000);
  decoder.decode(cut.data(), cut.size(), kWidth, kHeight, rgb.data(), &why);
  EXPECT_EQ(why, QStringLiteral("JPEG 数据不完整（6002 字节）"));
  const Bytes small = emulated_v4l2::pattern_jpeg(320, 240);
  decoder.decode(small.data(), small.size(), kWidth, kHeight, rgb.data(), &why);
  EXPECT_EQ(why, QStringLiteral("JPEG 图像是 320 x 240，不是 640 x 480"));
  const Bytes twice = emulated_v4l2::with_bytes_repeated(good, 4000, 3072);
  decoder.decode(twice.data(), twice.size(), kWidth, kHeight, rgb.data(), &why);
  EXPECT_EQ(why, QStringLiteral("JPEG 数据已损坏（14192 字节）：标记 0xd9 前多出 3064 字节"));
  const Bytes bare = emulated_v4l2::without_segments(good, 0xDB);
  decoder.decode(bare.data(), bare.size(), kWidth, kHeight, rgb.data(), &why);
  EXPECT_EQ(why, QStringLiteral("JPEG 数据已损坏（%1 字节）：缺少量化表").arg(bare.size()));
}

// Real encoder output of every kind, plain and with fill of zero bytes or 0xFF, 1 to 16 of them,
// before every restart marker and the end marker: whole, and pixel for pixel the picture libjpeg
// makes of the plain frame.
TEST(JpegDecoder, FillBeforeMarkersLeavesThePictureExact) {
  JpegDecoder decoder;
  for (const test::EncodedKind& kind : test::encoded_kinds()) {
    const Bytes plain = test::encode(kind);
    const Bytes want = emulated_v4l2::decode_jpeg(plain);
    ASSERT_FALSE(want.empty()) << kind.name;
    Bytes rgb(want.size());
    for (const std::uint8_t byte : {0x00, 0xFF}) {
      for (std::size_t n = 0; n <= 16; ++n) {
        SCOPED_TRACE(std::string(kind.name) + ", " + std::to_string(n) + " x " +
                     std::to_string(byte));
        const Bytes padded = n ? emulated_v4l2::padded_before_markers(plain, n, byte) : plain;
        QString why;
        ASSERT_EQ(
            decoder.decode(padded.data(), padded.size(), kind.width, kind.height, rgb.data(), &why),
            FrameFault::None)
            << why.toStdString();
        EXPECT_TRUE(rgb == want);
      }
    }
  }
}

// Bytes repeated inside a restart interval put the Huffman codes out of step: libjpeg finishes
// the interval early and skips its genuine last bytes before the marker, saying only that it
// skipped them, and makes a garbled picture. Where those bytes are zeros (an interval whose
// data ends in 0x00), they look like fill; they are not, and the frame is dropped. From a camera
// that pads before its markers, a frame whose codes fall back into step within the interval has
// only fill there; its codes give a run of coefficients past a block's end or a coefficient too
// long, and it is dropped all the same.
TEST(JpegDecoder, RepeatedBytesAreNoFillWhereverTheyEnd) {
  const Bytes pattern = made({.restarts = true});
  const Bytes grain = made({.restarts = true, .textured = true});
  const Bytes padded = emulated_v4l2::padded_before_markers(grain, 3);
  struct Case {
    const Bytes* frame;
    std::size_t at, length;
    bool zero_end;  // the interval's data ends in 0x00
  } cases[] = {
      {&pattern, 7010, 2, true}, {&pattern, 7053, 2, true}, {&pattern, 7129, 2, true},
      {&pattern, 7187, 2, true}, {&pattern, 7257, 2, true}, {&grain, 4978, 1, false},
      {&grain, 4993, 1, false},  {&grain, 9344, 1, false},  {&grain, 9356, 1, false},
      {&padded, 817, 1, false},  {&padded, 908, 1, false},  {&padded, 1233, 1, false},
  };
  JpegDecoder decoder;
  Bytes rgb(std::size_t(kWidth) * kHeight * 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at) + (c.frame == &pattern ? " in the pattern"
                                         : c.frame == &grain ? " in grain"
                                                             : " in padded grain"));
    const Bytes frame = emulated_v4l2::with_bytes_repeated(*c.frame, c.at, c.length);
    // What libjpeg makes of it: a garbled picture, and only a word on skipped bytes.
    std::vector<int> warnings;
    const Bytes garbled = emulated_v4l2::decode_jpeg(frame, &warnings);
    ASSERT_FALSE(warnings.empty());
    for (const int w : warnings) EXPECT_EQ(w, JWRN_EXTRANEOUS_DATA);
    EXPECT_FALSE(garbled == emulated_v4l2::decode_jpeg(*c.frame));
    if (c.zero_end) {
      const auto marker =
          std::find_if(frame.begin() + std::ptrdiff_t(c.at), frame.end() - 1,
                       [&](const std::uint8_t& b) { return b == 0xFF && (&b)[1] != 0x00; });
      EXPECT_EQ(marker[-1], 0x00);
    }
    QString why;
    EXPECT_EQ(decoder.decode(frame.data(), frame.size(), kWidth, kHeight, rgb.data(), &why),
              FrameFault::JpegDamaged)
        << why.toStdString();
  }
}

}  // namespace
}  // namespace wren::capture
