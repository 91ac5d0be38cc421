#include "wren/capture/device_errors.h"

#include <cerrno>

#include "runtime/errno_text.h"

namespace wren::capture {
namespace {

// What a camera's driver answers when it cannot do what it is asked.
constexpr rt::ErrnoText kTexts[] = {
    {ENODEV, "摄像头已断开"},
    {ENXIO, "摄像头已断开"},
    {ENOENT, "没有这个摄像头"},
    {EBUSY, "摄像头正被其他程序使用"},
    {EAGAIN, "摄像头暂时没有可取的画面"},
    {EIO, "摄像头读写出错"},
    {EPROTO, "摄像头的数据传输出错"},
    {EPIPE, "摄像头的数据传输中断"},
    {ETIMEDOUT, "摄像头没有应答"},
    {EINVAL, "摄像头不接受这个请求"},
    {ENOTTY, "摄像头不支持这个请求"},
    {ERANGE, "数值超出摄像头允许的范围"},
    {ENOSPC, "USB 带宽不足"},
    {EACCES, "没有使用摄像头的权限"},
    {EPERM, "没有使用摄像头的权限"},
};

}  // namespace

QString device_error_text(int error_number) { return rt::errno_text(error_number, kTexts); }

}  // namespace wren::capture
