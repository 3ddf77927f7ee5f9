/*
 * Keeps the frame's dirty rectangles few and apart. A rectangle is clipped to the screen, then a
 * compose rectangle is merged with those it covers, is covered by, or touches, growing to their
 * union. Present-only ones are appended as they come. Past the limit the whole list becomes one
 * full-screen compose rectangle.
 */
#include "player/scene/dirty_rect_list.h"

#include <algorithm>
#include <cstddef>

#include "player/imaging/screen_units.h"

namespace {

bool Contains(const PixelRect& outer, const PixelRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// Edges count: rectangles that only touch are merged too.
bool Touches(const PixelRect& a, const PixelRect& b) {
  // The tests are strict, so shared edges count: a.right == 10 and b.left == 10 touch.
  return !(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top);
}

PixelRect Union(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

void AddDirtyRect(DirtyRectList& list, const PixelRect& rect, int32_t flag) {
  // A rectangle lying just on an edge passes here and is dropped as empty after clipping.
  if (rect.right < 0 || rect.left > list.width || rect.bottom < 0 || rect.top > list.height) return;
  PixelRect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, list.width),
              std::min(rect.bottom, list.height)};
  // An empty rectangle has nothing to draw or present.
  if (r.IsEmpty()) return;
  if (flag == kDirtyCompose) {
    for (size_t i = 0; i < list.rects.size();) {
      const PixelRect& old = list.rects[i].rect;
      // Already covered: nothing is added, and earlier merges in this loop are not possible since
      // this check comes first for each.
      if (Contains(old, r)) return;
      if (Contains(r, old)) {
        // The erase shifts the next rectangle to index i, so i is not advanced.
        list.rects.erase(list.rects.begin() + static_cast<ptrdiff_t>(i));
        continue;
      }
      if (!Touches(old, r)) {
        ++i;
        continue;
      }
      // The grown rectangle is compared only with the ones after i; those passed before are not
      // looked at again.
      r = Union(r, old);
      list.rects.erase(list.rects.begin() + static_cast<ptrdiff_t>(i));
    }
  }
  // The test comes after merging, and the full screen replaces present-only rectangles too: they
  // are composed instead.
  if (list.rects.size() >= kDirtyRectLimit) {
    // So many separate areas cost more to walk than the whole screen does
    // to redraw.
    list.rects.assign(1, {{0, 0, list.width, list.height}, kDirtyCompose});
    return;
  }
  list.rects.push_back({r, flag});
}

void RequestRedraw(DirtyRectList& list, int32_t x, int32_t y, int32_t width, int32_t height) {
  AddDirtyRect(list, VirtualToTargetRect(x, y, width, height), kDirtyCompose);
}

bool OverlapsDirty(const DirtyRectList& list, const PixelRect& rect) {
  return std::any_of(list.rects.begin(), list.rects.end(), [&](const DirtyRect& d) {
    // Present-only rectangles are ignored: they are not redrawn.
    return d.flag == kDirtyCompose && Touches(d.rect, rect);
  });
}
