#include "wren/capture/jpeg_huffman.h"

#include <cstdio>

// After <cstdio>: it needs size_t and FILE declared.
#include <jpeglib.h>

namespace wren::capture {

EntropyReader::EntropyReader(const std::uint8_t* bytes, std::size_t size, std::size_t from)
    : bytes_(bytes), size_(size), next_(from) {}

void EntropyReader::restart_at(std::size_t at) {
  next_ = at;
  unused_ = 0;
}

// As libjpeg fills its bit buffer: 0xFF bytes up to one that is not 0xFF are one; 0x00 after
// them makes a data byte 0xFF, anything else is a marker's code, where the data ends.
bool EntropyReader::fetch() {
  if (next_ >= size_) return false;
  std::size_t at = next_;
  std::uint8_t c = bytes_[at++];
  if (c == 0xFF) {
    while (at < size_ && bytes_[at] == 0xFF) ++at;
    if (at >= size_ || bytes_[at] != 0x00) return false;
    ++at;
  }
  next_ = at;
  byte_ = c;
  unused_ = 8;
  return true;
}

bool EntropyReader::bit(int* value) {
  if (unused_ == 0 && !fetch()) return false;
  --unused_;
  *value = (byte_ >> unused_) & 1;
  return true;
}

bool EntropyReader::bits(int n, int* value) {
  int v = 0;
  for (int i = 0; i < n; ++i) {
    int b;
    if (!bit(&b)) return false;
    v = (v << 1) | b;
  }
  *value = v;
  return true;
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
  defined_ = true;
  return true;
}

bool HuffmanTable::decode(EntropyReader& in, int* symbol) const {
  std::int32_t code = 0;
  for (int length = 1; length <= 16; ++length) {
    int b;
    if (!in.bit(&b)) return false;
    code = (code << 1) | b;
    if (code <= max_code_[length]) {
      *symbol = symbols_[std::size_t(code + offset_[length])];
      return true;
    }
  }
  return false;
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
