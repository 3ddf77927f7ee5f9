/*
 * These tests check the dirty-rectangle list. AddDirtyRect clips each rectangle to the list's
 * width and height and drops any that end up empty or off screen. It merges a compose rectangle
 * (flag 1) with any it overlaps or touches, while a present-only rectangle (flag 0) is appended
 * without merging. RequestRedraw first scales 800 x 600 virtual units to 640 x 480 pixels with
 * VirtualToTargetRect. Every test sets width and height before adding anything, because the
 * clipping depends on them.
 */
#include "player/scene/dirty_rect_list.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "player/imaging/screen_units.h"

// Lets gtest print a DirtyRect as (left,top,right,bottom fflag) in failure messages instead of raw
// bytes.
void PrintTo(const DirtyRect& d, std::ostream* os) {
  *os << "(" << d.rect.left << "," << d.rect.top << "," << d.rect.right << "," << d.rect.bottom
      << " f" << d.flag << ")";
}

namespace {

// The arguments of one AddDirtyRect call; a case replays them in order.
struct Add {
  PixelRect rect;
  int32_t flag;
};

// expected is the exact contents and order of list.rects after every add.
struct MergeCase {
  const char* name;
  std::vector<Add> adds;
  std::vector<DirtyRect> expected;
};

TEST(DirtyRectList, AddMergesClipsAndDrops) {
  // In the chaining case, (35,0,55,10) first grows (30,0,40,10) into (30,0,55,10). It then absorbs
  // (50,0,60,10), leaving one rectangle. Edges that meet, such as right 10 and left 10, count as
  // touching; a gap of one pixel does not.
  const MergeCase cases[] = {
      {"overlapping pair merges",
       {{{10, 10, 20, 20}, 1}, {{15, 15, 30, 30}, 1}},
       {{{10, 10, 30, 30}, 1}}},
      {"inside an existing one changes nothing",
       {{{10, 10, 50, 50}, 1}, {{20, 20, 30, 30}, 1}},
       {{{10, 10, 50, 50}, 1}}},
      {"covering one replaces it",
       {{{20, 20, 30, 30}, 1}, {{10, 10, 50, 50}, 1}},
       {{{10, 10, 50, 50}, 1}}},
      {"apart both stay",
       {{{0, 0, 10, 10}, 1}, {{20, 20, 30, 30}, 1}},
       {{{0, 0, 10, 10}, 1}, {{20, 20, 30, 30}, 1}}},
      {"touching edges merge", {{{0, 0, 10, 10}, 1}, {{10, 0, 20, 10}, 1}}, {{{0, 0, 20, 10}, 1}}},
      {"one pixel apart stay",
       {{{0, 0, 10, 10}, 1}, {{11, 0, 20, 10}, 1}},
       {{{0, 0, 10, 10}, 1}, {{11, 0, 20, 10}, 1}}},
      {"right below 0 is dropped", {{{-20, 0, -1, 10}, 1}}, {}},
      {"left past the width is dropped", {{{641, 0, 700, 10}, 1}}, {}},
      {"reaching past 640 is cut", {{{600, 470, 700, 500}, 1}}, {{{600, 470, 640, 480}, 1}}},
      {"negative corner is cut", {{{-5, -5, 5, 5}, 1}}, {{{0, 0, 5, 5}, 1}}},
      {"empty rectangle is dropped", {{{639, 0, 639, 0}, 1}}, {}},
      {"present-only is appended without merging",
       {{{0, 0, 10, 10}, 1}, {{5, 5, 15, 15}, 0}},
       {{{0, 0, 10, 10}, 1}, {{5, 5, 15, 15}, 0}}},
      {"compose merges a present-only one",
       {{{5, 5, 15, 15}, 0}, {{0, 0, 10, 10}, 1}},
       {{{0, 0, 15, 15}, 1}}},
      {"inside a present-only one adds nothing",
       {{{0, 0, 50, 50}, 0}, {{10, 10, 20, 20}, 1}},
       {{{0, 0, 50, 50}, 0}}},
      // The grown rectangle is not compared again with the ones passed:
      // (0,0,10,10) was passed before the new one grew over it.
      {"passed rectangles are not compared again",
       {{{0, 0, 10, 10}, 1}, {{5, 20, 15, 30}, 1}, {{12, 5, 20, 25}, 1}},
       {{{0, 0, 10, 10}, 1}, {{5, 5, 20, 30}, 1}}},
      {"growth chains through later ones",
       {{{30, 0, 40, 10}, 1}, {{50, 0, 60, 10}, 1}, {{35, 0, 55, 10}, 1}},
       {{{30, 0, 60, 10}, 1}}},
  };
  // A fresh 640 x 480 list per case, so no case sees another's rectangles.
  for (const auto& c : cases) {
    DirtyRectList list;
    list.width = 640;
    list.height = 480;
    for (const auto& a : c.adds) AddDirtyRect(list, a.rect, a.flag);
    EXPECT_EQ(list.rects, c.expected) << c.name;
  }
}

// The rectangles are 30 x 30 pixels on a 32-pixel grid, 20 columns by 15 rows covering 640 x 480.
// The 2-pixel gaps keep any two from merging, so the list overflows into one compose rectangle for
// the whole screen.
TEST(DirtyRectList, TooManyRectanglesBecomeTheWholeScreen) {
  DirtyRectList list;
  list.width = 640;
  list.height = 480;
  for (int32_t i = 0; i < 300; ++i) {
    AddDirtyRect(list, {(i % 20) * 32, (i / 20) * 32, (i % 20) * 32 + 30, (i / 20) * 32 + 30},
                 kDirtyCompose);
  }
  ASSERT_EQ(DirtyRectCount(list), 1);
  EXPECT_EQ(GetDirtyRect(list, 0), (DirtyRect{{0, 0, 640, 480}, kDirtyCompose}));
}

// Position and size are each scaled by 640/800 and truncated, and the far edge is their sum. For
// example, 101 gives 80, so the right edge is 80 + 80 = 160, not 161. Sums past the 32-bit range
// stop at INT_MAX or INT_MIN.
TEST(DirtyRectList, RequestRedrawConvertsVirtualUnits) {
  struct Case {
    int32_t x, y, w, h;
    PixelRect expected;
  } cases[] = {
      {0, 0, 800, 600, {0, 0, 640, 480}},
      {799, 0, 1, 1, {639, 0, 639, 0}},  // each product truncated: empty
      {101, 101, 101, 101, {80, 80, 160, 160}},
      // Script values far beyond the screen convert without overflow; the
      // far edges stop at the ends of the 32-bit range.
      {-4000000, 4000000, 8000000, 1, {-3200000, 3200000, 3200000, 3200000}},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {1717986917, 1717986917, INT_MAX, INT_MAX}},
      {INT_MIN, INT_MIN, INT_MIN, INT_MIN, {-1717986918, -1717986918, INT_MIN, INT_MIN}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VirtualToTargetRect(c.x, c.y, c.w, c.h), c.expected);
  }
  DirtyRectList list;
  list.width = 640;
  list.height = 480;
  // (799,0,1,1) converts to the empty (639,0,639,0), so nothing is added.
  RequestRedraw(list, 799, 0, 1, 1);
  EXPECT_EQ(DirtyRectCount(list), 0);
  // A huge request is clipped to the whole screen rather than dropped.
  RequestRedraw(list, -4000000, -4000000, 8000000, 8000000);
  ASSERT_EQ(DirtyRectCount(list), 1);
  EXPECT_EQ(GetDirtyRect(list, 0).rect, (PixelRect{0, 0, 640, 480}));
  ClearDirtyRects(list);
  RequestRedraw(list, 0, 0, 800, 600);
  ASSERT_EQ(DirtyRectCount(list), 1);
  EXPECT_EQ(GetDirtyRect(list, 0).rect, (PixelRect{0, 0, 640, 480}));
  ClearDirtyRects(list);
  EXPECT_EQ(DirtyRectCount(list), 0);
}

// OverlapsDirty counts a shared edge or corner as an overlap, and it looks only at compose
// rectangles.
TEST(DirtyRectList, OverlapsDirtyCountsEdgesAndOnlyComposeRects) {
  DirtyRectList list;
  list.width = 640;
  list.height = 480;
  AddDirtyRect(list, {10, 10, 20, 20}, kDirtyCompose);
  AddDirtyRect(list, {100, 100, 200, 200}, kDirtyPresentOnly);
  struct Case {
    PixelRect r;
    bool expected;
  } cases[] = {
      {{0, 0, 10, 10}, true},    // touches the corner
      {{20, 20, 30, 30}, true},  // touches the far corner
      {{21, 0, 30, 30}, false},
      {{120, 120, 130, 130}, false},  // only a present-only rectangle there
  };
  for (const auto& c : cases) EXPECT_EQ(OverlapsDirty(list, c.r), c.expected);
}

}  // namespace
