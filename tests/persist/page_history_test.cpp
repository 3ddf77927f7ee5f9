// The pages kept for rolling back: reading on, rolling back and forward,
// reading on along the same path after rolling back, a different choice, and
// the oldest pages given up past the capacity.
#include "player/persist/page_history.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A page of script "s" at that position; choice is the cell a choice sets.
SaveImage Page(uint32_t position, int16_t choice = 0) {
  SaveImage page;
  std::snprintf(page.script, sizeof page.script, "%s", "s");
  page.position = position;
  page.cells[7] = choice;
  return page;
}

// A step of reading: a position of 10 and up records that page, 0 rolls
// back and 1 goes forward, finding a page or not (moved).
struct Step {
  uint32_t action;
  bool moved = false;
};

}  // namespace

TEST(PageHistory, RollsBackAndForwardThroughWhatWasRead) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<uint32_t> kept;  // positions kept, oldest first
    size_t ahead;                // pages after the one shown
  } const cases[] = {
      {"reading on keeps every page", {{10}, {20}, {30}}, {10, 20, 30}, 0},
      {"a page's snapshot taken twice is one page", {{10}, {20}, {20}}, {10, 20}, 0},
      {"back twice and forward once", {{10}, {20}, {30}, {0, true}, {0, true}, {1, true}},
       {10, 20, 30}, 1},
      {"back past the oldest finds nothing", {{10}, {0, false}}, {10}, 0},
      {"forward at the newest finds nothing", {{10}, {20}, {1, false}}, {10, 20}, 0},
      // The restored page takes its snapshot again, then the reader reads on
      // along the same path: the pages ahead stay.
      {"reading on along the same path", {{10}, {20}, {30}, {0, true}, {0, true}, {10}, {20}},
       {10, 20, 30}, 1},
      // A page that is not the next one kept: the pages after are forgotten.
      {"another path forgets the pages ahead", {{10}, {20}, {30}, {0, true}, {0, true}, {10}, {25}},
       {10, 25}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageHistory history;
    for (const Step& s : c.steps) {
      if (s.action >= 10) {
        history.Record(Page(s.action));
      } else {
        const SaveImage* page = s.action == 0 ? history.Back() : history.Forward();
        EXPECT_EQ(page != nullptr, s.moved);
      }
    }
    EXPECT_EQ(history.ahead(), c.ahead);
    EXPECT_EQ(history.size(), c.kept.size());
    // From the oldest, forward to the newest: every page after the oldest.
    while (history.Back() != nullptr) {
    }
    std::vector<uint32_t> after;
    while (const SaveImage* p = history.Forward()) after.push_back(p->position);
    EXPECT_EQ(after, std::vector<uint32_t>(c.kept.begin() + 1, c.kept.end()));
  }
}

// Past the capacity the oldest pages go; a page of another choice at the
// same place is another page.
TEST(PageHistory, KeepsTheNewestPagesAndTellsChoicesApart) {
  PageHistory history;
  const uint32_t count = PageHistory::kCapacity + 44;
  for (uint32_t i = 0; i < count; ++i) history.Record(Page(10 + i));
  EXPECT_EQ(history.size(), PageHistory::kCapacity);
  const SaveImage* oldest = nullptr;
  while (const SaveImage* p = history.Back()) oldest = p;
  ASSERT_NE(oldest, nullptr);
  EXPECT_EQ(oldest->position, 10u + 44u);

  EXPECT_TRUE(SamePage(Page(10, 1), Page(10, 1)));
  EXPECT_FALSE(SamePage(Page(10, 1), Page(10, 2)));
  EXPECT_FALSE(SamePage(Page(10), Page(11)));
}
