// F2 with Preview off, through the real program, in front of cameras that paint each frame's
// number into it and log when they sent it: the picture saved is one the camera sent after F2,
// or at most one frame interval before; a camera that went quiet gets nothing saved and a box
// that says why; and the window goes on while F2 waits for a frame.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <cstdlib>
#include <map>

#include "pattern.h"
#include "runtime/files.h"
#include "tests/support/temp_program_folder.h"
#include "tests/wren/bmp_reader.h"
#include "tests/wren/wren_process.h"

namespace wren::test {
namespace {

constexpr double kIntervalMs = 1000.0 / 30;  // the emulated cameras send 30 frames a second
// The program takes its moment of F2 a little after the script's, and a frame's stamp may lie
// that much before its dequeue without counting as older.
constexpr double kSlackMs = 10;
// YUYV loses a little in conversion; the painted squares far more than that.
constexpr int kTolerance = 16;

const QString kNoPictureYet = QStringLiteral("错误信息|没有可保存的图像：摄像头还没有送来画面。");
const QString kOnlyDamaged =
    QStringLiteral("错误信息|没有可保存的图像：摄像头送来的画面都已损坏。");

struct NowCase {
  const char* name;
  const char* camera;  // besides the number, the log and the card
  int delay_ms;        // from Preview off to F2
  enum Outcome { Saved, SavedAfterF2, NoPicture, OnlyDamaged, Nothing } outcome;
  const char* during = nullptr;  // a command given while F2 waits
};

std::vector<NowCase> now_cases() {
  return {
      // A camera that goes on sending: its newest frame, whether the driver grants one buffer
      // or many.
      {"mjpg_1_buffer", "formats = MJPG 640x480\nbuffers = 1", 1000, NowCase::Saved},
      {"mjpg_8_buffers", "formats = MJPG 640x480\nbuffers = 8", 1000, NowCase::Saved},
      {"yuyv_1_buffer", "formats = YUYV 640x480\nbuffers = 1", 1000, NowCase::Saved},
      {"yuyv_8_buffers", "formats = YUYV 640x480\nbuffers = 8", 1000, NowCase::Saved},
      // Quiet for good from its 20th frame on (0.67 s), without an error: F2 well after.
      {"quiet_mjpg_1_buffer", "formats = MJPG 640x480\nbuffers = 1\nquiet_after = 20", 1500,
       NowCase::NoPicture},
      {"quiet_yuyv_8_buffers", "formats = YUYV 640x480\nbuffers = 8\nquiet_after = 20", 1500,
       NowCase::NoPicture},
      // A second F2 while the first waits is not taken; Exit or the close box ends the wait,
      // and wren, saving nothing.
      {"quiet_second_f2", "formats = MJPG 640x480\nquiet_after = 20", 1500, NowCase::NoPicture,
       "menu mnuCopy"},
      {"quiet_exit", "formats = MJPG 640x480\nquiet_after = 20", 1500, NowCase::Nothing,
       "menu mnuExit"},
      {"quiet_close", "formats = MJPG 640x480\nquiet_after = 20", 1500, NowCase::Nothing, "close"},
      // Only damaged frames from the fifth on (a packet twice in each): none to save.
      {"damaged_mjpg", "formats = MJPG 640x480\njpeg_repeat = 3072 at 4000\nspoil_from = 5", 500,
       NowCase::OnlyDamaged},
      // Stalled for 1.8 s from its 15th frame on (0.5 s): F2 about half a second into the stall
      // waits for the frame after it.
      {"stall_mjpg_8_buffers",
       "formats = MJPG 640x480\nbuffers = 8\nquiet_after = 15\nquiet_ms = 1800", 900,
       NowCase::SavedAfterF2},
      {"stall_yuyv_1_buffer",
       "formats = YUYV 640x480\nbuffers = 1\nquiet_after = 15\nquiet_ms = 1800", 900,
       NowCase::SavedAfterF2},
      // VIDIOC_DQBUF answers EAGAIN from its 20th frame on, for 150 calls, while frames wait in
      // the driver: those are old when they come at last, and F2 waits for a newer one.
      {"eagain_mjpg_8_buffers",
       "formats = MJPG 640x480\nbuffers = 8\neagain_after = 20\neio_count = 150", 1200,
       NowCase::SavedAfterF2},
  };
}

void PrintTo(const NowCase& c, std::ostream* os) { *os << c.name; }

// The frame log: when each frame was sent, in microseconds, by its number.
std::map<std::uint32_t, long long> read_log(const QString& path) {
  std::map<std::uint32_t, long long> sent;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return sent;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> w = line.split(' ');
    if (w.size() == 2) sent[w[0].toUInt()] = w[1].toLongLong();
  }
  return sent;
}

class SnapshotOfNow : public ::testing::TestWithParam<NowCase> {
 protected:
  ::test::TempProgramFolder folder;
  WrenProcess wren{folder.path()};
};

TEST_P(SnapshotOfNow, IsAFrameTheCameraSentAtF2OrNone) {
  const NowCase& c = GetParam();
  const QString log = folder.file(QStringLiteral("frames.log"));
  wren.set_cameras(QByteArray("[/dev/video0]\ncard = Emulated Camera\nnumbered = yes\n") +
                   "frame_log = " + QFile::encodeName(log) + "\n" + c.camera + "\n");
  QStringList script{QStringLiteral("wait picture"),
                     QStringLiteral("menu mnuPreview"),
                     QStringLiteral("wait ms %1").arg(c.delay_ms),
                     QStringLiteral("print loop"),
                     QStringLiteral("menu mnuCopy"),
                     QStringLiteral("wait ms 600"),
                     QStringLiteral("print loop")};
  if (c.during) script << QString::fromUtf8(c.during);
  script << QStringLiteral("wait ms 2500") << QStringLiteral("menu mnuExit");
  const WrenResult r = wren.run(script);
  const std::string output = r.lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(r.exit_status, 0) << output << r.errors.toStdString();
  EXPECT_FALSE(r.errors.contains(QLatin1String("Sanitizer")) ||
               r.errors.contains(QLatin1String("runtime error")))
      << r.errors.toStdString();

  const QStringList copies = r.of(QStringLiteral("menu")).filter(QStringLiteral("mnuCopy|"));
  ASSERT_FALSE(copies.isEmpty()) << output;
  const long long f2 = copies.front().section(QLatin1Char('|'), 1).toLongLong();
  const std::map<std::uint32_t, long long> sent = read_log(log);
  const QString picture = folder.file(QStringLiteral("000.bmp"));

  // While F2 waits, the window's event loop goes on: the script's ticks came every 10 ms.
  const QStringList loops = r.of(QStringLiteral("loop"));
  if (loops.size() >= 2) {
    RecordProperty("ticks_while_waiting", loops[1].section(QLatin1Char('|'), 0, 0).toStdString());
    RecordProperty("longest_gap_ms", loops[1].section(QLatin1Char('|'), 1, 1).toStdString());
    EXPECT_GE(loops[1].section(QLatin1Char('|'), 0, 0).toInt(), 30) << output;
    EXPECT_LE(loops[1].section(QLatin1Char('|'), 1, 1).toInt(), 250) << output;
  }
  if (c.outcome == NowCase::NoPicture || c.outcome == NowCase::Nothing) {
    // The camera had been quiet for a while.
    ASSERT_FALSE(sent.empty());
    EXPECT_GT(f2 - std::max_element(sent.begin(), sent.end(),
                                    [](auto& a, auto& b) { return a.second < b.second; })
                       ->second,
              500000);
  }
  if (c.outcome == NowCase::NoPicture || c.outcome == NowCase::Nothing ||
      c.outcome == NowCase::OnlyDamaged) {
    // The program waited for a frame, and said why none came.
    ASSERT_EQ(loops.size(), 2) << output;
    const QString box = c.outcome == NowCase::NoPicture     ? kNoPictureYet
                        : c.outcome == NowCase::OnlyDamaged ? kOnlyDamaged
                                                            : QString();
    EXPECT_EQ(r.of(QStringLiteral("failure")), box.isEmpty() ? QStringList{} : QStringList{box})
        << output;
    EXPECT_FALSE(rt::file_exists(picture));
    return;
  }

  EXPECT_TRUE(r.of(QStringLiteral("failure")).isEmpty()) << output;
  const Bitmap bmp = read_bmp(picture);
  ASSERT_EQ(bmp.width, 640) << bmp.error.toStdString();
  ASSERT_EQ(bmp.height, 480);
  // The pattern under the number: a whole picture, nothing garbled.
  const std::vector<std::uint8_t> pattern = emulated_v4l2::pattern_rgb(640, 480);
  int worst = 0;
  for (std::size_t i = 640 * 16 * 3; i < pattern.size(); ++i)
    worst = std::max(worst, std::abs(int(bmp.rgb[i]) - int(pattern[i])));
  EXPECT_LE(worst, kTolerance);
  const std::uint32_t number = emulated_v4l2::read_number(bmp.rgb.data(), 640);
  const auto it = sent.find(number);
  ASSERT_NE(it, sent.end()) << "frame " << number << " was never sent";
  const double age_ms = double(f2 - it->second) / 1000;
  RecordProperty("saved_frame", int(number));
  RecordProperty("age_ms", std::to_string(age_ms));
  EXPECT_LE(age_ms, kIntervalMs + kSlackMs) << "frame " << number;
  if (c.outcome == NowCase::SavedAfterF2) {
    // F2 came while the camera sent nothing, and the frame saved came after it, within 2 s.
    const auto before =
        std::find_if(sent.rbegin(), sent.rend(), [&](const auto& s) { return s.second <= f2; });
    ASSERT_NE(before, sent.rend());
    EXPECT_GT(f2 - before->second, 100000) << "F2 came when the camera was not stalled";
    EXPECT_GT(it->second, f2) << "frame " << number;
    EXPECT_LT(it->second, f2 + 2000000) << "frame " << number;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, SnapshotOfNow, ::testing::ValuesIn(now_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wren::test
