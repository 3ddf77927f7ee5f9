// The text log: the last 64 pages the reader advanced past, each kept as the
// glyph cells it was laid out in (not as text), so that showing an old page
// draws it as it was without laying it out again.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "player/text/glyph_cell.h"

constexpr int32_t kTextLogCapacity = 64;
// Cells of one page: the name, the text and the ruby together.
constexpr int32_t kPageCellCount = 160;

struct LogPage {
  std::array<GlyphCell, kPageCellCount> cells{};
  int32_t cellCount = 0;
  std::string voice;  // empty: the page had no voice
};

class TextLog {
 public:
  // Appends a page (cells beyond kPageCellCount and a count outside 0..160
  // are not taken), dropping the oldest when the log is full.
  void FilePage(const char* voice, const GlyphCell* cells, int32_t cellCount);
  // The page index steps back from the newest (0 = newest); nullptr beyond
  // the oldest. The page may be changed (its text is recoloured when shown).
  LogPage* Page(int32_t index);
  // Cells and their count of a page, or nullptr (count 0).
  GlyphCell* LogPageCells(int32_t index, int32_t* cellCount);
  // The page's voice name, nullptr when it has none or there is no such page.
  const char* LogPageVoice(int32_t index);
  void ClearLog() { pages_.clear(); }
  int32_t PageCount() const { return static_cast<int32_t>(pages_.size()); }

 private:
  std::deque<LogPage> pages_;  // oldest first
};
