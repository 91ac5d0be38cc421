// The preview of the real wren through its V4L2 backend, in front of an emulated camera that
// sends 30 frames a second: pictures painted a second and the CPU time the program spends a
// second, for YUYV and Motion-JPEG at 640 x 480 and 1280 x 720, and with the preview off.
// Each case runs `runs` times; the figures are the median and the range of the runs.
// Run by hand: build-bench/bench/wren/wren_preview_bench [seconds] [runs]
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/wren/wren_run_rate.h"

namespace {

using wren::bench::Rate;
using wren::bench::Spread;

void measure(const char* format, const char* size, bool preview, int seconds, int runs) {
  std::vector<double> pictures, process, thread;
  const QByteArray camera = QByteArray("fps = 30\nformats = ") + format + " " + size;
  for (int i = 0; i < runs; ++i) {
    Rate r;
    if (!wren::bench::run_rate(camera, preview, 1000, seconds, &r)) continue;
    pictures.push_back(r.pictures);
    process.push_back(r.process);
    thread.push_back(r.thread);
  }
  if (pictures.empty()) return;
  const Spread p = wren::bench::spread(pictures), c = wren::bench::spread(process),
               t = wren::bench::spread(thread);
  std::printf(
      "%-4s %-9s preview %-3s: %5.1f pictures/s; CPU ms/s: process %4.0f (%.0f-%.0f), GUI thread "
      "%4.0f (%.0f-%.0f); %zu runs of %d s\n",
      format, size, preview ? "on" : "off", p.median, c.median, c.low, c.high, t.median, t.low,
      t.high, pictures.size(), seconds);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  for (const char* size : {"640x480", "1280x720"})
    for (const char* format : {"YUYV", "MJPG"}) measure(format, size, true, seconds, runs);
  measure("YUYV", "640x480", false, seconds, runs);
  return 0;
}
