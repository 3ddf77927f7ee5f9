// Everything that puts pictures on the screen, in one plain record that the
// engine owns: the image slots, the layer slots with their priority buckets,
// the dirty rectangles, the running screen wipe, the shake offsets and the
// back buffer composition draws into (owned by the presenter).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>

#include "player/imaging/image_slots.h"
#include "player/imaging/pixel_rect.h"
#include "player/scene/dirty_rect_list.h"
#include "player/scene/layer.h"
#include "player/scene/screen_effects.h"
#include "player/scene/screen_wipe.h"

class RowWorker;

// Drawn over every layer by composition: the message window's text. Before
// composing it may add rectangles to the dirty list (so that what it redraws
// lies on freshly composed pixels); after composing it draws.
class ComposeOverlay {
 public:
  virtual ~ComposeOverlay() = default;
  virtual void BeforeCompose(DirtyRectList& dirty) = 0;
  virtual void AfterCompose(const Surface& backBuffer) = 0;
};

constexpr int32_t kLayerSlotCount = 512;
constexpr int32_t kPriorityCount = 128;

struct Scene {
  ImageSlots images;
  std::array<std::unique_ptr<Layer>, kLayerSlotCount> layers;
  // Bucket heads, chained 127, 126, ..., 0; the draw list starts at 127.
  std::array<DrawItem, kPriorityCount> sentinels;
  DirtyRectList dirty;
  std::unique_ptr<ScreenWipe> wipe;
  EffectState effect;
  Surface backBuffer;
  int32_t shakeX = 0;  // target pixels; nonzero shifts the whole presented picture
  int32_t shakeY = 0;
  bool clearBeforeCompose = true;
  bool smoothScaling = false;  // LINER_MODE
  uint32_t now = 0;            // the frame time
  std::minstd_rand random{1};  // the shatter's angles and speeds
  RowWorker* rows = nullptr;   // a second thread for large redraws, if any (not owned)
  ComposeOverlay* overlay = nullptr;  // not owned

  Scene() { ResetPriorityBuckets(); }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Layer* GetLayer(int32_t index) const {
    return index >= 0 && index < kLayerSlotCount ? layers[static_cast<size_t>(index)].get()
                                                 : nullptr;
  }
  DrawItem* DrawList() { return &sentinels[kPriorityCount - 1]; }
  void ResetPriorityBuckets();
};

// Replaces the layer slot's layer (the old one goes without a redraw) by an
// image layer. A negative source x or y means 0; a negative width or height
// the picture's virtual width or height. Returns the layer, nullptr for a
// slot out of range.
Layer* CreateImageLayer(Scene& scene, int32_t index, int32_t imageSlot, int32_t srcX, int32_t srcY,
                        int32_t srcW, int32_t srcH, int32_t x, int32_t y, int32_t anchorX,
                        int32_t anchorY, int32_t priority);
// A colour rectangle; a width or height that converts to 0 becomes 1 pixel.
Layer* CreateColorLayer(Scene& scene, int32_t index, int32_t x, int32_t y, int32_t width,
                        int32_t height, uint32_t rgb, int32_t priority);
// With redraw: ends a running fade-out and adds the layer's area to the dirty
// rectangles. Then deletes the layer.
void FreeLayer(Scene& scene, int32_t index, bool redraw);
void FreeAllLayers(Scene& scene);

// The layer pass of the frame step, with the clock frozen at now: orders the
// visible layers into the draw list, deletes the removed ones and records the
// changed areas as dirty rectangles.
void RunLayerPass(Scene& scene, uint32_t now);
