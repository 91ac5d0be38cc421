/*
 * Gives the programs Windows-style file calls on a POSIX system. Files are told apart by device
 * and inode (same_file, open_by_another_process), and read-only means the owner lacks write
 * permission. remove_file clears that bit through set_file_attributes before delete_file, which
 * refuses read-only files. room_for asks statvfs itself and then compares through room_in.
 */
#include "runtime/files.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/whole_file.h"

namespace rt {

// stat follows links, so a link and its target count as the same file; a path that cannot be
// stat'd gives false.
bool same_file(const QString& a, const QString& b) {
  struct stat sa, sb;
  if (::stat(QFile::encodeName(a).constData(), &sa) != 0) return false;
  if (::stat(QFile::encodeName(b).constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool same_contents(const QString& a, const QString& b) {
  if (!QFileInfo(a).isFile() || !QFileInfo(b).isFile()) return false;
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  // Sizes are compared first, so files of different length return without reading any data.
  if (fa.size() != fb.size()) return false;
  char ba[1 << 16], bb[1 << 16];
  // Reads both files in 64 KiB chunks, stopping at the first difference and returning true only
  // when both reach their end together.
  for (;;) {
    const qint64 na = fa.read(ba, sizeof ba), nb = fb.read(bb, sizeof bb);
    if (na < 0 || na != nb) return false;
    if (na == 0) return true;
    if (std::memcmp(ba, bb, size_t(na)) != 0) return false;
  }
}

namespace {

// The names in a folder, without "." and "..".
std::vector<std::string> entries(const std::string& folder) {
  std::vector<std::string> out;
  // A folder that cannot be opened yields an empty list.
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
        out.emplace_back(e->d_name);
    ::closedir(d);
  }
  return out;
}

}  // namespace

bool open_by_another_process(const QString& path) {
  struct stat target;
  if (::stat(QFile::encodeName(path).constData(), &target) != 0) return false;
  const std::string self = std::to_string(::getpid());
  // Each entry of /proc/<pid>/fd leads to a file the process holds; processes of other users
  // are not readable and count as not holding it.
  for (const std::string& pid : entries("/proc")) {
    // Only numeric entries of /proc are processes; this process's own descriptors are skipped, so
    // its handles never count.
    if (pid == self || !std::isdigit(static_cast<unsigned char>(pid[0]))) continue;
    const std::string fds = "/proc/" + pid + "/fd/";
    for (const std::string& fd : entries(fds)) {
      struct stat held;
      if (::stat((fds + fd).c_str(), &held) == 0 && held.st_dev == target.st_dev &&
          held.st_ino == target.st_ino)
        return true;
    }
  }
  return false;
}

bool is_read_only(const QString& path) {
  QFileInfo info(path);
  // A missing path is not read-only.
  return info.exists() && !(info.permissions() & QFileDevice::WriteOwner);
}

bool file_exists(const QString& path) { return QFileInfo(path).isFile(); }

bool copy_file(const QString& from, const QString& to) {
  return copy_whole_file(from, to, {}, nullptr);
}

bool delete_file(const QString& path) {
  if (!QFileInfo(path).isFile() || is_read_only(path)) return false;
  return QFile::remove(path);
}

bool remove_file(const QString& path) {
  // A path that is not a regular file gives true only when nothing exists there, so a folder gives
  // false.
  if (!QFileInfo(path).isFile()) return !QFileInfo::exists(path);
  // The result is not checked: if write permission cannot be restored, delete_file refuses the
  // file.
  set_file_attributes(path, 0);
  return delete_file(path);
}

unsigned long set_file_attributes(const QString& path, unsigned long attributes) {
  QFileInfo info(path);
  if (!info.exists()) return 0;
  QFileDevice::Permissions p = info.permissions();
  // Only bit 1 matters: 129 sets read-only, while 0 or 128 give back write permission to owner and
  // user only.
  if (attributes & 1u)
    p &= ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup |
           QFileDevice::WriteOther);
  else
    p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
  return QFile::setPermissions(path, p) ? 1 : 0;
}

// With 4096-byte blocks and sizes {1, 4096, 5000}, blocks are 1 + 1 + 1 + 2 = 5, so 20480 bytes
// are needed, and files needed is 3 + 1 = 4.
Room room_in(const QString& folder, const std::vector<qint64>& sizes) {
  Room room;
  struct statvfs fs;
  // On failure the default Room, with both free counts at -1, is returned, and its fits() is true.
  if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0) return room;
  const qint64 block = qint64(fs.f_frsize);
  room.files_needed = qint64(sizes.size()) + 1;
  if (fs.f_blocks > 0 && block > 0) {
    qint64 blocks = 1;
    for (qint64 size : sizes) blocks += (size + block - 1) / block;
    room.bytes_needed = blocks * block;
    room.bytes_free = qint64(fs.f_bavail) * block;
  }
  if (fs.f_files > 0) room.files_free = qint64(fs.f_favail);
  return room;
}

bool room_for(const QString& folder, const std::vector<qint64>& sizes) {
  struct statvfs fs;
  // statvfs is called here first so that an unanswerable folder gives false, not the default
  // Room's true.
  return ::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 &&
         room_in(folder, sizes).fits();
}

QString program_folder() {
  // Only /proc tells where the running program is; without it (a sandbox, a chroot) the folder
  // is unknown, never taken to be "/".
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (exe.isEmpty()) return {};
  QString dir = QFileInfo(exe).absolutePath();
  // absolutePath ends in '/' only for the root folder, so the check avoids returning "//".
  return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

}  // namespace rt
