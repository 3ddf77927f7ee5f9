/*
 * Keeps the pages in a deque, oldest first, and looks them up by their distance from the newest.
 */
#include "player/text/text_log.h"

#include <algorithm>

void TextLog::FilePage(const char* voice, const GlyphCell* cells, int32_t cellCount) {
  // At 64 pages the oldest is dropped before the append, so the log stays at 64.
  if (static_cast<int32_t>(pages_.size()) >= kTextLogCapacity) pages_.pop_front();
  LogPage& page = pages_.emplace_back();
  page.cellCount = std::clamp(cellCount, 0, kPageCellCount);
  // All 160 cells are copied whatever the count; with null cells the page keeps default cells.
  if (cells != nullptr) std::copy_n(cells, kPageCellCount, page.cells.begin());
  if (voice != nullptr) page.voice = voice;
}

LogPage* TextLog::Page(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(pages_.size())) return nullptr;
  // Index 0 is the back (newest); with 10 pages, index 3 reads pages_[6].
  return &pages_[pages_.size() - 1 - static_cast<size_t>(index)];
}

GlyphCell* TextLog::LogPageCells(int32_t index, int32_t* cellCount) {
  LogPage* page = Page(index);
  if (cellCount != nullptr) *cellCount = page ? page->cellCount : 0;
  return page ? page->cells.data() : nullptr;
}

const char* TextLog::LogPageVoice(int32_t index) {
  LogPage* page = Page(index);
  return page && !page->voice.empty() ? page->voice.c_str() : nullptr;
}
