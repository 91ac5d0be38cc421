#pragma once
// The markers of a JPEG frame as libjpeg meets them: header segments passed over by their
// lengths, scan data by its bytes, so that a restart or end marker is found where the data ends.
// With each marker: how many bytes before it libjpeg would count as skipped if they were all
// fill (0x00 or 0xFF, as cameras pad). A decoder that reports more skipped bytes than that has
// skipped image data left over.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wren::capture {

struct JpegMarker {
  std::size_t at = 0;     // the 0xFF just before the marker's code
  std::uint8_t code = 0;  // 0xD9 for the end marker
  std::size_t fill = 0;   // libjpeg's count of the fill bytes right before it
};

// From the start marker on, up to and with the first end marker; stops where the data runs out.
std::vector<JpegMarker> jpeg_markers(const std::uint8_t* bytes, std::size_t size);

}  // namespace wren::capture
