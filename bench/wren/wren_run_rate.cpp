/*
 * Runs the real wren program once under a script against an emulated camera, reads the two
 * "frames" lines it prints, and turns their differences into pictures, process CPU and thread CPU
 * per second. spread reduces the results of several runs to their median and extremes.
 */
#include "bench/wren/wren_run_rate.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "tests/wren/wren_process.h"

namespace wren::bench {
namespace {

struct Sample {
  double frames = 0, ms = 0, process_cpu_ms = 0, thread_cpu_ms = 0;
};

// Each sample line holds four fields separated by '|': frames, milliseconds, process CPU ms and
// thread CPU ms. A missing or non-numeric field reads as 0.
Sample parse(const QString& line) {
  const QStringList f = line.split(QLatin1Char('|'));
  return {f.value(0).toDouble(), f.value(1).toDouble(), f.value(2).toDouble(),
          f.value(3).toDouble()};
}

}  // namespace

bool run_rate(const QByteArray& camera, bool preview, int settle_ms, int seconds, Rate* rate) {
  QTemporaryDir dir;
  wren::test::WrenProcess wren(dir.path());
  wren.set_cameras("[/dev/video0]\ncard = Emulated Camera\n" + camera + "\n");
  QStringList script{QStringLiteral("wait picture")};
  if (!preview) script << QStringLiteral("menu mnuPreview");
  script << QStringLiteral("wait ms %1").arg(settle_ms) << QStringLiteral("print frames")
         << QStringLiteral("wait ms %1").arg(seconds * 1000) << QStringLiteral("print frames")
         << QStringLiteral("menu mnuExit");
  // The timeout allows 30 s beyond the measured span, to cover start-up, the first picture, the
  // settle wait and exit.
  const wren::test::WrenResult r = wren.run(script, (seconds + 30) * 1000);
  const QStringList samples = r.of(QStringLiteral("frames"));
  if (r.exit_status != 0 || samples.size() != 2) {
    std::fprintf(stderr, "%s: run failed (status %d)\n%s\n%s\n", camera.constData(), r.exit_status,
                 qPrintable(r.lines.join(QLatin1Char('\n'))), qPrintable(r.errors));
    return false;
  }
  const Sample a = parse(samples[0]), b = parse(samples[1]);
  // s is the measured span in seconds. For example, samples at 1300 and 4300 ms give s = 3, and 90
  // more frames then give 30 pictures a second.
  const double s = (b.ms - a.ms) / 1000;
  *rate = {(b.frames - a.frames) / s, (b.process_cpu_ms - a.process_cpu_ms) / s,
           (b.thread_cpu_ms - a.thread_cpu_ms) / s};
  return true;
}

// The median is the element at size/2 after sorting, which is the upper middle for an even count
// (for 4 values, the third smallest). v must not be empty.
Spread spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v.front(), v.back()};
}

}  // namespace wren::bench
