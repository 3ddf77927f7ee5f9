/*
 * Composition walks the scene's dirty list, skips rectangles meant only for presenting, and
 * redraws the rest. Each rectangle is split into row bands by ForRows; in each band the draw list
 * is walked in order and every item is drawn clipped to the band. The wipe is advanced, and
 * dropped when over, before any drawing, so the drawing only reads the scene. The overlay is told
 * before and after.
 */
#include "player/scene/composition.h"

#include "player/core/row_worker.h"
#include "player/imaging/blitters.h"
#include "player/scene/scene.h"

namespace {

ScaledDraw ToScaledDraw(const DrawItem& item) {
  ScaledDraw d;
  d.src = item.src;
  d.x = item.destX;
  d.y = item.destY;
  d.pivotX = item.pivotX;
  d.pivotY = item.pivotY;
  d.scaleX = item.scaleX;
  d.scaleY = item.scaleY;
  d.alpha = item.alpha;
  d.blend = item.blend;
  return d;
}

// Reads the scene only: the two halves of a large redraw may draw it at once
// (a finished wipe was let go before the drawing started).
void DrawWipeItem(const Scene& scene, const DrawItem& item, const PixelRect& clip) {
  // A wipe that is over draws nothing, even if the item is still in the list.
  if (!scene.wipe || ScreenWipeOver(*scene.wipe, scene.now)) return;
  // The wipe draws from the picture held in the item's image slot.
  const Image* captured = scene.images.Get(item.imageSlot);
  if (captured == nullptr) return;
  DrawScreenWipe(*scene.wipe, *captured, scene.backBuffer, clip, scene.now);
}

}  // namespace

void DrawItemClipped(const Scene& scene, const DrawItem& item, const PixelRect& clip) {
  const Surface& dst = scene.backBuffer;
  if (item.kind == kItemImage) {
    if (item.special == kSpecialDrawWipe) {
      DrawWipeItem(scene, item, clip);
      return;
    }
    // Fully transparent items are skipped before the image is looked up.
    if (item.alpha <= 0) return;
    const Image* image = scene.images.Get(item.imageSlot);
    if (image == nullptr || !image->HasPixels()) return;
    // A scale other than 1000 on either axis takes the scaled path, which clips to clip itself.
    if (item.scaleX != 1000 || item.scaleY != 1000) {
      DrawImageScaled(*image, dst, ToScaledDraw(item), scene.smoothScaling, clip);
      return;
    }
    const PixelRect to{item.destX, item.destY, item.destX + item.src.Width(),
                       item.destY + item.src.Height()};
    const PixelRect c = Intersect(to, clip);
    if (c.IsEmpty()) return;
    // The source is cut as much as the destination: an item at x 100 clipped from the left at 120
    // starts 20 pixels into its source rectangle.
    const PixelRect src{item.src.left + (c.left - to.left), item.src.top + (c.top - to.top),
                        item.src.left + (c.right - to.left), item.src.top + (c.bottom - to.top)};
    if (item.blend == kBlendAdd) {
      DrawImageAdd(*image, dst, c.left, c.top, src, item.alpha);
    } else {
      DrawImage(*image, dst, c.left, c.top, src, item.alpha);
    }
  } else if (item.kind == kItemColour) {
    if (item.alpha <= 0) return;
    // A colour item fills the area that its position, pivot and scale cover on screen.
    ScaledDraw d = ToScaledDraw(item);
    const PixelRect c = Intersect(ScaledDrawArea(d), clip);
    if (c.IsEmpty()) return;
    if (item.blend == kBlendAdd) {
      FillColorAdd(dst, c, item.colour, item.alpha);
    } else {
      FillColor(dst, c, item.colour, item.alpha);
    }
  }
}

void ComposeDirtyRects(Scene& scene) {
  if (scene.backBuffer.pixels == nullptr) return;
  if (scene.wipe) {
    // Advanced and let go here, before the bands are drawn, so the bands drawn at once never
    // change the wipe.
    AdvanceScreenWipe(*scene.wipe, scene.now);
    if (ScreenWipeOver(*scene.wipe, scene.now)) scene.wipe.reset();
  }
  if (scene.overlay != nullptr) scene.overlay->BeforeCompose(scene.dirty);
  for (const DirtyRect& d : scene.dirty.rects) {
    // Present-only rectangles already hold their pixels.
    if (d.flag != kDirtyCompose) continue;
    const PixelRect clip = Intersect(d.rect, scene.backBuffer.Bounds());
    if (clip.IsEmpty()) continue;
    // Every item is drawn clipped to the rows at hand, so the upper and lower
    // rows can be drawn at the same time and give the same picture.
    ForRows(scene.rows, clip.top, clip.bottom, clip.Width(), [&](int32_t top, int32_t bottom) {
      const PixelRect part{clip.left, top, clip.right, bottom};
      // Cleared band by band, so each band is cleared only by the worker that draws it.
      if (scene.clearBeforeCompose) ClearRect(scene.backBuffer, part);
      for (const DrawItem* item = scene.DrawList(); item != nullptr; item = item->next) {
        DrawItemClipped(scene, *item, part);
      }
    });
  }
  if (scene.overlay != nullptr) scene.overlay->AfterCompose(scene.backBuffer);
}
