#pragma once
// What lies between a JPEG frame's entropy-coded data and its markers. A decoder skips bytes it
// finds there and says only how many, adding up bytes it passed over before earlier restart
// markers; and a byte repeated or lost inside the data puts its Huffman codes out of step, so
// that it finishes a restart interval early and passes over the interval's genuine last bytes
// as if they were fill. So the frame is walked here code by code, as the decoder walks it (its
// tables, the standard ones where it brings none, baseline, extended and progressive scans,
// restart intervals), to find the very bit at which each interval's data ends. What follows that
// bit up to the next marker must be what an encoder and a camera put there: the rest of that
// byte in one bits (the encoder's padding), then only zero bytes and 0xFF fill. A stuffed
// 0xFF 0x00 there is a data byte, a zero bit in the padding is data, and either means the data
// did not end where the decoder stopped: the frame is not whole. Nor is one whose codes give
// what no encoder of 8-bit pictures writes (a run of coefficients past the end of a block, a
// coefficient longer than 8-bit samples make), as codes out of step often do.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wren::capture {

struct JpegFillMarker {
  std::size_t at = 0;       // the 0xFF just before the marker's code
  std::uint8_t code = 0;    // 0xD9 for the end marker
  std::size_t counted = 0;  // the fill bytes before it that libjpeg counts as skipped: its zeros
};

struct JpegFill {
  // From the first marker after the start marker on, each whose bytes before it are fill (after
  // the data, or between the header's segments), up to where the walk stopped: at the end
  // marker, or before the first marker with anything else before it, or where the frame cannot
  // be walked further (coding this walk does not know, a size other than the one expected, a
  // code no table has, codes no encoder writes, data that runs into a marker).
  std::vector<JpegFillMarker> markers;
  bool whole = false;  // the walk reached the end marker
};

// `width` x `height`: the size the frame must have; a frame of another size is not walked.
JpegFill jpeg_fill(const std::uint8_t* bytes, std::size_t size, int width, int height);

}  // namespace wren::capture
