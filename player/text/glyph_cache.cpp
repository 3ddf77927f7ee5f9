/*
 * Reduces one-bit glyph bitmaps to per-pixel coverage and keeps the results in a
 * least-recently-used cache. Entries live in a list, newest first, and a map from key to list node
 * finds them. Find moves a hit to the front; Insert replaces any entry with the same key and
 * evicts from the back until the new one fits. FaceId ids go into the keys that Key builds.
 */
#include "player/text/glyph_cache.h"

#include <utility>

GlyphCoverage CoverageFromBitmap(const uint8_t* bits, int32_t bytesPerRow, int32_t bitmapSize,
                                 int32_t size, int32_t factor) {
  GlyphCoverage c;
  c.size = size;
  c.factor = factor;
  const size_t n = static_cast<size_t>(size) * static_cast<size_t>(size);
  c.counts.assign(n, 0);
  c.levels.assign(n, 0);
  c.rowStart.assign(static_cast<size_t>(size), 0);
  c.rowEnd.assign(static_cast<size_t>(size), 0);
  const int32_t area = factor * factor;
  for (int32_t j = 0; j < size; ++j) {
    int32_t first = size, end = 0;
    for (int32_t i = 0; i < size; ++i) {
      int32_t count = 0;
      const int32_t x0 = i * factor;
      for (int32_t dy = 0; dy < factor; ++dy) {
        const int32_t y = j * factor + dy;
        if (y >= bitmapSize) break;
        const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * bytesPerRow;
        for (int32_t dx = 0; dx < factor; ++dx) {
          const int32_t x = x0 + dx;
          if (x >= bitmapSize) break;
          // Bits run most significant first within a byte; with factor 2 and three of the four
          // bits set, count is 3 and the level is 63 * 3 / 4 = 47.
          count += (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
      }
      if (count == 0) continue;
      const size_t at = static_cast<size_t>(j) * static_cast<size_t>(size) + static_cast<size_t>(i);
      c.counts[at] = static_cast<uint8_t>(count);
      c.levels[at] = static_cast<uint8_t>(63 * count / area);
      if (first == size) first = i;
      end = i + 1;
    }
    if (end > 0) {
      c.rowStart[static_cast<size_t>(j)] = static_cast<uint16_t>(first);
      c.rowEnd[static_cast<size_t>(j)] = static_cast<uint16_t>(end);
    }
  }
  return c;
}

uint16_t GlyphCache::FaceId(const std::string& face) {
  auto it = faces_.find(face);
  if (it != faces_.end()) return it->second;
  // Face names come from a list of at most a few dozen; should one ever run
  // past the id space, the cache starts over rather than mix two faces.
  if (faces_.size() >= 0xFFFF) {
    Clear();
    faces_.clear();
  }
  const auto id = static_cast<uint16_t>(faces_.size());
  faces_.emplace(face, id);
  return id;
}

uint64_t GlyphCache::Key(uint16_t character, int32_t size, int32_t factor, uint16_t face,
                         int32_t weightIndex) {
  // Bits 0-15 hold the character, 16-31 the size, 32-39 the factor, 40-47 the weight index and
  // 48-63 the face; only the low bits of each value are kept.
  return uint64_t{character} | (uint64_t{static_cast<uint16_t>(size)} << 16) |
         (uint64_t{static_cast<uint8_t>(factor)} << 32) |
         (uint64_t{static_cast<uint8_t>(weightIndex)} << 40) | (uint64_t{face} << 48);
}

const GlyphCoverage* GlyphCache::Find(uint64_t key) {
  auto it = index_.find(key);
  if (it == index_.end()) {
    ++misses_;
    return nullptr;
  }
  ++hits_;
  // splice relinks the node without moving it, so the iterator stored in the map stays valid.
  if (it->second != entries_.begin()) entries_.splice(entries_.begin(), entries_, it->second);
  return &it->second->coverage;
}

const GlyphCoverage* GlyphCache::Insert(uint64_t key, GlyphCoverage coverage) {
  auto old = index_.find(key);
  if (old != index_.end()) {
    // The old entry's bytes come off first so the eviction loop below weighs only live entries.
    bytes_ -= old->second->coverage.Bytes();
    entries_.erase(old->second);
    index_.erase(old);
  }
  const size_t size = coverage.Bytes();
  // Keep the newest entry even when it alone is over the budget.
  while (!entries_.empty() && bytes_ + size > budget_) {
    bytes_ -= entries_.back().coverage.Bytes();
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
  entries_.push_front({key, std::move(coverage)});
  index_[key] = entries_.begin();
  bytes_ += size;
  return &entries_.front().coverage;
}

void GlyphCache::Clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
}
