/*
 * Answers open, close, ioctl, mmap and unmapping for one emulated V4L2 node, under one mutex_ that
 * every entry point and the producer thread take. REQBUFS backs the buffers with one memfd cut
 * into page-rounded slices. QBUF moves a buffer index into incoming_; a producer thread started by
 * STREAMON takes the index at the configured rate, copies a frame in and moves the index to
 * outgoing_, and DQBUF hands it back from there. Each OpenFile holds an eventfd whose count equals
 * the done buffers of the file that owns the queue, so that file polls readable. changed_ wakes
 * blocking DQBUF and the producer; once lost_ is set, open fails with ENOENT and ioctl and mmap
 * fail with ENODEV.
 */
#include "node.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "frames.h"
#include "libc.h"

namespace emulated_v4l2 {
namespace {

// REQBUFS clamps the requested count into this range, and then the configuration's buffers value
// can lower it further, down to 1.
constexpr unsigned kMinBuffers = 2, kMaxBuffers = 8;

struct ControlInfo {
  std::uint32_t id;
  std::uint32_t type;
  const char* name;
  std::int32_t minimum, maximum, step, default_value;
};

// Sorted by id, as V4L2_CTRL_FLAG_NEXT_CTRL walks them.
constexpr ControlInfo kControls[] = {
    {V4L2_CID_BRIGHTNESS, V4L2_CTRL_TYPE_INTEGER, "Brightness", -64, 64, 1, 0},
    {V4L2_CID_CONTRAST, V4L2_CTRL_TYPE_INTEGER, "Contrast", 0, 100, 1, 50},
    {V4L2_CID_AUTO_WHITE_BALANCE, V4L2_CTRL_TYPE_BOOLEAN, "White Balance, Automatic", 0, 1, 1, 1},
    {V4L2_CID_POWER_LINE_FREQUENCY, V4L2_CTRL_TYPE_MENU, "Power Line Frequency", 0, 2, 1, 1},
};
// Indices 0 to 2 match the power line frequency control's minimum and maximum.
constexpr const char* kPowerLineMenu[] = {"Disabled", "50 Hz", "60 Hz"};
constexpr const char* kInputs[] = {"Camera 1", "Camera 2"};

// Zero-fills the field and then copies at most N - 1 bytes, so the text is always terminated;
// longer text is cut.
template <std::size_t N>
void copy_text(std::uint8_t (&to)[N], const std::string& from) {
  std::memset(to, 0, N);
  std::memcpy(to, from.data(), std::min(N - 1, from.size()));
}

std::string format_description(std::uint32_t fourcc) {
  switch (fourcc) {
    case V4L2_PIX_FMT_YUYV:
      return "YUYV 4:2:2";
    case V4L2_PIX_FMT_MJPEG:
      return "Motion-JPEG";
    case V4L2_PIX_FMT_JPEG:
      return "JFIF JPEG";
    case V4L2_PIX_FMT_Z16:
      return "16-bit Depth";
    case V4L2_PIX_FMT_GREY:
      return "8-bit Greyscale";
    case V4L2_PIX_FMT_RGB24:
      return "24-bit RGB 8-8-8";
    case V4L2_PIX_FMT_UYVY:
      return "UYVY 4:2:2";
    case V4L2_PIX_FMT_NV12:
      return "Y/UV 4:2:0";
    case V4L2_PIX_FMT_YUV420:
      return "Planar YUV 4:2:0";
    default:
      return "Unknown";
  }
}

const FormatConfig* find_format(const DeviceConfig& c, std::uint32_t fourcc) {
  for (const FormatConfig& f : c.formats)
    if (f.fourcc == fourcc) return &f;
  return nullptr;
}

const ControlInfo* find_control(std::uint32_t id) {
  for (const ControlInfo& c : kControls)
    if (c.id == id) return &c;
  return nullptr;
}

// Makes each buffer start on a page boundary, as mmap offsets must: with 4096-byte pages, 460800
// becomes 462848, which is 113 pages.
std::size_t page_rounded(std::size_t n) {
  const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  return (n + page - 1) / page * page;
}

}  // namespace

// Starts at the configured format and size, with each control at its default; control_values_
// follows kControls index by index.
Node::Node(DeviceConfig config)
    : config_(std::move(config)),
      fourcc_(config_.fourcc),
      width_(config_.size.width),
      height_(config_.size.height) {
  for (const ControlInfo& c : kControls) control_values_.push_back(c.default_value);
}

// Stops the producer before freeing the memory it writes to.
Node::~Node() {
  Lock lock(mutex_);
  stop_stream(lock);
  free_buffers();
}

// Reports an error the way a system call does: errno is set and -1 is returned.
int Node::fail(int error) const {
  errno = error;
  return -1;
}

// The eventfd is non-blocking, and in semaphore mode each read takes one count, so a read removes
// exactly one done-buffer signal. O_NONBLOCK is recorded for DQBUF to decide between waiting and
// EAGAIN.
OpenFile* Node::open(int flags) {
  Lock lock(mutex_);
  if (lost_) {
    errno = ENOENT;
    return nullptr;
  }
  const int fd = eventfd(0, EFD_NONBLOCK | EFD_SEMAPHORE | ((flags & O_CLOEXEC) ? EFD_CLOEXEC : 0));
  // On failure eventfd has already set errno.
  if (fd < 0) return nullptr;
  files_.push_back(new OpenFile{fd, (flags & O_NONBLOCK) != 0});
  return files_.back();
}

void Node::close(OpenFile* file) {
  Lock lock(mutex_);
  // Only closing the file that owns the queue stops the stream and frees the buffers; closing any
  // other file leaves them.
  if (owns_queue(file)) {
    stop_stream(lock);
    free_buffers();
  }
  files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
  libc().close(file->fd);
  delete file;
}

int Node::ioctl(OpenFile* file, unsigned long request, void* arg) {
  Lock lock(mutex_);
  // Checked first, so after the device is lost every request fails the same way.
  if (lost_) return fail(ENODEV);
  if (!arg && request != VIDIOC_LOG_STATUS) return fail(EFAULT);
  // A metadata node has no video capture queue: every buffer type the program names is wrong.
  if (config_.metadata && request != VIDIOC_QUERYCAP) return fail(EINVAL);
  switch (request) {
    case VIDIOC_QUERYCAP:
      return query_cap(arg);
    case VIDIOC_ENUM_FMT:
      return enum_fmt(arg);
    case VIDIOC_ENUM_FRAMESIZES:
      return enum_framesizes(arg);
    case VIDIOC_ENUM_FRAMEINTERVALS:
      return enum_frameintervals(arg);
    case VIDIOC_G_FMT:
      return get_fmt(arg);
    case VIDIOC_TRY_FMT:
      return try_fmt(arg, false, file);
    case VIDIOC_S_FMT:
      return try_fmt(arg, true, file);
    case VIDIOC_G_PARM:
    case VIDIOC_S_PARM:
      return parm(arg);
    case VIDIOC_ENUMINPUT:
      return enum_input(arg);
    case VIDIOC_G_INPUT:
      return get_input(arg);
    case VIDIOC_S_INPUT:
      return set_input(arg, file);
    case VIDIOC_QUERYCTRL:
      return query_ctrl(arg);
    case VIDIOC_QUERYMENU:
      return query_menu(arg);
    case VIDIOC_G_CTRL:
      return get_ctrl(arg);
    case VIDIOC_S_CTRL:
      return set_ctrl(arg);
    case VIDIOC_REQBUFS:
      return reqbufs(arg, file);
    case VIDIOC_QUERYBUF:
      return querybuf(arg, file);
    case VIDIOC_QBUF:
      return qbuf(arg, file);
    case VIDIOC_DQBUF:
      return dqbuf(arg, file, lock);
    case VIDIOC_STREAMON:
      return streamon(arg, file, lock);
    case VIDIOC_STREAMOFF:
      return streamoff(arg, file, lock);
    default:
      return fail(ENOTTY);
  }
}

int Node::query_cap(void* arg) {
  auto* cap = static_cast<v4l2_capability*>(arg);
  std::memset(cap, 0, sizeof *cap);
  copy_text(cap->driver, "emulated");
  copy_text(cap->card, config_.card);
  // Appends the node's last path component, e.g. "/dev/video0" gives "platform:emulatedvideo0".
  // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole name is used.
  copy_text(cap->bus_info, "platform:emulated" + config_.node.substr(config_.node.rfind('/') + 1));
  // Major version in bits 16 and up, minor in bits 8 to 15, as KERNEL_VERSION packs them.
  cap->version = (6u << 16) | (1u << 8);
  cap->device_caps =
      (config_.metadata ? V4L2_CAP_META_CAPTURE : V4L2_CAP_VIDEO_CAPTURE) | V4L2_CAP_STREAMING;
  // V4L2_CAP_DEVICE_CAPS tells the program that device_caps is filled in.
  cap->capabilities = cap->device_caps | V4L2_CAP_DEVICE_CAPS;
  return 0;
}

int Node::enum_fmt(void* arg) {
  auto* d = static_cast<v4l2_fmtdesc*>(arg);
  // An index past the last format ends a program's enumeration loop with EINVAL.
  if (d->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || d->index >= config_.formats.size())
    return fail(EINVAL);
  // Saved because the memset below clears it.
  const std::uint32_t index = d->index;
  std::memset(d, 0, sizeof *d);
  d->index = index;
  d->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  d->pixelformat = config_.formats[index].fourcc;
  d->flags = compressed(d->pixelformat) ? V4L2_FMT_FLAG_COMPRESSED : 0;
  copy_text(d->description, format_description(d->pixelformat));
  return 0;
}

int Node::enum_framesizes(void* arg) {
  auto* s = static_cast<v4l2_frmsizeenum*>(arg);
  const FormatConfig* f = find_format(config_, s->pixel_format);
  // An unknown format, or an index past its sizes, ends the enumeration.
  if (!f || s->index >= f->sizes.size()) return fail(EINVAL);
  s->type = V4L2_FRMSIZE_TYPE_DISCRETE;
  s->discrete.width = f->sizes[s->index].width;
  s->discrete.height = f->sizes[s->index].height;
  return 0;
}

int Node::enum_frameintervals(void* arg) {
  auto* i = static_cast<v4l2_frmivalenum*>(arg);
  const FormatConfig* f = find_format(config_, i->pixel_format);
  const bool offered = f && std::any_of(f->sizes.begin(), f->sizes.end(), [&](FrameSize s) {
                         return s.width == i->width && s.height == i->height;
                       });
  // Each offered size has exactly one interval, 1/fps, so only index 0 exists.
  if (!offered || i->index != 0) return fail(EINVAL);
  i->type = V4L2_FRMIVAL_TYPE_DISCRETE;
  i->discrete = {1, config_.fps};
  return 0;
}

// Clears the whole format union and then fills pix, with sizes from the same functions REQBUFS
// uses, so the reported sizeimage matches the buffers.
void Node::fill_format(v4l2_format* f, std::uint32_t fourcc, FrameSize size) const {
  std::memset(&f->fmt, 0, sizeof f->fmt);
  v4l2_pix_format& p = f->fmt.pix;
  p.width = size.width;
  p.height = size.height;
  p.pixelformat = fourcc;
  p.field = V4L2_FIELD_NONE;
  p.bytesperline = bytes_per_line(fourcc, size.width, config_.padding);
  p.sizeimage = size_image(fourcc, size.width, size.height, config_.padding);
  p.colorspace = compressed(fourcc) ? V4L2_COLORSPACE_JPEG : V4L2_COLORSPACE_SRGB;
}

int Node::get_fmt(void* arg) {
  auto* f = static_cast<v4l2_format*>(arg);
  if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
  fill_format(f, fourcc_, {width_, height_});
  return 0;
}

// The driver picks the format nearest to the request: a format it does not offer becomes the
// current one, a size it does not offer the nearest of that format's sizes.
int Node::try_fmt(void* arg, bool apply, const OpenFile* file) {
  auto* f = static_cast<v4l2_format*>(arg);
  if (f->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
  const FormatConfig* format = find_format(config_, f->fmt.pix.pixelformat);
  if (!format) format = find_format(config_, fourcc_);
  FrameSize best = format->sizes.front();
  auto distance = [&](FrameSize s) {
    return std::abs(std::int64_t(s.width) - f->fmt.pix.width) +
           std::abs(std::int64_t(s.height) - f->fmt.pix.height);
  };
  for (FrameSize s : format->sizes)
    if (distance(s) < distance(best)) best = s;
  if (apply) {
    // Refused while the camera is busy, while buffers exist (their size depends on the format), or
    // when another file owns the queue.
    if (config_.busy || !buffers_.empty() || queue_busy(file)) return fail(EBUSY);
    fourcc_ = format->fourcc;
    width_ = best.width;
    height_ = best.height;
  }
  fill_format(f, format->fourcc, best);
  return 0;
}

int Node::parm(void* arg) {
  auto* p = static_cast<v4l2_streamparm*>(arg);
  if (p->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
  std::memset(&p->parm, 0, sizeof p->parm);
  p->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
  p->parm.capture.timeperframe = {1, config_.fps};  // the only rate there is
  return 0;
}

int Node::enum_input(void* arg) {
  auto* in = static_cast<v4l2_input*>(arg);
  if (in->index >= std::size(kInputs)) return fail(EINVAL);
  const std::uint32_t index = in->index;
  std::memset(in, 0, sizeof *in);
  in->index = index;
  copy_text(in->name, kInputs[index]);
  in->type = V4L2_INPUT_TYPE_CAMERA;
  return 0;
}

int Node::get_input(void* arg) {
  *static_cast<int*>(arg) = input_;
  return 0;
}

int Node::set_input(void* arg, const OpenFile* file) {
  const int i = *static_cast<int*>(arg);
  if (i < 0 || i >= int(std::size(kInputs))) return fail(EINVAL);
  // The input cannot change while streaming.
  if (streaming_ || queue_busy(file)) return fail(EBUSY);
  input_ = i;
  return 0;
}

int Node::query_ctrl(void* arg) {
  auto* q = static_cast<v4l2_queryctrl*>(arg);
  const ControlInfo* c = nullptr;
  // Returns the first control whose id is above the given id once the flags are masked off; this
  // depends on kControls being sorted. Past the last control the result is EINVAL, which ends the
  // program's walk.
  if (q->id & V4L2_CTRL_FLAG_NEXT_CTRL) {
    const std::uint32_t after = q->id & ~(V4L2_CTRL_FLAG_NEXT_CTRL | V4L2_CTRL_FLAG_NEXT_COMPOUND);
    for (const ControlInfo& k : kControls) {
      if (k.id > after) {
        c = &k;
        break;
      }
    }
  } else {
    c = find_control(q->id);
  }
  if (!c) return fail(EINVAL);
  std::memset(q, 0, sizeof *q);
  q->id = c->id;
  q->type = c->type;
  copy_text(q->name, c->name);
  q->minimum = c->minimum;
  q->maximum = c->maximum;
  q->step = c->step;
  q->default_value = c->default_value;
  return 0;
}

int Node::query_menu(void* arg) {
  auto* m = static_cast<v4l2_querymenu*>(arg);
  if (m->id != V4L2_CID_POWER_LINE_FREQUENCY || m->index >= std::size(kPowerLineMenu))
    return fail(EINVAL);
  std::uint8_t name[sizeof m->name];  // the field is packed: no reference to it
  copy_text(name, kPowerLineMenu[m->index]);
  std::memcpy(m->name, name, sizeof name);
  m->reserved = 0;
  return 0;
}

int Node::get_ctrl(void* arg) {
  auto* c = static_cast<v4l2_control*>(arg);
  const ControlInfo* info = find_control(c->id);
  if (!info) return fail(EINVAL);
  // The pointer's offset in kControls is also the index of its value in control_values_.
  c->value = control_values_[std::size_t(info - kControls)];
  return 0;
}

int Node::set_ctrl(void* arg) {
  auto* c = static_cast<v4l2_control*>(arg);
  const ControlInfo* info = find_control(c->id);
  if (!info) return fail(EINVAL);
  // A value outside the range is refused with ERANGE, and the stored value stays unchanged.
  if (c->value < info->minimum || c->value > info->maximum) return fail(ERANGE);
  control_values_[std::size_t(info - kControls)] = c->value;
  return 0;
}

int Node::reqbufs(void* arg, OpenFile* file) {
  auto* r = static_cast<v4l2_requestbuffers*>(arg);
  // Only memory-mapped buffers are offered.
  if (r->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || r->memory != V4L2_MEMORY_MMAP) return fail(EINVAL);
  if (config_.busy || queue_busy(file) || streaming_) return fail(EBUSY);
  r->capabilities = V4L2_BUF_CAP_SUPPORTS_MMAP;
  free_buffers();  // buffers still mapped stay valid until unmapped (orphaned)
  // A count of 0 frees the buffers and gives up ownership, so another file can then request its
  // own.
  if (r->count == 0) {
    owner_ = nullptr;
    return 0;
  }
  const unsigned n =
      std::min(std::clamp(r->count, kMinBuffers, kMaxBuffers), std::max(1u, config_.max_buffers));
  // The size is derived from the format current at this call, which S_FMT cannot change while
  // buffers exist.
  const std::size_t length = page_rounded(size_image(fourcc_, width_, height_, config_.padding));
  memfd_ = memfd_create("emulated-v4l2", MFD_CLOEXEC);
  if (memfd_ < 0 || ftruncate(memfd_, off_t(length * n)) != 0) {
    free_buffers();
    return fail(ENOMEM);
  }
  memory_size_ = length * n;
  // The node's own mapping, through which produce writes frames; the program's mappings of the
  // same memfd see the same pages.
  void* p = libc().mmap(nullptr, memory_size_, PROT_READ | PROT_WRITE, MAP_SHARED, memfd_, 0);
  if (p == MAP_FAILED) {
    free_buffers();
    return fail(ENOMEM);
  }
  memory_ = static_cast<std::uint8_t*>(p);
  for (unsigned i = 0; i < n; ++i) {
    Buffer b;
    // mmap later accepts exactly these offsets.
    b.offset = i * length;
    b.length = length;
    buffers_.push_back(b);
  }
  // The file that requested the buffers owns the queue; queue_busy is given the calling file, so
  // other files can be refused while it does.
  owner_ = file;
  r->count = n;
  return 0;
}

void Node::free_buffers() {
  if (memory_) libc().munmap(memory_, memory_size_);
  if (memfd_ >= 0) libc().close(memfd_);
  memory_ = nullptr;
  memfd_ = -1;
  memory_size_ = 0;
  buffers_.clear();
  // Raising the generation keeps mappings of the freed buffers from changing the map counts of
  // buffers allocated later.
  ++generation_;
  incoming_.clear();
  outgoing_.clear();
}

// Whether the call that the configuration makes fail fails this time; counts the failures.
bool Node::failing_now() {
  if (!config_.dqbuf_errno || dequeued_ < config_.eio_after ||
      (config_.eio_count != 0 && eio_failed_ >= config_.eio_count))
    return false;
  ++eio_failed_;
  return true;
}

void Node::fill_buffer(unsigned index, void* arg) const {
  auto* b = static_cast<v4l2_buffer*>(arg);
  const Buffer& buf = buffers_[index];
  std::memset(b, 0, sizeof *b);
  b->index = index;
  b->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  b->memory = V4L2_MEMORY_MMAP;
  b->length = std::uint32_t(buf.length);
  b->m.offset = std::uint32_t(buf.offset);
  b->bytesused = buf.bytesused;
  b->field = V4L2_FIELD_NONE;
  b->sequence = buf.sequence;
  b->timestamp = buf.timestamp;
  // MAPPED, QUEUED, DONE and ERROR mirror the buffer's state at this call.
  b->flags = V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | (buf.maps ? V4L2_BUF_FLAG_MAPPED : 0) |
             (buf.queued ? V4L2_BUF_FLAG_QUEUED : 0) | (buf.done ? V4L2_BUF_FLAG_DONE : 0) |
             (buf.damaged ? V4L2_BUF_FLAG_ERROR : 0);
}

int Node::querybuf(void* arg, const OpenFile* file) {
  auto* b = static_cast<v4l2_buffer*>(arg);
  if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
  if (queue_busy(file)) return fail(EBUSY);
  if (b->index >= buffers_.size()) return fail(EINVAL);
  fill_buffer(b->index, arg);
  return 0;
}

int Node::qbuf(void* arg, const OpenFile* file) {
  auto* b = static_cast<v4l2_buffer*>(arg);
  if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->memory != V4L2_MEMORY_MMAP) return fail(EINVAL);
  if (queue_busy(file)) return fail(EBUSY);
  if (b->index >= buffers_.size()) return fail(EINVAL);
  Buffer& buf = buffers_[b->index];
  // A buffer that is already queued, or done and waiting to be dequeued, cannot be queued again.
  if (buf.queued || buf.done) return fail(EINVAL);
  // A failing camera: a buffer dequeued once is not taken back.
  if (config_.qbuf_fails && streaming_ && failing_now()) return fail(config_.dqbuf_errno);
  buf.queued = true;
  incoming_.push_back(b->index);
  fill_buffer(b->index, arg);
  return 0;
}

int Node::dqbuf(void* arg, const OpenFile* file, Lock& lock) {
  auto* b = static_cast<v4l2_buffer*>(arg);
  if (b->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || b->memory != V4L2_MEMORY_MMAP) return fail(EINVAL);
  if (queue_busy(file)) return fail(EBUSY);
  // Waiting releases the mutex, and the loop rechecks after each wake-up, since a wake-up can come
  // from STREAMOFF, a new frame or the device being lost.
  while (outgoing_.empty()) {
    if (!streaming_) return fail(EINVAL);
    if (file->nonblocking) return fail(EAGAIN);
    changed_.wait(lock);
    if (lost_) return fail(ENODEV);
  }
  // A failing camera: the frame waits, the call fails.
  if (!config_.qbuf_fails && failing_now()) return fail(config_.dqbuf_errno);
  ++dequeued_;
  const unsigned index = outgoing_.front();
  outgoing_.pop_front();
  // Takes back the one count produce wrote for this frame.
  unsignal(file);
  buffers_[index].done = false;
  fill_buffer(index, arg);
  return 0;
}

int Node::streamon(void* arg, const OpenFile* file, Lock& lock) {
  if (*static_cast<int*>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
  if (config_.busy || queue_busy(file)) return fail(EBUSY);
  if (buffers_.empty()) return fail(EINVAL);
  // A second STREAMON while streaming does nothing.
  if (streaming_) return 0;
  lock.unlock();  // encoding a JPEG takes a while; nothing else streams meanwhile
  // The frames are made once for each stream start; produce copies these into the buffers, unless
  // frames are numbered.
  std::vector<std::uint8_t> frame = camera_frame(config_, fourcc_, width_, height_);
  std::vector<std::uint8_t> spoilt =
      compressed(fourcc_) ? spoilt_jpeg(config_, width_, height_) : std::vector<std::uint8_t>();
  lock.lock();
  frame_ = std::move(frame);
  spoilt_frame_ = std::move(spoilt);
  streaming_ = true;
  stopping_ = false;
  // The producer runs until stop_stream sets stopping_ or the device is lost.
  producer_ = std::thread([this] { produce(); });
  return 0;
}

int Node::streamoff(void* arg, const OpenFile* file, Lock& lock) {
  if (*static_cast<int*>(arg) != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
  if (queue_busy(file)) return fail(EBUSY);
  stop_stream(lock);
  return 0;
}

// Every buffer comes back to the program, dequeued, as the API has it after STREAMOFF.
void Node::stop_stream(Lock& lock) {
  // The mutex is released for the join, because produce needs it to see stopping_ and return;
  // joining while holding it would never finish.
  if (producer_.joinable()) {
    stopping_ = true;
    changed_.notify_all();
    std::thread t = std::move(producer_);
    lock.unlock();
    t.join();
    lock.lock();
  }
  streaming_ = false;
  for (Buffer& b : buffers_) b.queued = b.done = false;
  incoming_.clear();
  outgoing_.clear();
  // No buffer is done any more, so the program's file stops being readable.
  while (owner_ && unsignal(owner_)) continue;
}

void Node::produce() {
  using Clock = std::chrono::steady_clock;
  // At 30 fps the period is 33333 µs. Adding it to next, and not to the time of waking, keeps the
  // rate steady however long a frame takes to make.
  const auto period = std::chrono::microseconds(1000000 / config_.fps);
  auto next = Clock::now() + period;
  Clock::time_point quiet_until{};
  bool quiet = false;
  Lock lock(mutex_);
  while (!stopping_ && !lost_) {
    // Returns true only when stopping_ is set.
    if (changed_.wait_until(lock, next, [this] { return stopping_; })) break;
    next += period;
    // Quiet: no frame, no error, as a camera that stalls or stops.
    if (config_.quiet_after && produced_ >= config_.quiet_after && !quiet) {
      quiet = true;
      // With quiet_ms 0, the check below never ends the quiet.
      quiet_until = Clock::now() + std::chrono::milliseconds(config_.quiet_ms);
    }
    if (quiet && (config_.quiet_ms == 0 || Clock::now() < quiet_until)) continue;
    // Every tick takes a number, dropped frames included, so gaps show in the sequence: with no
    // buffer queued on ticks 3 and 4, the next frame delivered is 5.
    const std::uint32_t sequence = sequence_++;
    if (incoming_.empty()) continue;  // no buffer to fill: the frame is dropped
    std::vector<std::uint8_t> numbered;
    if (config_.numbered) {
      lock.unlock();  // the program's calls go on while the frame is made
      numbered = camera_frame(config_, fourcc_, width_, height_, sequence);
      lock.lock();
      // The state may have changed while the mutex was released.
      if (stopping_ || lost_) break;
      if (incoming_.empty()) continue;
    }
    const unsigned index = incoming_.front();
    incoming_.pop_front();
    Buffer& b = buffers_[index];
    // produced_ counts delivered frames from 0 and is compared before it is raised: spoil_from 10
    // spoils the eleventh frame and every later one.
    const bool spoilt = produced_++ >= config_.spoil_from;
    const std::vector<std::uint8_t>& frame = spoilt && !spoilt_frame_.empty() ? spoilt_frame_
                                             : config_.numbered               ? numbered
                                                                              : frame_;
    // The copy stops at the buffer's length, and bytesused reports what was copied; spoil may then
    // override it.
    const std::size_t n = std::min(frame.size(), b.length);
    std::memcpy(memory_ + b.offset, frame.data(), n);
    b.bytesused = std::uint32_t(n);
    b.damaged = false;
    if (spoilt) spoil(b);
    b.sequence = sequence;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Microseconds of CLOCK_MONOTONIC, as the TIMESTAMP_MONOTONIC flag in fill_buffer states.
    b.timestamp = {now.tv_sec, now.tv_nsec / 1000};
    log_frame(sequence, b.timestamp);
    b.queued = false;
    b.done = true;
    outgoing_.push_back(index);
    // One eventfd count for each done buffer, matched by the unsignal in DQBUF.
    signal(owner_);
    changed_.notify_all();
    // Each file is signalled so that a program polling any of them wakes, and its next call then
    // fails. The loop ends, since it runs only while lost_ is false.
    if (config_.lose_after && ++frames_delivered_ >= config_.lose_after) {
      // Unplugged: every open file wakes and learns it from its next call.
      lost_ = true;
      for (const OpenFile* f : files_) signal(f);
      changed_.notify_all();
    }
  }
}

void Node::log_frame(std::uint32_t sequence, const timeval& t) const {
  if (config_.frame_log.empty()) return;
  if (FILE* f = std::fopen(config_.frame_log.c_str(), "a")) {
    // One line for each frame: the sequence, then the timestamp in microseconds.
    std::fprintf(f, "%u %lld\n", sequence, (long long)t.tv_sec * 1000000 + t.tv_usec);
    std::fclose(f);
  }
}

// What a broken camera reports with a frame.
void Node::spoil(Buffer& b) const {
  using Used = DeviceConfig::Used;
  switch (config_.bytesused) {
    case Used::Frame:
      break;
    case Used::Number:
      b.bytesused = config_.bytesused_number;
      break;
    case Used::Short:
      // Zero stays zero, and does not wrap around.
      b.bytesused = b.bytesused > 0 ? b.bytesused - 1 : 0;
      break;
    case Used::Luma:
      // For a packed format this is the whole frame; for a compressed one it is w * h * 2.
      b.bytesused = first_plane_size(fourcc_, width_, height_, config_.padding);
      break;
    case Used::Beyond:
      b.bytesused = std::uint32_t(b.length + 1);
      break;
  }
  // Set from error_flag for each spoilt frame; produce clears it first for every frame.
  b.damaged = config_.error_flag;
}

void Node::signal(const OpenFile* file) const {
  if (!file) return;
  const std::uint64_t one = 1;
  // Adds 1 to the eventfd's count.
  [[maybe_unused]] const ssize_t n = write(file->fd, &one, sizeof one);
}

// Takes back one signal; false when there was none.
bool Node::unsignal(const OpenFile* file) const {
  std::uint64_t v;
  // In semaphore mode, a read takes one count and returns 8 bytes. At zero the non-blocking read
  // fails with EAGAIN, which gives false.
  return libc().read(file->fd, &v, sizeof v) == sizeof v;
}

void* Node::mmap(OpenFile* file, void* addr, std::size_t length, int prot, int flags,
                 off_t offset) {
  Lock lock(mutex_);
  auto failed = [](int error) {
    errno = error;
    return MAP_FAILED;
  };
  if (lost_) return failed(ENODEV);
  // Private mappings are refused, because a program has to see the frames produce writes.
  if (queue_busy(file) || !(flags & MAP_SHARED)) return failed(EINVAL);
  for (unsigned i = 0; i < buffers_.size(); ++i) {
    Buffer& b = buffers_[i];
    // The offset must equal a buffer's start exactly, and the length may be at most that buffer's
    // length.
    if (std::size_t(offset) != b.offset) continue;
    if (length == 0 || length > b.length) return failed(EINVAL);
    void* p = libc().mmap(addr, length, prot, flags, memfd_, offset);
    if (p == MAP_FAILED) return p;
    ++b.maps;
    // The generation is recorded so that unmapping after the buffers are reallocated leaves the
    // new map counts alone.
    mappings_.push_back({p, length, i, generation_});
    return p;
  }
  return failed(EINVAL);
}

// Only updates bookkeeping, and does not unmap; the result is true when the address and length
// match a mapping made through mmap.
bool Node::unmapped(void* addr, std::size_t length) {
  Lock lock(mutex_);
  for (auto it = mappings_.begin(); it != mappings_.end(); ++it) {
    if (it->addr != addr || it->length != length) continue;
    if (it->generation == generation_) --buffers_[it->index].maps;
    mappings_.erase(it);
    return true;
  }
  return false;
}

}  // namespace emulated_v4l2
