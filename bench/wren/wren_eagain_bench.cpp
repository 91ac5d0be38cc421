// A camera that keeps waking wren without a frame to hand over (poll says readable, VIDIOC_DQBUF
// answers EAGAIN): the CPU time the real wren spends a second meanwhile, beside that of a camera
// that streams normally (Motion-JPEG 640 x 480, 30 frames a second, preview on). The storm
// starts after the fifth frame; it is measured for 3 s from 0.3 s after the first picture,
// before wren gives the stream up. Each case runs `runs` times; median and range.
// Run by hand: build-bench/bench/wren/wren_eagain_bench [runs]
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/wren/wren_run_rate.h"

namespace {

constexpr int kSettleMs = 300, kSeconds = 3;

void measure(const char* name, const QByteArray& camera, int runs) {
  std::vector<double> process, thread;
  for (int i = 0; i < runs; ++i) {
    wren::bench::Rate r;
    if (!wren::bench::run_rate(camera, true, kSettleMs, kSeconds, &r)) continue;
    process.push_back(r.process);
    thread.push_back(r.thread);
  }
  if (process.empty()) return;
  const wren::bench::Spread c = wren::bench::spread(process), t = wren::bench::spread(thread);
  std::printf(
      "%-15s: CPU ms/s: process %4.0f (%.0f-%.0f), GUI thread %4.0f (%.0f-%.0f); %zu runs\n", name,
      c.median, c.low, c.high, t.median, t.low, t.high, process.size());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const QByteArray camera = "fps = 30\nformats = MJPG 640x480\n";
  measure("normal stream", camera, runs);
  measure("EAGAIN storm", camera + "eagain_after = 5\neio_count = 0\n", runs);
  return 0;
}
