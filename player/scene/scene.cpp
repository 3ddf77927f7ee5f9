/*
 * Manages the layer slots and runs the per-frame layer pass. A new layer goes into its slot
 * through PlaceNewLayer, which hands it the replaced layer's shown area, and is then set up
 * through the layer setters. RunLayerPass rebuilds the priority buckets and links each visible
 * layer's draw item behind its bucket's sentinel. It then deletes the layers flagged for removal,
 * and finally turns each changed layer's redraw area into a dirty rectangle.
 */
#include "player/scene/scene.h"

#include <algorithm>

#include "player/imaging/screen_units.h"

void Scene::ResetPriorityBuckets() {
  // Sentinel p links to p-1, so the list from 127 walks down to priority 0, which ends it. Items
  // put behind a sentinel therefore come before all lower priorities.
  for (int32_t p = 0; p < kPriorityCount; ++p) {
    DrawItem& s = sentinels[static_cast<size_t>(p)];
    // Resetting the whole item drops the links to last frame's items.
    s = DrawItem{};
    s.kind = kItemSentinel;
    s.next = p > 0 ? &sentinels[static_cast<size_t>(p - 1)] : nullptr;
  }
}

namespace {

PixelRect UnionOfSet(const PixelRect& a, const PixelRect& b) {
  // kNoArea means nothing shown, so the union is just the other side.
  if (a == kNoArea) return b;
  if (b == kNoArea) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Everything the layer may still show on screen.
PixelRect ShownArea(const Layer& layer) {
  return UnionOfSet(layer.lastArea, layer.area);
}

Layer* PlaceNewLayer(Scene& scene, int32_t index, std::unique_ptr<Layer> layer) {
  if (index < 0 || index >= kLayerSlotCount) return nullptr;
  auto& slot = scene.layers[static_cast<size_t>(index)];
  // The replaced layer is not redrawn on its own; the new one inherits what
  // it showed, so the first redraw of the new layer also clears the old
  // picture wherever the two differ.
  if (slot) layer->lastArea = ShownArea(*slot);
  slot = std::move(layer);
  return slot.get();
}

}  // namespace

Layer* CreateImageLayer(Scene& scene, int32_t index, int32_t imageSlot, int32_t srcX, int32_t srcY,
                        int32_t srcW, int32_t srcH, int32_t x, int32_t y, int32_t anchorX,
                        int32_t anchorY, int32_t priority) {
  if (index < 0 || index >= kLayerSlotCount) return nullptr;
  const Image* image = scene.images.Get(imageSlot);
  if (srcX < 0) srcX = 0;
  if (srcY < 0) srcY = 0;
  // A missing image with a negative size gives a source 0 wide or high.
  if (srcW < 0) srcW = image ? image->virtualWidth : 0;
  if (srcH < 0) srcH = image ? image->virtualHeight : 0;
  auto layer = std::make_unique<Layer>();
  layer->item.kind = kItemImage;
  // Clamped here, whereas SetLayerPriority ignores an out-of-range value.
  layer->priority = std::clamp(priority, 0, kPriorityCount - 1);
  // The index check above ensures PlaceNewLayer returns a layer, so l is non-null below.
  Layer* l = PlaceNewLayer(scene, index, std::move(layer));
  // Each setter calls MarkLayerChanged; the source is set last, so the final area reflects anchor,
  // position and source together.
  SetLayerAnchor(*l, anchorX, anchorY);
  SetLayerPosition(*l, x, y);
  SetLayerSource(*l, imageSlot, srcX, srcY, srcW, srcH);
  return l;
}

Layer* CreateColorLayer(Scene& scene, int32_t index, int32_t x, int32_t y, int32_t width,
                        int32_t height, uint32_t rgb, int32_t priority) {
  if (index < 0 || index >= kLayerSlotCount) return nullptr;
  auto layer = std::make_unique<Layer>();
  layer->item.kind = kItemColour;
  // Only the low 24 bits are kept as the colour.
  layer->item.colour = rgb & 0xFFFFFF;
  layer->priority = std::clamp(priority, 0, kPriorityCount - 1);
  Layer* l = PlaceNewLayer(scene, index, std::move(layer));
  SetLayerPosition(*l, x, y);
  // Image slot -1 makes UpdateLayer return the item without animation or refilling.
  SetLayerSource(*l, -1, 0, 0, width, height);
  // Example: a virtual width that converts to 0 target pixels becomes 1. The area is then
  // recomputed, because SetLayerSource computed it with the old size.
  l->srcW = std::max(l->srcW, 1);
  l->srcH = std::max(l->srcH, 1);
  MarkLayerChanged(*l);
  return l;
}

void FreeLayer(Scene& scene, int32_t index, bool redraw) {
  Layer* layer = scene.GetLayer(index);
  if (layer == nullptr) return;
  if (redraw) {
    layer->fade.running = false;
    const PixelRect shown = ShownArea(*layer);
    // Without redraw nothing is dirtied; a new layer placed in this slot still inherits the old
    // area through PlaceNewLayer.
    if (shown != kNoArea) AddDirtyRect(scene.dirty, shown, kDirtyCompose);
  }
  scene.layers[static_cast<size_t>(index)].reset();
}

void FreeAllLayers(Scene& scene) {
  for (int32_t i = 0; i < kLayerSlotCount; ++i) FreeLayer(scene, i, true);
}

namespace {

// Brings one layer up to date; returns the item to draw, or nullptr.
DrawItem* UpdateLayer(Layer& layer, uint32_t now) {
  if (layer.remove) return nullptr;
  if (layer.fade.running) {
    if (AdvanceLayerFade(layer, now)) return &layer.fade.tile;
    return nullptr;  // the fade is over: the layer goes at this pass
  }
  // Layers without an image slot, such as colour layers, skip animation; their item was already
  // filled by MarkLayerChanged.
  if (layer.item.imageSlot < 0) return &layer.item;
  AdvanceLayerAnimation(layer, now);
  FillLayerDrawItem(layer);
  return &layer.item;
}

}  // namespace

void RunLayerPass(Scene& scene, uint32_t now) {
  scene.now = now;
  scene.ResetPriorityBuckets();
  for (auto& slot : scene.layers) {
    if (!slot) continue;
    DrawItem* item = UpdateLayer(*slot, now);
    // Invisible layers are still advanced (animation, fade) but are not linked into the draw list.
    if (item == nullptr || !slot->visible) continue;
    DrawItem& bucket = scene.sentinels[static_cast<size_t>(slot->priority)];
    // Head insertion puts a later slot of the same priority earlier in the list than a lower slot.
    item->next = bucket.next;
    bucket.next = item;
  }
  // Deletion runs after linking, so a layer whose fade ended this pass returned null and is not in
  // the list.
  for (auto& slot : scene.layers) {
    if (!slot || !slot->remove) continue;
    const PixelRect shown = ShownArea(*slot);
    if (shown != kNoArea) AddDirtyRect(scene.dirty, shown, kDirtyCompose);
    slot.reset();
  }
  for (auto& slot : scene.layers) {
    if (!slot || !slot->changed) continue;
    if (slot->redrawArea != kNoArea) AddDirtyRect(scene.dirty, slot->redrawArea, kDirtyCompose);
    slot->changed = false;
    // The next change now unions against what this redraw shows.
    slot->lastArea = slot->area;
  }
}
