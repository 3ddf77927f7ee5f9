/*
 * Keeps a Layer's state and its DrawItem in step, and tracks which screen area each change
 * touches. Each setter clamps its input, converts virtual units to target pixels, then calls
 * MarkLayerChanged. MarkLayerChanged refills the item through PlaceItem, recomputes the area and
 * widens redrawArea to cover the previous area. Frame animation swaps the item's source, and the
 * fade-out draws a separate tile. The scene's layer pass drives both each frame through
 * AdvanceLayerAnimation and AdvanceLayerFade, using wrapping millisecond clocks.
 */
#include "player/scene/layer.h"

#include <algorithm>

#include "player/imaging/blitters.h"
#include "player/imaging/screen_units.h"

namespace {

// Script values are kept within +-2^24 virtual pixels (far beyond any screen)
// and scales within the 16-bit range the draw item holds, so that no sum of
// positions, sizes and anchors can overflow.
constexpr int32_t kCoordLimit = 1 << 24;

// Clamping every script value to +-2^24 keeps later sums such as position minus anchor plus frame
// offset within int32.
int32_t Coord(int32_t v) {
  return std::clamp(v, -kCoordLimit, kCoordLimit);
}
int32_t Scale(int32_t v) {
  return std::clamp(v, -32768, 32767);
}

PixelRect ItemArea(const DrawItem& item) {
  ScaledDraw d;
  d.src = item.src;
  d.x = item.destX;
  d.y = item.destY;
  d.pivotX = item.pivotX;
  d.pivotY = item.pivotY;
  d.scaleX = item.scaleX;
  d.scaleY = item.scaleY;
  return ScaledDrawArea(d);
}

// Has no kNoArea check; MarkLayerChanged calls it only once lastArea has been set.
PixelRect UnionRect(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

namespace {

// Destination, pivot and scale of the layer's item from its state.
void PlaceItem(const Layer& layer, DrawItem& item) {
  int32_t dx = 0, dy = 0;
  if (layer.anim.running) {
    // anim.frame is always 0-63: it is set only by ShowFrame, from a start entry or a next field,
    // and DefineLayerFrame range-checks both.
    const LayerFrame& f = layer.anim.frames[static_cast<size_t>(layer.anim.frame)];
    dx = f.dx;
    dy = f.dy;
  }
  // Right and bottom are rebuilt from srcW/srcH so the rectangle follows any change of its left
  // and top.
  item.src.right = item.src.left + layer.srcW;
  item.src.bottom = item.src.top + layer.srcH;
  // posX is in thousandths and truncates toward zero. Example: posX 100000, dx 0, anchorX 20 gives
  // destX 100 - 20 = 80, so the anchor point lands on the position and is also the scaling pivot.
  item.destX = static_cast<int32_t>(layer.posX / 1000) + dx - layer.anchorX;
  item.destY = static_cast<int32_t>(layer.posY / 1000) + dy - layer.anchorY;
  item.pivotX = layer.anchorX;
  item.pivotY = layer.anchorY;
  item.scaleX = layer.scaleX;
  item.scaleY = layer.scaleY;
}

}  // namespace

void FillLayerDrawItem(Layer& layer) {
  PlaceItem(layer, layer.item);
}

PixelRect ComputeLayerArea(const Layer& layer) {
  // While fading, the tile is drawn instead of the item, so the tile's area is what is covered.
  if (layer.fade.running) return ItemArea(layer.fade.tile);
  // The item carries the position, anchor, scale and the animation frame's
  // offset, so the area is exactly what composition covers.
  DrawItem item = layer.item;
  // Works on a copy, so a const layer's item is not touched.
  PlaceItem(layer, item);
  return ItemArea(item);
}

void MarkLayerChanged(Layer& layer) {
  FillLayerDrawItem(layer);
  layer.area = ComputeLayerArea(layer);
  // On the first placement, or when nothing moved, only the current area needs redrawing.
  // Otherwise the union also clears the old place: {0,0,10,10} and {5,0,15,10} give {0,0,15,10}.
  if (layer.lastArea == kNoArea || layer.lastArea == layer.area) {
    layer.redrawArea = layer.area;
  } else {
    layer.redrawArea = UnionRect(layer.lastArea, layer.area);
  }
  // RunLayerPass adds redrawArea to the dirty list for changed layers, then copies area into
  // lastArea.
  layer.changed = true;
}

void SetLayerSource(Layer& layer, int32_t imageSlot, int32_t x, int32_t y, int32_t width,
                    int32_t height) {
  x = Coord(x);
  y = Coord(y);
  width = Coord(width);
  height = Coord(height);
  layer.item.imageSlot = imageSlot;
  layer.item.src.left = ToTargetX(x);
  layer.item.src.top = ToTargetY(y);
  layer.srcW = ToTargetX(width);
  layer.srcH = ToTargetY(height);
  // The clamped virtual values are kept next to the converted target ones.
  layer.virtualSrcW = width;
  layer.virtualSrcH = height;
  MarkLayerChanged(layer);
}

void SetLayerPosition(Layer& layer, int32_t x, int32_t y) {
  x = Coord(x);
  y = Coord(y);
  // The virtual position stays exact, while posX keeps the sub-pixel fraction of the target
  // conversion.
  layer.virtualPosX = int64_t{x} * 1000;
  layer.virtualPosY = int64_t{y} * 1000;
  layer.posX = ToTargetMilliX(x);
  layer.posY = ToTargetMilliY(y);
  MarkLayerChanged(layer);
}

void SetLayerPriority(Layer& layer, int32_t priority) {
  // Out-of-range priorities are ignored rather than clamped, because priority indexes the scene's
  // 128 buckets.
  if (priority < 0 || priority >= 128) return;
  layer.priority = priority;
  MarkLayerChanged(layer);
}

void SetLayerScale(Layer& layer, int32_t scaleX, int32_t scaleY) {
  layer.scaleX = Scale(scaleX);
  layer.scaleY = Scale(scaleY);
  MarkLayerChanged(layer);
}

void SetLayerAlpha(Layer& layer, int32_t alpha) {
  // 256 is fully opaque and 0 invisible.
  layer.item.alpha = std::clamp(alpha, 0, 256);
  MarkLayerChanged(layer);
}

void SetLayerAnchor(Layer& layer, int32_t x, int32_t y) {
  layer.anchorX = ToTargetX(Coord(x));
  layer.anchorY = ToTargetY(Coord(y));
  MarkLayerChanged(layer);
}

void SetLayerVisible(Layer& layer, bool visible) {
  // Setting the same visibility causes no redraw.
  if (layer.visible == visible) return;
  layer.visible = visible;
  MarkLayerChanged(layer);
}

void DefineLayerFrame(Layer& layer, int32_t frame, int32_t next, uint32_t durationMs,
                      int32_t imageSlot, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t dx, int32_t dy, int32_t animation) {
  if (frame < 0 || frame >= kLayerFrameCount) return;
  x = Coord(x);
  y = Coord(y);
  width = Coord(width);
  height = Coord(height);
  dx = Coord(dx);
  dy = Coord(dy);
  LayerFrame& f = layer.anim.frames[static_cast<size_t>(frame)];
  f.imageSlot = imageSlot;
  f.src.left = ToTargetX(x);
  f.src.top = ToTargetY(y);
  // The left edge and the width are converted separately, and the right edge is their sum.
  f.src.right = f.src.left + ToTargetX(width);
  f.src.bottom = f.src.top + ToTargetY(height);
  f.dx = ToTargetX(dx);
  f.dy = ToTargetY(dy);
  f.duration = durationMs;
  // A next frame outside the table would run off its end: the cycle closes
  // on the frame itself instead.
  f.next = next >= 0 && next < kLayerFrameCount ? next : frame;
  // An animation number outside 0-15 defines the frame without making it a start.
  if (animation >= 0 && animation < kLayerAnimationCount) {
    layer.anim.start[static_cast<size_t>(animation)] = frame;
  }
}

namespace {

void ShowFrame(Layer& layer, int32_t frame, uint32_t now) {
  const LayerFrame& f = layer.anim.frames[static_cast<size_t>(frame)];
  layer.anim.frame = frame;
  layer.item.imageSlot = f.imageSlot;
  layer.item.src = f.src;
  layer.srcW = f.src.Width();
  layer.srcH = f.src.Height();
  // A duration of 0 makes the next pass move to the next frame at once.
  layer.anim.nextChange = now + f.duration;
  MarkLayerChanged(layer);
}

}  // namespace

void StartLayerAnimation(Layer& layer, int32_t animation, uint32_t now) {
  if (animation < 0 || animation >= kLayerAnimationCount) return;
  const int32_t first = layer.anim.start[static_cast<size_t>(animation)];
  if (first < 0) return;
  // The source is saved only when no animation runs, so a restart still restores the picture from
  // before the first start.
  if (!layer.anim.running) {
    layer.anim.savedSlot = layer.item.imageSlot;
    layer.anim.savedSrc = {layer.item.src.left, layer.item.src.top,
                           layer.item.src.left + layer.srcW, layer.item.src.top + layer.srcH};
  }
  layer.anim.running = true;
  ShowFrame(layer, first, now);
}

void StopLayerAnimation(Layer& layer) {
  if (!layer.anim.running) return;
  layer.anim.running = false;
  layer.item.imageSlot = layer.anim.savedSlot;
  layer.item.src = layer.anim.savedSrc;
  layer.srcW = layer.anim.savedSrc.Width();
  layer.srcH = layer.anim.savedSrc.Height();
  MarkLayerChanged(layer);
}

void AdvanceLayerAnimation(Layer& layer, uint32_t now) {
  if (!layer.anim.running) return;
  // Signed difference: the clock may wrap.
  if (static_cast<int32_t>(now - layer.anim.nextChange) < 0) return;
  // Moves at most one frame per pass, even after several durations have passed; the new deadline
  // counts from now.
  ShowFrame(layer, layer.anim.frames[static_cast<size_t>(layer.anim.frame)].next, now);
}

void StartLayerFadeOut(Layer& layer, uint32_t durationMs, uint32_t now) {
  // The item is refreshed before it is copied, so the tile starts at the layer's current
  // placement.
  FillLayerDrawItem(layer);
  layer.fade.running = true;
  layer.fade.tile = layer.item;
  // The tile is linked into a priority bucket by itself, so a link copied from the item must not
  // carry over.
  layer.fade.tile.next = nullptr;
  layer.fade.duration = durationMs;
  layer.fade.start = now;
  MarkLayerChanged(layer);
}

bool AdvanceLayerFade(Layer& layer, uint32_t now) {
  if (!layer.fade.running) return false;
  const uint32_t elapsed = now - layer.fade.start;
  // A duration of 0 ends the fade at the first poll, before the division below is reached.
  if (elapsed >= layer.fade.duration) {
    layer.fade.running = false;
    layer.remove = true;
    return false;
  }
  // Alpha falls linearly. Example: duration 1000, elapsed 250 gives 256 - 64 = 192. The 64-bit
  // product keeps elapsed x 256 from overflowing.
  layer.fade.tile.alpha = std::clamp<int32_t>(
      256 - static_cast<int32_t>(uint64_t{elapsed} * 256 / layer.fade.duration), 0, 256);
  // The tile follows the layer's source rectangle and destination.
  DrawItem placed = layer.item;
  PlaceItem(layer, placed);
  layer.fade.tile.imageSlot = placed.imageSlot;
  layer.fade.tile.src = placed.src;
  layer.fade.tile.destX = placed.destX;
  layer.fade.tile.destY = placed.destY;
  return true;
}
