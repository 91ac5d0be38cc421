// The CPU time wren's decoder takes for one Motion-JPEG frame of the emulated camera's pattern,
// at 640 x 480 and 1280 x 720: plain, with restart markers, and padded with three zero bytes
// before each marker, so that libjpeg reports skipped bytes and the frame's data is walked to
// tell them from fill (see jpeg_fill.h); the walk alone too. The pattern as it is, and with a
// fine grain, as a picture of a scene has. The median of `rounds` rounds of 100 frames, in
// microseconds of the thread's CPU time, so that other programs on the machine count less than
// in the preview bench.
// Run by hand: build-bench/bench/wren/jpeg_decode_bench [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <vector>

#include "jpeg_edit.h"
#include "pattern.h"
#include "wren/capture/jpeg_decoder.h"
#include "wren/capture/jpeg_fill.h"

namespace {

double thread_cpu_us() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// The median, least and most microseconds of one call.
void measure(const char* what, int rounds, const std::function<bool()>& once) {
  constexpr int kFrames = 100;
  std::vector<double> per_frame;
  for (int r = 0; r < rounds; ++r) {
    const double start = thread_cpu_us();
    for (int i = 0; i < kFrames; ++i)
      if (!once()) {
        std::printf("%-40s failed\n", what);
        return;
      }
    per_frame.push_back((thread_cpu_us() - start) / kFrames);
  }
  std::sort(per_frame.begin(), per_frame.end());
  std::printf("%-44s %6.0f us CPU a frame (%.0f-%.0f)\n", what, per_frame[per_frame.size() / 2],
              per_frame.front(), per_frame.back());
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  using emulated_v4l2::JpegMaking;
  std::printf("%d rounds of 100 frames each\n", rounds);
  for (const auto& [w, h] : {std::pair{640, 480}, std::pair{1280, 720}}) {
    for (const bool grain : {false, true}) {
      const std::vector<std::uint8_t> plain =
          emulated_v4l2::pattern_jpeg(w, h, {.textured = grain});
      const std::vector<std::uint8_t> restarts =
          emulated_v4l2::pattern_jpeg(w, h, {.restarts = true, .textured = grain});
      const std::vector<std::uint8_t> padded = emulated_v4l2::padded_before_markers(restarts, 3);
      std::vector<std::uint8_t> rgb(std::size_t(w) * h * 3);
      wren::capture::JpegDecoder decoder;
      auto decode = [&](const std::vector<std::uint8_t>& j) {
        return [&] {
          return decoder.decode(j.data(), j.size(), w, h, rgb.data(), nullptr) ==
                 wren::capture::FrameFault::None;
        };
      };
      char name[80];
      const char* kind = grain ? "grain" : "pattern";
      std::snprintf(name, sizeof name, "%4dx%-4d %-7s plain (%zu bytes)", w, h, kind, plain.size());
      measure(name, rounds, decode(plain));
      std::snprintf(name, sizeof name, "%4dx%-4d %-7s restarts", w, h, kind);
      measure(name, rounds, decode(restarts));
      std::snprintf(name, sizeof name, "%4dx%-4d %-7s restarts, padded", w, h, kind);
      measure(name, rounds, decode(padded));
      std::snprintf(name, sizeof name, "%4dx%-4d %-7s   of which the walk", w, h, kind);
      measure(name, rounds,
              [&] { return wren::capture::jpeg_fill(padded.data(), padded.size(), w, h).whole; });
    }
  }
  return 0;
}
