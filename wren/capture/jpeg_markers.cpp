#include "wren/capture/jpeg_markers.h"

namespace wren::capture {
namespace {

constexpr std::uint8_t kEoi = 0xD9;

// Markers that stand alone, without a length: the start marker, TEM and the restart markers.
bool stands_alone(std::uint8_t code) { return code == 0x01 || (code >= 0xD0 && code <= 0xD8); }

// libjpeg counts a skipped 0x00 as one byte, and as two with the 0xFF bytes before it (a stuffed
// pair); 0xFF bytes right before a marker are fill it does not count. The run of fill bytes
// that ends at `end` (the marker's 0xFF) reaches back no further than `from`.
std::size_t fill_before(const std::uint8_t* p, std::size_t from, std::size_t end) {
  std::size_t start = end;
  while (start > from && (p[start - 1] == 0x00 || p[start - 1] == 0xFF)) --start;
  std::size_t n = 0;
  for (std::size_t i = start; i < end; ++i)
    if (p[i] == 0x00) n += (i > start && p[i - 1] == 0xFF) ? 2 : 1;
  return n;
}

}  // namespace

std::vector<JpegMarker> jpeg_markers(const std::uint8_t* p, std::size_t size) {
  std::vector<JpegMarker> out;
  if (size < 2 || p[0] != 0xFF || p[1] != 0xD8) return out;
  std::size_t i = 2;  // where the bytes after the last marker's segment begin
  while (i < size) {
    // The next marker, as libjpeg looks for it: 0xFF 0x00 is a stuffed data byte, and a run of
    // 0xFF bytes is fill before the marker's code.
    std::size_t k = i;
    while (k + 1 < size && !(p[k] == 0xFF && p[k + 1] != 0x00 && p[k + 1] != 0xFF)) ++k;
    if (k + 1 >= size) break;
    const std::uint8_t code = p[k + 1];
    out.push_back({k, code, fill_before(p, i, k)});
    if (code == kEoi) break;
    if (stands_alone(code)) {
      i = k + 2;
      continue;
    }
    if (k + 4 > size) break;
    // A scan's data follows its header; it is read like the bytes between segments.
    i = k + 2 + ((std::size_t(p[k + 2]) << 8) | p[k + 3]);
  }
  return out;
}

}  // namespace wren::capture
