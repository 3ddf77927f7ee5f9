// The screen areas to recompose and present this frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/imaging/pixel_rect.h"

enum DirtyFlag : int32_t {
  kDirtyPresentOnly = 0,  // the caller has drawn the new pixels already
  kDirtyCompose = 1,      // compose, then present
};

// Beyond this many rectangles the list becomes the whole screen.
constexpr size_t kDirtyRectLimit = 256;

struct DirtyRect {
  PixelRect rect;
  int32_t flag = kDirtyCompose;
  bool operator==(const DirtyRect&) const = default;
};

struct DirtyRectList {
  int32_t width = 320;
  int32_t height = 240;
  std::vector<DirtyRect> rects;
};

// Clips the rectangle to the bounds (dropping it when it lies outside or is
// empty) and, for kDirtyCompose, merges it with the rectangles it overlaps or
// touches: one already covering it makes the call do nothing; ones it covers
// are removed; overlapping ones are removed and the new one grows to their
// union. Rectangles passed before it grew are not compared again.
void AddDirtyRect(DirtyRectList& list, const PixelRect& rect, int32_t flag);
// Adds the virtual rectangle with kDirtyCompose.
void RequestRedraw(DirtyRectList& list, int32_t x, int32_t y, int32_t width, int32_t height);
inline int32_t DirtyRectCount(const DirtyRectList& list) {
  return static_cast<int32_t>(list.rects.size());
}
inline const DirtyRect& GetDirtyRect(const DirtyRectList& list, int32_t index) {
  return list.rects[static_cast<size_t>(index)];
}
// True when the rectangle touches (edges included) a kDirtyCompose rectangle.
bool OverlapsDirty(const DirtyRectList& list, const PixelRect& rect);
inline void ClearDirtyRects(DirtyRectList& list) {
  list.rects.clear();
}
