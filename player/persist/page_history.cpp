/*
 * Keeps a bounded list of page snapshots and a cursor on the shown one, which Back and Forward
 * step along and Record moves to the newest.
 */
#include "player/persist/page_history.h"

#include <cstring>

bool SamePage(const SaveImage& a, const SaveImage& b) {
  return a.position == b.position && a.messageNumber == b.messageNumber &&
         std::strncmp(a.script, b.script, sizeof a.script) == 0 && a.cells == b.cells;
}

void PageHistory::Record(const SaveImage& page) {
  if (!pages_.empty()) {
    // A snapshot of the page already shown replaces it in place, and the cursor stays.
    if (SamePage(pages_[cursor_], page)) {
      pages_[cursor_] = page;
      return;
    }
    // Reading on along kept pages steps the cursor forward. Anything else drops every page after
    // the cursor before the new one is appended.
    if (cursor_ + 1 < pages_.size() && SamePage(pages_[cursor_ + 1], page)) {
      pages_[++cursor_] = page;
      return;
    }
    pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(cursor_) + 1, pages_.end());
  }
  pages_.push_back(page);
  // Past kCapacity the oldest page goes, and the cursor lands on the newest.
  if (pages_.size() > kCapacity) pages_.pop_front();
  cursor_ = pages_.size() - 1;
}

const SaveImage* PageHistory::Back() {
  if (pages_.empty() || cursor_ == 0) return nullptr;
  return &pages_[--cursor_];
}

const SaveImage* PageHistory::Forward() {
  if (cursor_ + 1 >= pages_.size()) return nullptr;
  return &pages_[++cursor_];
}

void PageHistory::Clear() {
  pages_.clear();
  cursor_ = 0;
}
