#include "wren/capture/jpeg_fill.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "wren/capture/jpeg_huffman.h"

namespace wren::capture {
namespace {

constexpr std::uint8_t kSof0 = 0xC0, kSof1 = 0xC1, kSof2 = 0xC2, kDht = 0xC4, kSoi = 0xD8,
                       kEoi = 0xD9, kSos = 0xDA, kDqt = 0xDB, kDri = 0xDD;
// What 8-bit samples allow: no coefficient of their transform lies beyond 1024 either way (here
// with room for an encoder's rounding), so none is coded with more than 11 bits (the DC
// difference) or 10 (the others). Codes out of step with the data break these bounds now and
// then; an encoder never does.
constexpr int kLargestCoefficient = 1024 + 32, kDcBits = 11, kAcBits = 10;
constexpr int kTables = 4, kMaxComponents = 4, kMaxBlocksInMcu = 10;

bool is_restart(std::uint8_t code) { return code >= 0xD0 && code <= 0xD7; }

// Frames of these kinds are coded in a way this walk does not know (lossless, hierarchical,
// arithmetic, a height given after the data): their skipped bytes cannot be told from data.
bool unknown_coding(std::uint8_t code) {
  switch (code) {
    case 0xC3:
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
    case 0xCD:
    case 0xCE:
    case 0xCF:
    case 0xDC:
    case 0xDE:
    case 0xDF:
      return true;
    default:
      return false;
  }
}

// A coefficient's bit in a block's mask; libjpeg puts one past the block's end on its last.
std::uint64_t bit_of(int k) { return std::uint64_t(1) << std::min(k, 63); }

struct Component {
  int id = 0, h = 1, v = 1, quantization = 0;
  int blocks_wide = 0, blocks_high = 0;
  int dc_table = 0, ac_table = 0;  // of the current scan
  long long dc_prediction = 0;
  std::vector<std::uint64_t> nonzero;  // progressive: the coefficients a block has so far
};

class Walk {
 public:
  Walk(const std::uint8_t* bytes, std::size_t size, int width, int height)
      : p_(bytes), size_(size), width_(width), height_(height), in_(bytes, size, 0) {}

  JpegFill run() {
    JpegFill out;
    out.whole = walk();
    out.markers = std::move(markers_);
    return out;
  }

 private:
  bool walk() {
    if (size_ < 2 || p_[0] != 0xFF || p_[1] != kSoi) return false;
    std::size_t at = 2;  // where the bytes after the last segment begin
    for (;;) {
      JpegFillMarker m;
      if (!fill_up_to_marker(at, &m)) return false;
      markers_.push_back(m);
      const std::uint8_t code = m.code;
      if (code == kEoi) return true;
      const std::size_t body = m.at + 2;
      if (code == kSoi || is_restart(code) || unknown_coding(code) || code == 0x01) return false;
      if (body + 2 > size_) return false;
      const std::size_t length = (std::size_t(p_[body]) << 8) | p_[body + 1];
      if (length < 2 || body + length > size_) return false;
      const std::uint8_t* s = p_ + body + 2;
      const std::size_t n = length - 2;
      bool ok = true;
      switch (code) {
        case kSof0:
        case kSof1:
        case kSof2:
          ok = read_frame(s, n, code == kSof2);
          break;
        case kDht:
          ok = read_tables(s, n);
          break;
        case kDqt:
          ok = read_quantization(s, n);
          break;
        case kDri:
          ok = n >= 2;
          if (ok) restart_interval_ = (int(s[0]) << 8) | s[1];
          break;
        case kSos:
          if (!read_scan(s, n) || !walk_scan(body + length, &at)) return false;
          continue;  // `at` is the marker after the scan's data
        default:
          break;  // other segments say nothing about the data
      }
      if (!ok) return false;
      at = body + length;
    }
  }

  // From `at`, where no data is: zero bytes, 0xFF fill and a marker. False for anything else.
  // `at` is already the marker's 0xFF run when it is a marker that the data ran up to.
  bool fill_up_to_marker(std::size_t at, JpegFillMarker* m) const {
    std::size_t k = at;
    while (k < size_ && p_[k] == 0x00) ++k;
    if (k >= size_ || p_[k] != 0xFF) return false;
    std::size_t j = k;
    while (j < size_ && p_[j] == 0xFF) ++j;
    if (j >= size_ || p_[j] == 0x00) return false;  // 0xFF 0x00: a data byte, no fill
    m->at = j - 1;
    m->code = p_[j];
    m->counted = k - at;
    return true;
  }

  bool read_frame(const std::uint8_t* s, std::size_t n, bool progressive) {
    if (n < 6 || seen_frame_) return false;
    seen_frame_ = true;
    progressive_ = progressive;
    const int height = (int(s[1]) << 8) | s[2];
    const int width = (int(s[3]) << 8) | s[4];
    const int count = s[5];
    if (s[0] != 8 || width != width_ || height != height_ || count < 1 || count > kMaxComponents ||
        n < 6 + 3 * std::size_t(count))
      return false;
    for (int i = 0; i < count; ++i) {
      Component c;
      c.id = s[6 + 3 * i];
      c.h = s[7 + 3 * i] >> 4;
      c.v = s[7 + 3 * i] & 15;
      c.quantization = s[8 + 3 * i];
      if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantization >= kTables) return false;
      max_h_ = std::max(max_h_, c.h);
      max_v_ = std::max(max_v_, c.v);
      components_.push_back(c);
    }
    for (Component& c : components_) {
      c.blocks_wide = (width_ * c.h + max_h_ * 8 - 1) / (max_h_ * 8);
      c.blocks_high = (height_ * c.v + max_v_ * 8 - 1) / (max_v_ * 8);
    }
    return true;
  }

  bool read_tables(const std::uint8_t* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
      if (i + 17 > n) return false;
      const int kind = s[i] >> 4, slot = s[i] & 15;
      if (kind > 1 || slot >= kTables) return false;
      std::size_t total = 0;
      for (int l = 0; l < 16; ++l) total += s[i + 1 + l];
      if (i + 17 + total > n) return false;
      HuffmanTable& t = kind == 0 ? dc_[slot] : ac_[slot];
      if (!t.set(s + i + 1, s + i + 17, total)) return false;
      i += 17 + total;
    }
    return true;
  }

  bool read_quantization(const std::uint8_t* s, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
      const int precision = s[i] >> 4, slot = s[i] & 15;
      const std::size_t size = precision ? 128 : 64;
      if (precision > 1 || slot >= kTables || i + 1 + size > n) return false;
      for (std::size_t k = 0; k < 64; ++k) {
        const int q = precision ? (int(s[i + 1 + 2 * k]) << 8) | s[i + 2 + 2 * k] : s[i + 1 + k];
        largest_[std::size_t(slot)][k] = q == 0 ? kUnbounded : (kLargestCoefficient + q) / q;
      }
      i += 1 + size;
    }
    return true;
  }

  // Whether a coefficient of `magnitude` at zigzag place `k` fits what 8-bit samples make.
  bool fits(const Component& c, int k, long long magnitude) const {
    return magnitude <= largest_[std::size_t(c.quantization)][std::size_t(k)];
  }

  bool read_scan(const std::uint8_t* s, std::size_t n) {
    if (!seen_frame_ || n < 1) return false;
    if (!tables_completed_) {
      // As libjpeg does when it starts decoding: the standard tables where the frame has none.
      tables_completed_ = true;
      for (int i = 0; i < 2; ++i) {
        if (!dc_[i].defined()) dc_[i] = HuffmanTable::standard_dc(i == 1);
        if (!ac_[i].defined()) ac_[i] = HuffmanTable::standard_ac(i == 1);
      }
    }
    const int count = s[0];
    if (count < 1 || count > int(components_.size()) || n < 4 + 2 * std::size_t(count))
      return false;
    scan_.clear();
    for (int i = 0; i < count; ++i) {
      const int id = s[1 + 2 * i];
      const auto c = std::find_if(components_.begin(), components_.end(),
                                  [&](const Component& k) { return k.id == id; });
      if (c == components_.end()) return false;
      c->dc_table = s[2 + 2 * i] >> 4;
      c->ac_table = s[2 + 2 * i] & 15;
      if (c->dc_table >= kTables || c->ac_table >= kTables) return false;
      scan_.push_back(int(c - components_.begin()));
    }
    start_ = s[1 + 2 * count];
    end_ = s[2 + 2 * count];
    high_ = s[3 + 2 * count] >> 4;
    low_ = s[3 + 2 * count] & 15;
    if (!progressive_) return start_ == 0 && end_ == 63;
    // As libjpeg accepts them: DC scans of any components, AC scans of one.
    if (start_ > end_ || end_ > 63 || low_ > 13 || (high_ != 0 && high_ != low_ + 1)) return false;
    if (start_ == 0) return end_ == 0;
    if (count != 1) return false;
    Component& c = components_[std::size_t(scan_[0])];
    if (c.nonzero.empty()) c.nonzero.assign(std::size_t(c.blocks_wide) * c.blocks_high, 0);
    return true;
  }

  bool needs_dc() const { return !progressive_ || (start_ == 0 && high_ == 0); }
  bool needs_ac() const { return !progressive_ || start_ > 0; }

  bool tables_defined() const {
    for (int i : scan_) {
      const Component& c = components_[std::size_t(i)];
      if (needs_dc() && !dc_[c.dc_table].defined()) return false;
      if (needs_ac() && !ac_[c.ac_table].defined()) return false;
    }
    return true;
  }

  // The data of a scan from `from`, interval by interval; `after` becomes the marker that ends
  // it.
  bool walk_scan(std::size_t from, std::size_t* after) {
    if (!tables_defined()) return false;
    int blocks_in_mcu = 0;
    long long mcus = 0;
    if (scan_.size() == 1) {
      const Component& c = components_[std::size_t(scan_[0])];
      mcus = (long long)c.blocks_wide * c.blocks_high;
      blocks_in_mcu = 1;
    } else {
      const long long wide = (width_ + max_h_ * 8 - 1) / (max_h_ * 8);
      const long long high = (height_ + max_v_ * 8 - 1) / (max_v_ * 8);
      mcus = wide * high;
      for (int i : scan_)
        blocks_in_mcu += components_[std::size_t(i)].h * components_[std::size_t(i)].v;
      if (blocks_in_mcu > kMaxBlocksInMcu) return false;
    }
    const long long interval = restart_interval_ > 0 ? restart_interval_ : mcus;
    in_ = EntropyReader(p_, size_, from);
    int next_restart = 0;
    for (long long mcu = 0; mcu < mcus;) {
      for (int i : scan_) components_[std::size_t(i)].dc_prediction = 0;
      eob_run_ = 0;
      const long long end = std::min(mcus, mcu + interval);
      for (; mcu < end; ++mcu)
        if (!walk_mcu(mcu)) return false;
      // The rest of the byte the data ended in is the encoder's padding, all one bits.
      if (const int rest = in_.unused_bits(); rest > 0) {
        const int ones = (1 << rest) - 1;
        if ((in_.last_byte() & ones) != ones) return false;
      }
      JpegFillMarker m;
      if (!fill_up_to_marker(in_.next_byte(), &m)) return false;
      if (mcu < mcus) {
        if (m.code != 0xD0 + next_restart) return false;
        next_restart = (next_restart + 1) & 7;
        markers_.push_back(m);
        in_.restart_at(m.at + 2);
      } else {
        // The marker after the scan is the next segment's: the caller reads it.
        *after = in_.next_byte();
      }
    }
    return true;
  }

  bool walk_mcu(long long mcu) {
    if (scan_.size() == 1) return walk_block(components_[std::size_t(scan_[0])], mcu);
    for (int i : scan_) {
      Component& c = components_[std::size_t(i)];
      for (int b = 0; b < c.h * c.v; ++b)
        if (!walk_block(c, -1)) return false;
    }
    return true;
  }

  // One block of the scan; `index`: its place among the component's blocks, for the
  // progressive scans that refine what earlier ones brought (-1 in an interleaved scan).
  bool walk_block(Component& c, long long index) {
    if (!progressive_) return sequential_block(c);
    if (start_ == 0) return high_ != 0 ? skip(1) : dc_difference(c, low_);
    if (index < 0) return false;
    std::uint64_t& nonzero = c.nonzero[std::size_t(index)];
    return high_ == 0 ? ac_first(c, nonzero) : ac_refine(c, nonzero);
  }

  bool skip(int n) { return in_.skip(n); }

  // A coefficient's value: `size` bits, a leading 0 for a negative one.
  bool value(int size, int* v) {
    int bits;
    if (!in_.bits(size, &bits)) return false;
    *v = size == 0 ? 0 : bits >= (1 << (size - 1)) ? bits : bits - (1 << size) + 1;
    return true;
  }

  // The DC coefficient, as its difference from the block before, scaled by `shift` bits.
  bool dc_difference(Component& c, int shift) {
    int s, difference;
    if (!dc_[c.dc_table].decode(in_, &s) || s > kDcBits || !value(s, &difference)) return false;
    c.dc_prediction += difference;
    return fits(c, 0, std::llabs(c.dc_prediction) << shift);
  }

  // A coefficient `size` bits long at place `k` of a band ending at `end`, scaled by `shift`:
  // the least magnitude of that many bits must fit.
  bool ac_coefficient(const Component& c, int k, int end, int size, int shift) {
    return k <= end && size + shift <= kAcBits && fits(c, k, (1LL << (size - 1)) << shift) &&
           skip(size);
  }

  bool sequential_block(Component& c) {
    if (!dc_difference(c, 0)) return false;
    const HuffmanTable& ac = ac_[c.ac_table];
    for (int k = 1; k < 64; ++k) {
      int rs;
      if (!ac.decode(in_, &rs)) return false;
      const int r = rs >> 4, size = rs & 15;
      if (size == 0) {
        if (r != 15) break;  // end of block
        k += 15;
        if (k > 63) return false;  // sixteen zeros past the block's end
        continue;
      }
      k += r;
      if (!ac_coefficient(c, k, 63, size, 0)) return false;
    }
    return true;
  }

  bool ac_first(const Component& c, std::uint64_t& nonzero) {
    if (eob_run_ > 0) {
      --eob_run_;
      return true;
    }
    const HuffmanTable& ac = ac_[c.ac_table];
    for (int k = start_; k <= end_; ++k) {
      int rs;
      if (!ac.decode(in_, &rs)) return false;
      const int r = rs >> 4, size = rs & 15;
      if (size != 0) {
        k += r;
        if (!ac_coefficient(c, k, end_, size, low_)) return false;
        nonzero |= bit_of(k);
      } else if (r == 15) {
        k += 15;
        if (k > end_) return false;  // sixteen zeros past the band's end
      } else {
        int extra = 0;
        if (r > 0 && !in_.bits(r, &extra)) return false;
        eob_run_ = (1 << r) + extra - 1;
        break;
      }
    }
    return true;
  }

  bool ac_refine(const Component& c, std::uint64_t& nonzero) {
    int k = start_;
    if (eob_run_ == 0) {
      const HuffmanTable& ac = ac_[c.ac_table];
      for (; k <= end_; ++k) {
        int rs;
        if (!ac.decode(in_, &rs)) return false;
        int r = rs >> 4;
        const int size = rs & 15;
        if (size != 0) {
          if (!skip(1)) return false;  // the new coefficient's sign
        } else if (r != 15) {
          int extra = 0;
          if (r > 0 && !in_.bits(r, &extra)) return false;
          eob_run_ = (1 << r) + extra;
          break;
        }
        // Zero coefficients to pass over, with a correction bit for each one already there.
        do {
          if (nonzero & bit_of(k)) {
            if (!skip(1)) return false;
          } else if (--r < 0) {
            break;
          }
          ++k;
        } while (k <= end_);
        if (size != 0) {
          if (k > end_) return false;  // a new coefficient past the band's end
          nonzero |= bit_of(k);
        }
      }
    }
    if (eob_run_ > 0) {
      for (; k <= end_; ++k)
        if ((nonzero & bit_of(k)) && !skip(1)) return false;
      --eob_run_;
    }
    return true;
  }

  const std::uint8_t* p_;
  std::size_t size_;
  int width_, height_;
  EntropyReader in_;
  std::vector<JpegFillMarker> markers_;
  bool seen_frame_ = false, progressive_ = false, tables_completed_ = false;
  std::vector<Component> components_;
  int max_h_ = 1, max_v_ = 1;
  std::array<HuffmanTable, kTables> dc_, ac_;
  // The largest magnitude of each coefficient, in zigzag order, by quantization table; a table
  // never given bounds nothing.
  static constexpr int kUnbounded = 1 << 30;
  std::array<std::array<int, 64>, kTables> largest_ = [] {
    std::array<std::array<int, 64>, kTables> a{};
    for (auto& t : a) t.fill(kUnbounded);
    return a;
  }();
  int restart_interval_ = 0;
  std::vector<int> scan_;  // the components of the current scan
  int start_ = 0, end_ = 63, high_ = 0, low_ = 0;
  long long eob_run_ = 0;
};

}  // namespace

JpegFill jpeg_fill(const std::uint8_t* bytes, std::size_t size, int width, int height) {
  return Walk(bytes, size, width, height).run();
}

}  // namespace wren::capture
