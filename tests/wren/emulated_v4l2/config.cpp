/*
 * Reads the configuration text of the emulated cameras into DeviceConfig records. A line in
 * brackets opens a device, and each later key = value line sets a field of the device opened last;
 * blank lines and lines starting with # are skipped. Format values go through read_format, which
 * reads a name of up to four characters and then one or more WxH sizes through read_size. An error
 * does not stop the parse: it is written to the caller's string, with its line number, only while
 * that string is still empty, and the devices read so far are still returned. A last pass gives
 * each device with no "format" key the first size of its first listed format.
 */
#include "config.h"

#include <cerrno>
#include <sstream>

namespace emulated_v4l2 {
namespace {

// Strips spaces, tabs and carriage returns from both ends, so lines with CRLF endings read like
// plain ones. An all-blank line becomes empty, so the caller's check for empty lines skips it too.
std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  // The length runs from the first kept character to the last one inclusive: "  ab " gives b = 2
  // and a last index of 3, so substr(2, 2) is "ab".
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

bool read_size(const std::string& word, FrameSize* size) {
  unsigned w = 0, h = 0;
  char x = 0;
  std::istringstream in(word);
  // On failure *size is left as it was. A zero width or height counts as unreadable.
  if (!(in >> w >> x >> h) || x != 'x' || w == 0 || h == 0) return false;
  *size = {w, h};
  return true;
}

// "YUYV 640x480 320x240" -> the format with its sizes.
bool read_format(const std::string& text, FormatConfig* format) {
  std::istringstream in(text);
  std::string name, word;
  // A name may be shorter than four characters, because fourcc_of pads it with spaces ("Z16"
  // becomes 'Z','1','6',' '), but it may not be longer.
  if (!(in >> name) || name.size() > 4) return false;
  format->fourcc = fourcc_of(name);
  while (in >> word) {
    FrameSize s;
    if (!read_size(word, &s)) return false;
    format->sizes.push_back(s);
  }
  // A format with no size, such as "MJPG" alone, is refused. Every accepted FormatConfig therefore
  // has a sizes.front() for the "format" key and for the last pass of parse_config to read.
  return !format->sizes.empty();
}

// Any other spelling, such as "on" or "YES", counts as false.
bool yes(const std::string& v) { return v == "yes" || v == "1" || v == "true"; }

}  // namespace

// Packs the first four characters little-endian, with the first character in the lowest byte;
// "YUYV" gives 'Y' | 'U' << 8 | 'Y' << 16 | 'V' << 24. Characters after the fourth are ignored.
std::uint32_t fourcc_of(const std::string& name) {
  std::uint32_t f = 0;
  for (int i = 0; i < 4; ++i)
    f |= std::uint32_t(i < int(name.size()) ? std::uint8_t(name[i]) : ' ') << (8 * i);
  return f;
}

std::vector<DeviceConfig> parse_config(const std::string& text, std::string* error) {
  std::vector<DeviceConfig> devices;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  // Captures number by reference, so each message names the line being read when it is reported.
  auto fail = [&](const std::string& why) {
    if (error && error->empty()) *error = "line " + std::to_string(number) + ": " + why;
  };
  while (std::getline(lines, line)) {
    ++number;
    line = trim(line);
    // A comment is recognised only when # is the first character after trimming.
    if (line.empty() || line[0] == '#') continue;
    // The text between the brackets is stored as the node's path ("[/dev/video0]" gives
    // "/dev/video0"). Each header appends a device, so a repeated header makes two entries.
    if (line.front() == '[' && line.back() == ']') {
      devices.emplace_back();
      devices.back().node = line.substr(1, line.size() - 2);
      continue;
    }
    const auto eq = line.find('=');
    // A key that comes before any header has no device to belong to, so it is reported.
    if (eq == std::string::npos || devices.empty()) {
      fail("not a key = value line of a device");
      continue;
    }
    DeviceConfig& d = devices.back();
    // The split is at the first '=', so a value such as a card name or a log path may itself
    // contain '='.
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (key == "card") {
      d.card = value;
    } else if (key == "kind") {
      // Any kind other than "metadata" leaves the node a video capture device.
      d.metadata = value == "metadata";
    } else if (key == "formats") {
      std::istringstream list(value);
      std::string one;
      // Splits the list at commas; read_format's >> skips the spaces around each piece. A bad
      // piece is reported and left out, while the good pieces are still kept.
      while (std::getline(list, one, ',')) {
        FormatConfig f;
        if (read_format(one, &f))
          d.formats.push_back(f);
        else
          fail("bad format: " + one);
      }
    } else if (key == "format") {
      // Only the first size is used, and the format is not checked against the "formats" list.
      FormatConfig f;
      if (read_format(value, &f)) {
        d.fourcc = f.fourcc;
        d.size = f.sizes.front();
      } else {
        fail("bad format: " + value);
      }
    } else if (key == "padding") {
      d.padding = std::uint32_t(std::stoul(value));
    } else if (key == "busy") {
      d.busy = yes(value);
    } else if (key == "lose_after") {
      d.lose_after = unsigned(std::stoul(value));
    } else if (key == "bytesused") {
      if (value == "short") {
        d.bytesused = DeviceConfig::Used::Short;
      } else if (value == "luma") {
        d.bytesused = DeviceConfig::Used::Luma;
      } else if (value == "beyond") {
        d.bytesused = DeviceConfig::Used::Beyond;
      } else {
        const unsigned long long n = std::stoull(value);
        if (n > 0xFFFFFFFFull) fail("bytesused beyond 32 bits: " + value);
        d.bytesused = DeviceConfig::Used::Number;
        d.bytesused_number = std::uint32_t(n);
      }
    } else if (key == "error_flag") {
      d.error_flag = yes(value);
    } else if (key == "jpeg_cut") {
      d.jpeg_cut = std::uint32_t(std::stoul(value));
    } else if (key == "jpeg_trailer") {
      d.jpeg_trailer = std::uint32_t(std::stoul(value));
    } else if (key == "jpeg_image" || key == "jpeg_header") {
      // Chooses the target field by reference, so one branch parses both keys.
      FrameSize& z = key == "jpeg_image" ? d.jpeg_image : d.jpeg_header;
      if (!read_size(value, &z)) fail("bad size: " + value);
    } else if (key == "jpeg_huffman" && value == "dropped") {
      d.jpeg_huffman_dropped = true;
    } else if (key == "jpeg_huffman" || key == "jpeg_quantization") {
      if (value != "none") fail("not none: " + value);
      (key == "jpeg_huffman" ? d.jpeg_no_huffman : d.jpeg_no_quantization) = value == "none";
    } else if (key == "jpeg_restarts" || key == "jpeg_mirrored") {
      (key == "jpeg_restarts" ? d.jpeg_restarts : d.jpeg_mirrored) = yes(value);
    } else if (key == "jpeg_repeat") {
      std::istringstream in(value);
      std::string at;
      // Expects "<length> at <offset>", e.g. "3072 at 4000" sets jpeg_repeat 3072 and
      // jpeg_repeat_at 4000.
      if (!(in >> d.jpeg_repeat >> at >> d.jpeg_repeat_at) || at != "at")
        fail("not <length> at <offset>: " + value);
    } else if (key == "buffers") {
      d.max_buffers = unsigned(std::stoul(value));
    } else if (key == "failing") {
      if (value != "QBUF" && value != "DQBUF") fail("not QBUF or DQBUF: " + value);
      d.qbuf_fails = value == "QBUF";
    } else if (key == "jpeg_pad") {
      d.jpeg_pad = std::uint32_t(std::stoul(value));
    } else if (key == "jpeg_scans") {
      if (value == "components")
        d.jpeg_scans = JpegMaking::Scans::Components;
      else if (value == "progressive")
        d.jpeg_scans = JpegMaking::Scans::Progressive;
      else
        fail("bad scans: " + value);
    } else if (key == "jpeg_scans_kept") {
      d.jpeg_scans_kept = unsigned(std::stoul(value));
    } else if (key == "spoil_from") {
      d.spoil_from = unsigned(std::stoul(value));
    } else if (key == "eio_after" || key == "eintr_after" || key == "eagain_after") {
      // The three keys share the eio_after counter and differ only in the errno they set, so in a
      // device the last of them wins.
      d.dqbuf_errno = key == "eio_after" ? EIO : key == "eintr_after" ? EINTR : EAGAIN;
      d.eio_after = unsigned(std::stoul(value));
    } else if (key == "eio_count") {
      d.eio_count = unsigned(std::stoul(value));
    } else if (key == "numbered") {
      d.numbered = yes(value);
    } else if (key == "frame_log") {
      d.frame_log = value;
    } else if (key == "quiet_after") {
      d.quiet_after = unsigned(std::stoul(value));
    } else if (key == "quiet_ms") {
      d.quiet_ms = unsigned(std::stoul(value));
    } else if (key == "fps") {
      d.fps = unsigned(std::stoul(value));
      // Zero is raised to one because produce divides 1000000 by fps.
      if (d.fps == 0) d.fps = 1;
    } else {
      fail("unknown key " + key);
    }
  }
  // Runs after all lines are read, so a "format" key gets priority whatever its position relative
  // to "formats".
  for (DeviceConfig& d : devices) {
    if (d.fourcc == 0 && !d.formats.empty()) {
      d.fourcc = d.formats.front().fourcc;
      d.size = d.formats.front().sizes.front();
    }
  }
  return devices;
}

}  // namespace emulated_v4l2
