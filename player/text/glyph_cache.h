// Rendered characters kept for redrawing: each entry is the coverage of one
// character at one cell size and supersampling factor, in one face and
// weight, exactly as the glyph bitmap gave it. Redrawing a cell from here
// rasterises nothing and draws the same pixels as rendering it afresh.
// Bounded by a byte budget; the least recently used entries go first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

struct GlyphCoverage {
  int32_t size = 0;    // pixels, square
  int32_t factor = 1;  // supersampling factor it was rendered with
  // Per pixel, rows top to bottom: the white bits of its factor x factor
  // block, and that count as a back-buffer level 0-63 (63 x count / factor²).
  std::vector<uint8_t> counts;
  std::vector<uint8_t> levels;
  // Per row, the first and one past the last pixel with any coverage
  // (equal when the row is clear).
  std::vector<uint16_t> rowStart;
  std::vector<uint16_t> rowEnd;

  size_t Bytes() const { return counts.size() * 2 + rowStart.size() * 4 + sizeof(*this); }
};

// Box-filters the top-left (size x factor) square of a one-bit top-down
// bitmap of bitmapSize x bitmapSize pixels into coverage; bits beyond the
// bitmap count as clear.
GlyphCoverage CoverageFromBitmap(const uint8_t* bits, int32_t bytesPerRow, int32_t bitmapSize,
                                 int32_t size, int32_t factor);

class GlyphCache {
 public:
  explicit GlyphCache(size_t byteBudget = size_t{2} << 20) : budget_(byteBudget) {}

  // A small number standing for a face name (its bytes), the same for equal names.
  uint16_t FaceId(const std::string& face);
  static uint64_t Key(uint16_t character, int32_t size, int32_t factor, uint16_t face,
                      int32_t weightIndex);

  // The entry for a key, or nullptr. The pointer stays valid until the next Insert.
  const GlyphCoverage* Find(uint64_t key);
  const GlyphCoverage* Insert(uint64_t key, GlyphCoverage coverage);
  void Clear();

  size_t Entries() const { return index_.size(); }
  size_t Bytes() const { return bytes_; }
  uint64_t Hits() const { return hits_; }
  uint64_t Misses() const { return misses_; }

 private:
  struct Entry {
    uint64_t key;
    GlyphCoverage coverage;
  };
  size_t budget_;
  size_t bytes_ = 0;
  uint64_t hits_ = 0;
  uint64_t misses_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<uint64_t, std::list<Entry>::iterator> index_;
  std::unordered_map<std::string, uint16_t> faces_;
};
