/*
 * Shows a capture driver's frames in a child widget that draws its own title bar and frame, and
 * answers the capture messages by filling structures of the caller's size. One Device is opened
 * through drivers() and owned here. A timer, running only while a device is connected and preview
 * is on, pulls the newest frame into the picture that paintEvent draws. A copy takes the shown
 * frame, or, with preview off, waits in a nested event loop for a fresh one. connects_ and
 * waiting_ let a reconnect or abandon_copy end that wait safely.
 */
#include "wren/capture/capture_window.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstring>

#include "runtime/codepage.h"
#include "runtime/files.h"
#include "wren/capture/capture_dialogs.h"
#include "wren/written_file.h"

namespace wren::capture {
namespace {

// Pixel sizes of the caption bar, the sizing frame and the plain border; client_rect, paintEvent
// and the drag limits all use them.
constexpr int kCaption = 18, kSizingFrame = 4, kBorder = 1;
// How long a copy waits for the camera's next good frame: several frames even of a slow one.
constexpr int kFreshFrameWaitMs = 2000;

// The sequence parameters get_sequence_setup hands out until set_sequence_setup replaces them.
CAPTUREPARMS default_setup() {
  CAPTUREPARMS p{};
  p.dwRequestMicroSecPerFrame = 66667;  // 15 frames a second
  p.wPercentDropForError = 10;
  p.wNumVideoRequested = 5;
  p.vKeyAbort = 0x1B;  // Esc
  p.fAbortLeftMouse = -1;
  p.fAbortRightMouse = -1;
  p.wTimeLimit = 30;
  p.wStepCaptureAverageFrames = 5;
  p.AVStreamMaster = 1;
  return p;
}

template <class T>
void copy_out(const T& from, T* to, unsigned size) {
  // At most `size` bytes are written. A caller with a smaller structure gets its leading part; a
  // larger one gets sizeof(T) bytes and keeps the rest of its own.
  std::memcpy(to, &from, std::min<std::size_t>(size, sizeof(T)));
}

}  // namespace

// Only the caption and sizing-frame indices are known; any other index answers 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CYCAPTION:
      return kCaption;
    case SM_CXFRAME:
    case SM_CYFRAME:
      return kSizingFrame;
    default:
      return 0;
  }
}

CaptureWindow::CaptureWindow(const QString& title, std::uint32_t style, QRect rect, QWidget* parent,
                             int id)
    : QWidget(parent), title_(title), style_(style), id_(id), setup_(default_setup()) {
  setObjectName(QStringLiteral("capture_window"));
  setGeometry(rect);
  setMouseTracking(true);
  // The timer is connected here but not started; update_timer starts it once a device is connected
  // and preview is on.
  connect(&timer_, &QTimer::timeout, this, &CaptureWindow::preview_tick);
  if (style_ & WS_VISIBLE) show();
}

CaptureWindow::~CaptureWindow() {
  timer_.stop();
  device_.reset();  // stops the stream and closes the device
}

void CaptureWindow::set_style(std::uint32_t style) {
  style_ = style;
  setVisible(style_ & WS_VISIBLE);
  update();
}

void CaptureWindow::set_title(const QString& title) {
  title_ = title;
  update();
}

int CaptureWindow::frame_width() const { return (style_ & WS_THICKFRAME) ? kSizingFrame : kBorder; }

QRect CaptureWindow::client_rect() const {
  const int f = frame_width();
  // WS_CAPTION holds two bits, and both must be set. With a sizing frame and a caption, a 200 x
  // 150 window gives f = 4, top = 22 and a client rect of (4, 22, 192, 124).
  const int top = f + ((style_ & WS_CAPTION) == WS_CAPTION ? kCaption : 0);
  return QRect(f, top, std::max(0, width() - 2 * f), std::max(0, height() - top - f));
}

bool CaptureWindow::set_callback(CallbackKind kind, Callback callback) {
  // A null callback is accepted and silences that kind, since report skips empty slots.
  if (kind < 0 || kind >= kCallbackKinds) return false;
  callbacks_[kind] = callback;
  return true;
}

void CaptureWindow::report(CallbackKind kind, int id, const QString& text) {
  if (Callback cb = callbacks_[kind]) {
    // The converted bytes live until the callback returns, so the text pointer is valid only
    // during the call.
    const QByteArray ansi = rt::to_cp936(text);
    cb(this, id, ansi.constData());
  }
}

bool CaptureWindow::driver_connect(int index) {
  // The driver in use is let go first, so that asking for the same one again reopens it; a copy
  // waiting for its frame gets none.
  ++connects_;
  if (waiting_) waiting_->quit();
  device_.reset();
  // The window is left disconnected before the new driver opens, so a failed open or connect
  // leaves no device and no running timer.
  driver_index_ = -1;
  update_timer();
  std::unique_ptr<Device> d = drivers().open(index);
  if (!d) return false;
  // Installed first, so that the device can tell how its stream started.
  d->status = [this](int id, const QString& text) { report(OnStatus, id, text); };
  d->error = [this](int id, const QString& text) { report(OnError, id, text); };
  QString why;
  // On failure `d` is destroyed on return, and the reason in `why` goes unused.
  if (!d->connect(&why)) return false;
  device_ = std::move(d);
  driver_index_ = index;
  // preview_ and rate_ survive a reconnect, so a window that was previewing resumes with the new
  // driver.
  update_timer();
  return true;
}

bool CaptureWindow::driver_get_caps(CAPDRIVERCAPS* caps, unsigned size) const {
  if (!device_ || !caps) return false;
  const DriverCaps c = device_->caps();
  CAPDRIVERCAPS out{};
  out.wDeviceIndex = static_cast<std::uint32_t>(driver_index_);
  out.fHasDlgVideoSource = c.has_source_dialog ? 1 : 0;
  out.fHasDlgVideoFormat = c.has_format_dialog ? 1 : 0;
  out.fHasDlgVideoDisplay = c.has_display_dialog ? 1 : 0;
  // Only the device index and the dialog flags come from the driver; every other field stays zero.
  out.fCaptureInitialized = 1;
  copy_out(out, caps, size);
  return true;
}

bool CaptureWindow::set_preview(bool on) {
  if (!device_) return false;
  preview_ = on;
  update_timer();
  // One tick now, so a picture appears without waiting a full interval.
  if (on) preview_tick();
  return true;
}

bool CaptureWindow::set_preview_rate(int milliseconds) {
  // A rate of 0 is accepted; the QTimer then fires whenever the event loop is idle.
  if (!device_ || milliseconds < 0) return false;
  rate_ = milliseconds;
  update_timer();
  return true;
}

bool CaptureWindow::set_scale(bool on) {
  if (!device_) return false;
  scale_ = on;
  update();
  return true;
}

void CaptureWindow::update_timer() {
  if (device_ && preview_) {
    timer_.start(rate_);
  } else {
    timer_.stop();
  }
}

void CaptureWindow::preview_tick() {
  const Frame* f = current_frame();
  if (!f) {
    // A camera that went away leaves no picture behind.
    if (!shown_.isNull()) {
      shown_ = QImage();
      shown_bytes_.clear();
      update();
    }
    return;
  }
  shown_bytes_ = f->rgb;  // shared, not copied; the device converts into another buffer
  // The stride is width * 3 bytes for RGB888. The QImage wraps shown_bytes_ without copying, so
  // the bytes are assigned first.
  shown_ = QImage(reinterpret_cast<const uchar*>(shown_bytes_.constData()), f->width, f->height,
                  f->width * 3, QImage::Format_RGB888);
  update();
}

QSize CaptureWindow::image_size() const {
  if (!device_) return {};
  const FrameSize s = device_->image_size();
  return {s.width, s.height};
}

bool CaptureWindow::get_status(CAPSTATUS* status, unsigned size) const {
  if (!device_ || !status) return false;
  const FrameSize s = device_->image_size();
  CAPSTATUS out{};
  out.uiImageWidth = static_cast<std::uint32_t>(s.width);
  out.uiImageHeight = static_cast<std::uint32_t>(s.height);
  out.fLiveWindow = preview_ ? 1 : 0;
  out.fScale = scale_ ? 1 : 0;
  // True only when a name has been set and that file exists.
  out.fCapFileExists = !capture_file_.isEmpty() && rt::file_exists(capture_file_);
  copy_out(out, status, size);
  return true;
}

QImage CaptureWindow::image_of(const Frame& frame) {
  if (frame.empty()) return {};
  return QImage(reinterpret_cast<const uchar*>(frame.rgb.constData()), frame.width, frame.height,
                frame.width * 3, QImage::Format_RGB888)
      .copy();
}

// With the preview on, the copy is the picture shown, or a newer one; with it off, the picture
// on screen may be long gone, so the copy is what the camera sends now.
bool CaptureWindow::edit_copy() {
  if (waiting_) return false;  // one copy at a time
  // Cleared first, so copied_frame and copy_failure describe only this call.
  copied_ = Frame();
  copy_failure_ = CopyFailure::None;
  abandoned_ = false;
  const Frame* f = nullptr;
  if (!device_) {
    copy_failure_ = CopyFailure::NoCamera;
  } else if (preview_) {
    f = device_->current_frame();
    if (!f)
      copy_failure_ = !device_->streaming()           ? CopyFailure::NoCamera
                      : device_->frames_dropped() > 0 ? CopyFailure::OnlyDamaged
                                                      : CopyFailure::NoPicture;
  } else {
    f = frame_of_now();
  }
  if (!f) return false;
  copied_ = *f;
  QGuiApplication::clipboard()->setImage(image_of(*f));
  return true;
}

// A frame the camera sent after the copy was asked for, or at most one frame interval before;
// otherwise the first good one it sends within the wait. The window goes on meanwhile: it
// repaints and takes input, and a frame's arrival ends the wait at once.
const Frame* CaptureWindow::frame_of_now() {
  Device* d = device_.get();
  const unsigned connects = connects_;
  // A frame counts if it was sent at most one camera interval before the request. With a 33 ms
  // interval, one sent 20 ms earlier qualifies; with an interval of 0, only frames from now on do.
  const Moment since = monotonic_now() - d->frame_interval();
  // The baseline that tells afterwards whether frames were dropped during the wait.
  const std::uint64_t dropped = d->frames_dropped();
  const Frame* f = d->frame_sent_since(since);
  if (!f && d->streaming()) {
    QEventLoop loop;
    waiting_ = &loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The device's own handlers are kept and chained, and are put back afterwards, because the
    // lambdas refer to locals of this call.
    const std::function<void()> arrived = d->frame_arrived, ended = d->stream_ended;
    d->frame_arrived = [&] {
      if (arrived) arrived();
      loop.quit();
    };
    d->stream_ended = [&] {
      if (ended) ended();
      loop.quit();
    };
    deadline.start(kFreshFrameWaitMs);
    auto here = [&] { return connects_ == connects && !abandoned_; };
    // Each pass checks again: besides a frame, a quit comes from the deadline, the stream ending,
    // a reconnect or abandon_copy.
    while (!f && here() && deadline.isActive() && d->streaming()) {
      loop.exec();
      // `d` is queried only while here() holds, since a reconnect has already destroyed it.
      if (here()) f = d->frame_sent_since(since);
    }
    // After a reconnect the old device is gone, so its handlers are not restored.
    if (connects_ == connects) {
      d->frame_arrived = arrived;
      d->stream_ended = ended;
    }
    waiting_ = nullptr;
    if (connects_ != connects) {
      copy_failure_ = CopyFailure::NoCamera;
      return nullptr;
    }
  }
  // An abandoned copy leaves copy_failure_ as None.
  if (f || abandoned_) return f;
  if (!d->streaming()) {
    copy_failure_ = CopyFailure::NoCamera;
  } else if (d->frames_dropped() != dropped) {
    copy_failure_ = CopyFailure::OnlyDamaged;
    // Why, again: the line may have been cleared since it said so.
    report(OnError, kFormatError, d->last_drop());
  } else {
    copy_failure_ = CopyFailure::NoPicture;
  }
  return nullptr;
}

void CaptureWindow::abandon_copy() {
  abandoned_ = true;
  // The flag stays set until the next edit_copy, so a wait that has not reached its loop yet also
  // stops.
  if (waiting_) waiting_->quit();
}

bool CaptureWindow::dlg_video_format() {
  if (!device_ || !device_->caps().has_format_dialog) return false;
  QString why;
  if (!run_format_dialog(*device_, this, &why)) report(OnError, kFormatError, why);
  if (preview_) preview_tick();  // without preview, nothing is converted until a snapshot
  return true;
}

bool CaptureWindow::dlg_video_source() {
  if (!device_ || !device_->caps().has_source_dialog) return false;
  QString why;
  if (!run_source_dialog(*device_, this, &why)) report(OnError, kDeviceError, why);
  if (preview_) preview_tick();
  return true;
}

bool CaptureWindow::dlg_video_display() {
  if (!device_ || !device_->caps().has_display_dialog) return false;
  run_display_dialog(*device_, this);
  return true;
}

bool CaptureWindow::dlg_video_compression() {
  if (!device_) return false;
  // Needs a device only to answer; the dialog is not given it.
  run_compression_dialog(this);
  return true;
}

bool CaptureWindow::file_set_capture_file(const QString& name) {
  if (!device_ || name.isEmpty()) return false;
  capture_file_ = name;
  return true;
}

bool CaptureWindow::file_alloc(long bytes) {
  if (!device_ || capture_file_.isEmpty() || bytes < 0) return false;
  QString why;
  // A symbolic link or a read-only file is refused before any space is reserved, and every failure
  // is reported through OnError with the file's name.
  if (is_symbolic_link(capture_file_))
    why = QStringLiteral("它是一个符号链接");
  else if (rt::is_read_only(capture_file_))
    why = QStringLiteral("文件是只读的");
  if (why.isEmpty() && allocate_file(capture_file_, bytes, &why)) return true;
  report(OnError, kDeviceError, QStringLiteral("无法预留采集文件 %1：%2").arg(capture_file_, why));
  return false;
}

bool CaptureWindow::file_save_as(const QString& name) {
  if (!device_ || capture_file_.isEmpty()) return false;
  return copy_over(capture_file_, name, nullptr);
}

bool CaptureWindow::get_sequence_setup(CAPTUREPARMS* parms, unsigned size) const {
  if (!device_ || !parms) return false;
  copy_out(setup_, parms, size);
  return true;
}

bool CaptureWindow::set_sequence_setup(const CAPTUREPARMS* parms, unsigned size) {
  if (!device_ || !parms) return false;
  // A shorter `size` overwrites only the leading fields and keeps the rest of the current setup.
  std::memcpy(&setup_, parms, std::min<std::size_t>(size, sizeof setup_));
  return true;
}

// This capture window records no video sequences.
bool CaptureWindow::capture_sequence() { return false; }

void CaptureWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Button));
  p.setPen(pal.color(QPalette::Dark));
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  const int f = frame_width();
  if ((style_ & WS_CAPTION) == WS_CAPTION) {
    const QRect caption(f, f, std::max(0, width() - 2 * f), kCaption);
    p.fillRect(caption, pal.color(QPalette::Highlight));
    p.setPen(pal.color(QPalette::HighlightedText));
    QFont font = p.font();
    font.setBold(true);
    p.setFont(font);
    p.drawText(caption.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, title_);
  }
  const QRect client = client_rect();
  // Without a device or a picture, the client area is filled with the window colour.
  if (!device_ || shown_.isNull()) {
    p.fillRect(client, pal.color(QPalette::Window));
    return;
  }
  p.setClipRect(client);
  if (scale_) {
    // Scaled, the picture stretches to the client rect; unscaled, it is drawn 1:1 at the top left
    // on black and clipped.
    p.drawImage(client, shown_);
  } else {
    p.fillRect(client, Qt::black);
    p.drawImage(client.topLeft(), shown_);
  }
  // Counts paints that drew a picture, not frames received.
  ++frames_shown_;
}

// A child window with a title bar is moved by it, and resized by its sizing frame when it has
// one.
void CaptureWindow::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  const int f = frame_width();
  const bool sizing = style_ & WS_THICKFRAME;
  // A press within the frame width of the right or bottom edge resizes. With width 200 and f = 4,
  // x >= 196 is the right edge.
  const bool right = sizing && pos.x() >= width() - f;
  const bool bottom = sizing && pos.y() >= height() - f;
  if (right && bottom)
    drag_ = Drag::Corner;
  else if (right)
    drag_ = Drag::Right;
  else if (bottom)
    drag_ = Drag::Bottom;
  else if (pos.y() < f + kCaption && (style_ & WS_CAPTION) == WS_CAPTION)
    drag_ = Drag::Move;
  else
    drag_ = Drag::None;
  // The press position and the geometry are kept, so each move is measured from the start and does
  // not drift.
  drag_origin_ = e->globalPosition().toPoint();
  drag_start_ = geometry();
}

void CaptureWindow::mouseMoveEvent(QMouseEvent* e) {
  if (drag_ == Drag::None) return;
  const QPoint d = e->globalPosition().toPoint() - drag_origin_;
  // The smallest size a drag allows: with f = 4, 28 x 26.
  const int min_w = 2 * frame_width() + 20, min_h = 2 * frame_width() + kCaption;
  QRect g = drag_start_;
  // A move shifts the whole rect; a resize keeps the top left fixed.
  if (drag_ == Drag::Move) g.translate(d);
  if (drag_ == Drag::Right || drag_ == Drag::Corner) g.setWidth(std::max(min_w, g.width() + d.x()));
  if (drag_ == Drag::Bottom || drag_ == Drag::Corner)
    g.setHeight(std::max(min_h, g.height() + d.y()));
  setGeometry(g);
}

void CaptureWindow::mouseReleaseEvent(QMouseEvent*) { drag_ = Drag::None; }

}  // namespace wren::capture
