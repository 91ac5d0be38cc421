// Motion-JPEG frames with bytes repeated or lost inside their data, as when a USB packet comes
// twice or goes missing: how many of them a decoder cannot tell from a whole frame at all
// (libjpeg decodes them without a word, into a garbled picture), how many it decodes saying only
// that it skipped bytes before a marker, and how many of those wren's decoder takes for a whole
// frame although their picture is garbled (it should be none). Frames of 1280 x 720 with a
// restart marker after each row of blocks: the emulated camera's pattern, the same with a fine
// grain as a picture of a scene has, and both padded with three zero bytes before each marker.
// Run by hand: build-bench/bench/wren/jpeg_repeat_bench [places] [random edits] [picture]
//   places: at how many places of a frame's data, evenly spread, a byte is repeated, and one
//           lost (default 30000: every place of the pattern's data, every few of the grain's)
//   random edits: how many times two bytes are repeated at a random place (default 2000)
//   picture: only the pictures whose name holds this text
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// After <cstdio>: it needs size_t and FILE declared.
#include <jerror.h>
#include <jpeglib.h>

#include "jpeg_edit.h"
#include "pattern.h"
#include "wren/capture/jpeg_decoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr int kWidth = 1280, kHeight = 720;

// libjpeg with its defaults, every warning noted.
struct Plain {
  jpeg_error_mgr mgr{};  // first: libjpeg hands back its address
  std::jmp_buf jump{};
  bool skipped = false, other = false;
};

[[noreturn]] void plain_error(j_common_ptr c) {
  std::longjmp(reinterpret_cast<Plain*>(c->err)->jump, 1);
}
void plain_message(j_common_ptr c, int level) {
  if (level >= 0) return;
  auto* p = reinterpret_cast<Plain*>(c->err);
  (c->err->msg_code == JWRN_EXTRANEOUS_DATA ? p->skipped : p->other) = true;
}

enum class Heard { Error, Nothing, OnlySkipped, Other };

Heard decode_plain(const Bytes& jpeg, Bytes* rgb) {
  auto* p = new Plain;
  jpeg_decompress_struct d{};
  d.err = jpeg_std_error(&p->mgr);
  p->mgr.error_exit = plain_error;
  p->mgr.emit_message = plain_message;
  Heard heard = Heard::Error;
  if (!setjmp(p->jump)) {
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    rgb->assign(std::size_t(d.output_width) * d.output_height * 3, 0);
    while (d.output_scanline < d.output_height) {
      JSAMPROW row = rgb->data() + std::size_t(d.output_scanline) * d.output_width * 3;
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    heard = p->other ? Heard::Other : p->skipped ? Heard::OnlySkipped : Heard::Nothing;
  }
  jpeg_destroy_decompress(&d);
  delete p;
  return heard;
}

struct Tally {
  long frames = 0, silent_garbled = 0, skipped = 0, skipped_garbled = 0, accepted_garbled = 0,
       accepted_whole = 0;
};

// The entropy-coded data: from the end of the first scan header to the end marker.
std::pair<std::size_t, std::size_t> data_range(const Bytes& j) {
  for (std::size_t i = 2; i + 3 < j.size(); ++i)
    if (j[i] == 0xFF && j[i + 1] == 0xDA)
      return {i + 2 + ((std::size_t(j[i + 2]) << 8) | j[i + 3]), j.size() - 2};
  return {0, 0};
}

void judge(const Bytes& frame, const Bytes& whole, wren::capture::JpegDecoder& decoder, Tally* t) {
  ++t->frames;
  Bytes plain;
  const Heard heard = decode_plain(frame, &plain);
  if (heard == Heard::Nothing && plain != whole) ++t->silent_garbled;
  if (heard != Heard::OnlySkipped) return;
  ++t->skipped;
  const bool garbled = plain != whole;
  if (garbled) ++t->skipped_garbled;
  Bytes rgb(std::size_t(kWidth) * kHeight * 3);
  if (decoder.decode(frame.data(), frame.size(), kWidth, kHeight, rgb.data(), nullptr) !=
      wren::capture::FrameFault::None)
    return;
  ++(garbled ? t->accepted_garbled : t->accepted_whole);
}

void print(const char* picture, const char* edit, const Tally& t) {
  std::printf("%-26s %-24s %7ld %9ld %8ld %9ld %9ld %8ld\n", picture, edit, t.frames,
              t.silent_garbled, t.skipped, t.skipped_garbled, t.accepted_garbled, t.accepted_whole);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const long places = argc > 1 ? std::max(1L, std::atol(argv[1])) : 30000;
  const long randoms = argc > 2 ? std::max(0L, std::atol(argv[2])) : 2000;
  const std::string only = argc > 3 ? argv[3] : "";
  using emulated_v4l2::JpegMaking;
  struct Picture {
    const char* name;
    JpegMaking making;
    std::size_t pad;
  } pictures[] = {
      {"pattern, restarts", {.restarts = true}, 0},
      {"grain, restarts", {.restarts = true, .textured = true}, 0},
      {"pattern, restarts, pad 3", {.restarts = true}, 3},
      {"grain, restarts, pad 3", {.restarts = true, .textured = true}, 3},
  };
  std::printf("%-26s %-24s %7s %9s %8s %9s %9s %8s\n", "picture", "edit", "frames", "silent,g",
              "skipped", "skipped,g", "taken,g", "taken,w");
  std::printf(
      "  silent,g: libjpeg says nothing, picture garbled; skipped: it says only that it\n"
      "  skipped bytes; ,g of those garbled; taken: wren's decoder takes the frame as\n"
      "  whole, g garbled (should be 0), w its picture is the whole frame's\n");
  wren::capture::JpegDecoder decoder;
  for (const Picture& p : pictures) {
    if (std::string(p.name).find(only) == std::string::npos) continue;
    Bytes jpeg = emulated_v4l2::pattern_jpeg(kWidth, kHeight, p.making);
    if (p.pad) jpeg = emulated_v4l2::padded_before_markers(jpeg, p.pad);
    Bytes whole;
    if (const Heard h = decode_plain(jpeg, &whole); h != Heard::Nothing && h != Heard::OnlySkipped)
      return 1;
    const auto [from, to] = data_range(jpeg);
    Tally repeated, lost, twice;
    const std::size_t stride = (to - from + std::size_t(places) - 1) / std::size_t(places);
    for (std::size_t at = from; at < to; at += stride) {
      judge(emulated_v4l2::with_bytes_repeated(jpeg, at, 1), whole, decoder, &repeated);
      Bytes cut = jpeg;
      cut.erase(cut.begin() + std::ptrdiff_t(at));
      judge(cut, whole, decoder, &lost);
    }
    std::mt19937 random(49);
    std::uniform_int_distribution<std::size_t> place(from, to - 2);
    for (long i = 0; i < randoms; ++i)
      judge(emulated_v4l2::with_bytes_repeated(jpeg, place(random), 2), whole, decoder, &twice);
    const std::string every = stride == 1 ? "each place" : "every " + std::to_string(stride) + "th";
    print(p.name, ("a byte twice, " + every).c_str(), repeated);
    print(p.name, ("a byte lost, " + every).c_str(), lost);
    print(p.name, "two bytes twice, random", twice);
  }
  return 0;
}
