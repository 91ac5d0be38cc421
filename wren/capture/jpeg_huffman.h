#pragma once
// The Huffman side of a JPEG's entropy-coded data, read bit by bit as libjpeg reads it: a
// stuffed 0xFF 0x00 is one data byte 0xFF, a run of 0xFF bytes before a marker's code is fill,
// and the data ends at the first marker. No coefficient is kept and no picture made: what is
// read is where each code begins and ends.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wren::capture {

class EntropyReader {
 public:
  EntropyReader(const std::uint8_t* bytes, std::size_t size, std::size_t from);

  // `n` bits (0 to 16), first bit highest; false when the data ends (at a marker or at the end
  // of the bytes) before them.
  bool bits(int n, int* value) {
    if (count_ < n && (fill(), count_ < n)) return false;
    count_ -= n;
    *value = int((buffer_ >> count_) & ((std::uint64_t(1) << n) - 1));
    return true;
  }
  // The same, without looking at them.
  bool skip(int n) {
    if (count_ < n && (fill(), count_ < n)) return false;
    count_ -= n;
    return true;
  }
  // The next 16 bits without taking them, zeros where the data has ended; `available`: how many
  // of them are data.
  int peek16(int* available) {
    if (count_ < 16) fill();
    *available = count_;
    return int(count_ >= 16 ? (buffer_ >> (count_ - 16)) & 0xFFFF
                            : (buffer_ << (16 - count_)) & 0xFFFF);
  }
  void take(int n) { count_ -= n; }

  // The first byte after the last data byte a bit was taken from.
  std::size_t next_byte() const;
  // The bits of that last data byte not taken yet, and the byte.
  int unused_bits() const { return int((8 - taken() % 8) % 8); }
  std::uint8_t last_byte() const;
  // Starts anew at `at`: the rest of the current byte is given up, as a decoder does at a
  // restart marker.
  void restart_at(std::size_t at);

 private:
  void fill();
  std::size_t taken() const { return fetched_ * 8 - std::size_t(count_); }

  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t next_;          // the first byte not read into the buffer
  std::size_t start_;         // where the data began
  std::uint64_t buffer_ = 0;  // the bits read and not taken, in its lowest `count_` bits
  int count_ = 0;
  std::size_t fetched_ = 0;  // data bytes read into the buffer
  // Of the latest data bytes read: where each ended, and its value.
  std::array<std::size_t, 16> ends_{};
  std::array<std::uint8_t, 16> values_{};
};

// A table as a DHT segment gives it: how many codes of each length 1 to 16, and their symbols.
class HuffmanTable {
 public:
  HuffmanTable() = default;
  // False for counts that leave no room for their codes or name more symbols than given.
  bool set(const std::uint8_t counts[16], const std::uint8_t* symbols, std::size_t n);
  bool defined() const { return defined_; }
  // The next symbol; false at the end of the data or for a code the table does not have.
  bool decode(EntropyReader& in, int* symbol) const;

  // The tables of the JPEG standard's annex K, which a decoder uses for a frame without its own.
  static HuffmanTable standard_dc(bool chroma);
  static HuffmanTable standard_ac(bool chroma);

 private:
  bool defined_ = false;
  // Codes of up to kQuick bits, by the next kQuick bits: length (0: a longer code) and symbol.
  static constexpr int kQuick = 9;
  std::array<std::uint8_t, 1 << kQuick> quick_length_{}, quick_symbol_{};
  std::array<std::int32_t, 17> max_code_{};  // the largest code of each length; -1: none
  std::array<std::int32_t, 17> offset_{};    // symbol index minus code, for each length
  std::vector<std::uint8_t> symbols_;
};

}  // namespace wren::capture
