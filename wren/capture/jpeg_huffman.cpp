#include "wren/capture/jpeg_huffman.h"

#include <cstdio>

// After <cstdio>: it needs size_t and FILE declared.
#include <jpeglib.h>

namespace wren::capture {

EntropyReader::EntropyReader(const std::uint8_t* bytes, std::size_t size, std::size_t from)
    : bytes_(bytes), size_(size), next_(from), start_(from) {}

void EntropyReader::restart_at(std::size_t at) {
  next_ = start_ = at;
  buffer_ = 0;
  count_ = 0;
  fetched_ = 0;
}

// As libjpeg fills its bit buffer: 0xFF bytes up to one that is not 0xFF are one; 0x00 after
// them makes a data byte 0xFF, anything else is a marker's code, where the data ends.
void EntropyReader::fill() {
  while (count_ <= 56 && next_ < size_) {
    std::size_t at = next_;
    const std::uint8_t c = bytes_[at++];
    if (c == 0xFF) {
      while (at < size_ && bytes_[at] == 0xFF) ++at;
      if (at >= size_ || bytes_[at] != 0x00) return;
      ++at;
    }
    next_ = at;
    buffer_ = (buffer_ << 8) | c;
    count_ += 8;
    ends_[fetched_ % ends_.size()] = at;
    values_[fetched_ % values_.size()] = c;
    ++fetched_;
  }
}

std::size_t EntropyReader::next_byte() const {
  if (taken() == 0) return start_;
  return ends_[((taken() - 1) / 8) % ends_.size()];
}

std::uint8_t EntropyReader::last_byte() const {
  if (taken() == 0) return 0;
  return values_[((taken() - 1) / 8) % values_.size()];
}

bool HuffmanTable::set(const std::uint8_t counts[16], const std::uint8_t* symbols, std::size_t n) {
  std::size_t total = 0;
  std::int32_t code = 0;
  max_code_.fill(-1);
  for (int length = 1; length <= 16; ++length) {
    const int k = counts[length - 1];
    offset_[length] = std::int32_t(total) - code;
    total += std::size_t(k);
    code += k;
    // The codes of each length fit in that many bits, the code of all ones left free, as
    // libjpeg requires.
    if (k > 0 && code >= (1 << length)) return false;
    if (k > 0) max_code_[length] = code - 1;
    code <<= 1;
  }
  if (total > n || total > 256) return false;
  symbols_.assign(symbols, symbols + total);
  // Each short code fills the entries of every bit pattern it begins.
  quick_length_.fill(0);
  std::int32_t first = 0;
  std::size_t index = 0;
  for (int length = 1; length <= kQuick; ++length) {
    for (int i = 0; i < counts[length - 1]; ++i, ++index) {
      const std::int32_t code = first + i;
      const int spread = kQuick - length;
      for (std::int32_t k = 0; k < (1 << spread); ++k) {
        quick_length_[std::size_t((code << spread) | k)] = std::uint8_t(length);
        quick_symbol_[std::size_t((code << spread) | k)] = symbols_[index];
      }
    }
    first = (first + counts[length - 1]) << 1;
  }
  defined_ = true;
  return true;
}

bool HuffmanTable::decode(EntropyReader& in, int* symbol) const {
  int available;
  const int next = in.peek16(&available);
  int length = quick_length_[std::size_t(next >> (16 - kQuick))];
  if (length > 0) {
    *symbol = quick_symbol_[std::size_t(next >> (16 - kQuick))];
  } else {
    for (length = kQuick + 1; length <= 16; ++length) {
      const std::int32_t code = next >> (16 - length);
      if (code <= max_code_[length]) {
        *symbol = symbols_[std::size_t(code + offset_[length])];
        break;
      }
    }
    if (length > 16) return false;  // no such code
  }
  if (length > available) return false;  // the code runs into a marker
  in.take(length);
  return true;
}

namespace {

// The standard tables as libjpeg has them: those its compressor starts from, the same that its
// decompressor gives a frame that brings none.
struct StandardTables {
  HuffmanTable dc[2], ac[2];
  StandardTables() {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    c.in_color_space = JCS_RGB;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    for (int i = 0; i < 2; ++i) {
      const JHUFF_TBL* d = c.dc_huff_tbl_ptrs[i];
      const JHUFF_TBL* a = c.ac_huff_tbl_ptrs[i];
      dc[i].set(d->bits + 1, d->huffval, sizeof d->huffval);
      ac[i].set(a->bits + 1, a->huffval, sizeof a->huffval);
    }
    jpeg_destroy_compress(&c);
  }
};

const StandardTables& standard() {
  static const StandardTables tables;
  return tables;
}

}  // namespace

HuffmanTable HuffmanTable::standard_dc(bool chroma) { return standard().dc[chroma ? 1 : 0]; }
HuffmanTable HuffmanTable::standard_ac(bool chroma) { return standard().ac[chroma ? 1 : 0]; }

}  // namespace wren::capture
