#pragma once
// The real wren through its V4L2 backend in front of an emulated camera: pictures painted a
// second and CPU time a second between two moments of a run, for the benchmarks.
#include <QByteArray>
#include <vector>

namespace wren::bench {

struct Rate {
  double pictures = 0, process = 0, thread = 0;  // a second; CPU in ms
};

// One run: the camera as the emulated camera's configuration gives it, the preview on or off;
// measured over `seconds`, from `settle_ms` after the first picture on. False (and what the
// program printed on standard error) when it did not get through its script.
bool run_rate(const QByteArray& camera, bool preview, int settle_ms, int seconds, Rate* rate);

struct Spread {
  double median, low, high;
};
Spread spread(std::vector<double> v);

}  // namespace wren::bench
