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

  // One bit; false when the data has ended (at a marker or at the end of the bytes).
  bool bit(int* value);
  // `n` bits (0 to 16), first bit highest.
  bool bits(int n, int* value);

  // The first byte not read as data.
  std::size_t next_byte() const { return next_; }
  // The bits of the last data byte read that are not used yet, and that byte.
  int unused_bits() const { return unused_; }
  std::uint8_t last_byte() const { return byte_; }
  // Starts on the first byte not read: the rest of the current byte is given up, as a decoder
  // does at a restart marker.
  void restart_at(std::size_t at);

 private:
  bool fetch();

  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t next_;
  std::uint8_t byte_ = 0;
  int unused_ = 0;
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
  std::array<std::int32_t, 17> max_code_{};  // the largest code of each length; -1: none
  std::array<std::int32_t, 17> offset_{};    // symbol index minus code, for each length
  std::vector<std::uint8_t> symbols_;
};

}  // namespace wren::capture
