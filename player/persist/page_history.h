// The pages a reader has passed, kept in memory so that they can be shown
// again: the snapshot taken at each page's first text, each choice and each
// day's end, the newest last. The cursor is the page shown; rolling back
// moves it towards the oldest, forward again towards the newest.
//
// A snapshot recorded while rolled back either is the page the cursor stands
// on (the restored page's own snapshot, taken again as its text starts), the
// next page kept (the reader reads on along the same path), or a new page:
// then the pages after the cursor are forgotten, as after a different choice.
#pragma once

#include <cstddef>
#include <deque>

#include "player/persist/save_file.h"

class PageHistory {
 public:
  // At least 200 pages (about 5.4 MB of snapshots).
  static constexpr size_t kCapacity = 256;

  void Record(const SaveImage& page);
  // The page before the one shown, or null at the oldest kept.
  const SaveImage* Back();
  // The page after the one shown, or null at the newest.
  const SaveImage* Forward();
  void Clear();

  size_t size() const { return pages_.size(); }
  // How many pages lie after the one shown (0 when the newest is shown).
  size_t ahead() const { return pages_.empty() ? 0 : pages_.size() - 1 - cursor_; }

 private:
  std::deque<SaveImage> pages_;
  size_t cursor_ = 0;
};

// Whether two snapshots are of the same page: the same place of the same
// script with the same scene variables.
bool SamePage(const SaveImage& a, const SaveImage& b);
