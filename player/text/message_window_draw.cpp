// The page's cells on the back buffer: marked where composition redraws
// beneath them, then drawn over the composed layers.
#include <algorithm>

#include "player/core/engine.h"
#include "player/imaging/screen_units.h"
#include "player/text/font.h"
#include "player/text/message_window.h"

namespace {

PixelRect CellRect(const GlyphCell& c) {
  return {c.left, c.top, c.right, c.bottom};
}

bool Touches(const DirtyRectList& dirty, const PixelRect& r) {
  for (const DirtyRect& d : dirty.rects) {
    if (d.flag == kDirtyCompose && !Intersect(d.rect, r).IsEmpty()) return true;
  }
  return false;
}

bool Covered(const DirtyRectList& dirty, const PixelRect& r) {
  for (const DirtyRect& d : dirty.rects) {
    if (d.flag == kDirtyCompose && Intersect(d.rect, r) == r) return true;
  }
  return false;
}

// The target row of the name line: logged cells on it keep their colour.
int32_t NameRow(const MessageWindow& w) {
  return static_cast<int32_t>(
      (w.windowY1000 + ToTargetMilliY(kNameOriginY)) /
      1000);
}

}  // namespace

GlyphCell* ShownCells(MessageWindow& w, int32_t* count) {
  if (!w.logOpen) {
    *count = w.cellCount;
    return w.cells.data();
  }
  GlyphCell* cells = w.log.LogPageCells(w.logIndex, count);
  if (cells == nullptr) return nullptr;
  // Logged text is shown in light grey (kept so in the log); names keep
  // their colour.
  const int32_t nameRow = NameRow(w);
  for (int32_t i = 0; i < *count; ++i) {
    if (cells[i].top != nameRow) cells[i].color = kLoggedTextColour;
  }
  return cells;
}

void MarkCellsForRedraw(MessageWindow& w, const DirtyRectList& dirty) {
  int32_t count = 0;
  GlyphCell* cells = ShownCells(w, &count);
  for (int32_t i = 0; i < count; ++i) {
    GlyphCell& c = cells[i];
    if (c.drawState < 2 && Touches(dirty, CellRect(c))) c.drawState = 1;
  }
}

void MessageWindow::BeforeCompose(DirtyRectList& dirty) {
  if (!textShown) return;
  MarkCellsForRedraw(*this, dirty);
  // A cell is drawn whole, so the whole cell must be composed afresh beneath
  // it: drawing it over its own earlier pixels would darken the shadow and
  // thicken the antialiased edges outside the changed area. Growing the
  // dirty list can reach further cells, hence the repeat; each pass covers
  // at least one more cell, so it ends.
  int32_t count = 0;
  GlyphCell* cells = ShownCells(*this, &count);
  const PixelRect bounds{0, 0, dirty.width, dirty.height};
  for (int32_t pass = 0; pass <= count; ++pass) {
    bool grew = false;
    for (int32_t i = 0; i < count; ++i) {
      GlyphCell& c = cells[i];
      if (c.drawState >= 2) continue;
      const PixelRect r = Intersect(CellRect(c), bounds);
      if (r.IsEmpty()) continue;
      if (c.drawState == 0) {
        if (!Touches(dirty, r)) continue;
        c.drawState = 1;
      }
      if (!Covered(dirty, r)) {
        AddDirtyRect(dirty, r, kDirtyCompose);
        grew = true;
      }
    }
    if (!grew) break;
  }
}

void MessageWindow::AfterCompose(const Surface& backBuffer) {
  if (textShown) DrawCells(*this, backBuffer);
}

void DrawCells(MessageWindow& w, const Surface& backBuffer) {
  int32_t count = 0;
  GlyphCell* cells = ShownCells(w, &count);
  if (cells == nullptr || w.font == nullptr) return;
  const Settings& s = w.engine.settings;
  const int32_t factor = std::clamp(s.antialiasLevel, 0, 3) + 1;
  const bool shadow = s.messageSadow != 0;
  for (int32_t i = 0; i < count; ++i) {
    GlyphCell& c = cells[i];
    if (c.drawState == 0) continue;
    RenderCell(*w.font, *w.bitmap, backBuffer, c, factor, shadow);
    c.drawState = 0;
  }
}
