#pragma once
// Cameras through V4L2: the capture devices among /dev/video0 ... /dev/video9, in order, are
// drivers 0 ... 9. Frames are read on the thread that connects the device. Every frame is taken
// from the camera and given back at once, except the newest good one, which is held until it is
// converted (when the picture is shown or saved) or a newer good one replaces it; when holding
// its buffer would leave the camera none to fill (a driver that grants one), its bytes are
// copied and the buffer goes back at once. A buffer the camera does not take back, like a frame
// it does not hand over, is tried again a few times before the stream is given up. Each frame is
// timed by when the camera sent it (see sent_time()), so that a snapshot can tell a frame of now
// from one held from before.
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>

#include "wren/capture/device.h"
#include "wren/capture/frame_check.h"
#include "wren/capture/pixel_converter.h"

struct v4l2_buffer;

namespace wren::capture {

class V4l2Device final : public Device {
 public:
  explicit V4l2Device(QString node);
  ~V4l2Device() override;  // stops the stream and closes the device

  bool connect(QString* error) override;
  DriverCaps caps() const override { return {true, true, false}; }
  FrameSize image_size() const override { return {width_, height_}; }
  const Frame* current_frame() override;
  const Frame* frame_sent_since(Moment since) override;
  Moment frame_interval() const override { return interval_; }
  bool streaming() const override { return streaming_; }
  std::uint64_t frames_dropped() const override { return drops_; }
  QString last_drop() const override { return last_drop_; }

  std::vector<FormatChoice> formats() const override;
  std::uint32_t pixel_format() const override { return fourcc_; }
  bool set_format(std::uint32_t fourcc, FrameSize size, QString* error) override;

  std::vector<QString> inputs() const override;
  int input() const override;
  bool set_input(int index, QString* error) override;
  std::vector<Control> controls() const override;
  bool set_control(std::uint32_t id, int value, QString* error) override;

 private:
  struct Buffer {
    void* start = nullptr;
    std::size_t length = 0;
  };
  bool request_format(std::uint32_t fourcc, FrameSize size);  // VIDIOC_S_FMT
  bool read_format(QString* error);
  bool ensure_convertible_format();
  SourceFormat source_format() const;
  bool start_stream(QString* error);
  void stop_stream(bool report);  // `report`: tell the status callback
  void report_streaming();
  void frame_ready();
  void drain();
  Moment sent_time(const v4l2_buffer& b);
  void read_interval();
  void not_ready();
  void call_failed(int error_number);
  void retry();
  bool requeue(unsigned index);
  void hold(unsigned index, std::size_t bytes);
  void release_held();
  bool convert_held();
  void report_dropped(FrameFault fault, const QString& why);
  bool convertible_or_refused(QString* error);
  int xioctl(unsigned long request, void* arg) const;

  QString node_;
  int fd_ = -1;
  std::uint32_t fourcc_ = 0;
  int width_ = 0, height_ = 0, bytes_per_line_ = 0;
  std::uint32_t size_image_ = 0;
  std::vector<Buffer> buffers_;
  bool streaming_ = false;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<PixelConverter> converter_;
  unsigned queued_ = 0;             // buffers the camera holds to fill
  std::vector<unsigned> unqueued_;  // buffers it did not take back, for the next retry
  Frame frame_;                     // the newest frame converted
  Moment frame_sent_{};             // when the camera sent it
  // The newest good frame not yet converted: the buffer's index, or kHeldCopy for its bytes in
  // held_copy_; -1: none.
  static constexpr int kHeldCopy = -2;
  int held_ = -1;
  std::vector<std::uint8_t> held_copy_;
  std::size_t held_bytes_ = 0;
  Moment held_sent_{};
  std::uint64_t delivered_ = 0;  // frames dequeued
  Moment interval_{};            // the camera's frame interval; 0: it does not say
  // How much later than their stamps the latest frames were dequeued (see sent_time()).
  std::array<Moment, 32> lags_{};
  std::size_t lags_seen_ = 0;
  int failures_ = 0;  // calls failed in a row
  QTimer retry_;
  QTimer pause_;                  // after a wake-up without a frame
  QElapsedTimer unready_;         // since the first of such wake-ups in a row
  unsigned reported_faults_ = 0;  // each kind once a stream, not for every frame
  std::uint64_t drops_ = 0;       // frames dropped, and why the newest was
  QString last_drop_;
};

class V4l2Drivers final : public Drivers {
 public:
  bool description(int index, QString* name, QString* version) const override;
  std::unique_ptr<Device> open(int index) const override;
};

}  // namespace wren::capture
