// Sprite layers: a part of a picture, or a colour rectangle, placed on the
// screen with an anchor, a priority, an alpha, a scale and an optional frame
// animation. Callers give positions and sizes in virtual units; a layer keeps
// them in target pixels (positions times 1000 for sub-pixel steps).
#pragma once

#include <array>
#include <cstdint>

#include "player/imaging/pixel_rect.h"

enum DrawItemKind : int32_t {
  kItemSentinel = 0,  // a priority bucket's head; draws nothing
  kItemImage = 1,
  kItemColour = 6,
};

constexpr int32_t kSpecialDrawNone = -1;
constexpr int32_t kSpecialDrawWipe = -100;  // the running screen wipe draws instead

// What the compositor draws for a layer (or for its fade-out tile).
struct DrawItem {
  DrawItem* next = nullptr;
  int32_t kind = kItemImage;
  uint32_t colour = 0;  // 0xRRGGBB, colour items
  int32_t blend = 0;    // BlendMode
  int32_t alpha = 256;
  int32_t pivotX = 0;
  int32_t pivotY = 0;
  int32_t imageSlot = -1;
  PixelRect src;
  int32_t destX = 0;
  int32_t destY = 0;
  int32_t scaleX = 1000;
  int32_t scaleY = 1000;
  int32_t special = kSpecialDrawNone;
};

constexpr int32_t kLayerFrameCount = 64;
constexpr int32_t kLayerAnimationCount = 16;

// One frame of a layer's animation table, in target pixels.
struct LayerFrame {
  int32_t imageSlot = -1;
  PixelRect src;
  int32_t dx = 0;
  int32_t dy = 0;
  uint32_t duration = 0;  // ms
  int32_t next = 0;       // frame shown after this one
};

struct LayerAnimation {
  bool running = false;
  int32_t frame = 0;
  uint32_t nextChange = 0;
  int32_t savedSlot = -1;  // the source restored when the animation stops
  PixelRect savedSrc;
  std::array<int32_t, kLayerAnimationCount> start;
  std::array<LayerFrame, kLayerFrameCount> frames;
  LayerAnimation() { start.fill(-1); }
};

struct LayerFade {
  bool running = false;
  DrawItem tile;
  uint32_t duration = 0;
  uint32_t start = 0;
};

constexpr PixelRect kNoArea{-1, -1, -1, -1};

struct Layer {
  DrawItem item;
  bool visible = true;
  bool remove = false;  // deleted at the next layer pass
  int64_t posX = 0;     // target pixels x 1000
  int64_t posY = 0;
  int32_t srcW = 0;  // target pixels
  int32_t srcH = 0;
  // As the caller gave them: position x 1000 and source size, virtual units.
  int64_t virtualPosX = 0;
  int64_t virtualPosY = 0;
  int32_t virtualSrcW = 0;
  int32_t virtualSrcH = 0;
  int32_t anchorX = 0;  // target pixels
  int32_t anchorY = 0;
  int32_t scaleX = 1000;
  int32_t scaleY = 1000;
  int32_t priority = 1;  // 0-127, 0 in front
  LayerAnimation anim;
  LayerFade fade;
  PixelRect area = kNoArea;      // what the layer covers now
  PixelRect lastArea = kNoArea;  // what it covered at the last redraw
  PixelRect redrawArea = kNoArea;
  bool changed = false;
};

// The screen rectangle the layer covers (its fade tile's, while fading).
PixelRect ComputeLayerArea(const Layer& layer);
// Recomputes the area after a change and marks the layer changed.
void MarkLayerChanged(Layer& layer);

// Setters; all positions and sizes in virtual units.
void SetLayerSource(Layer& layer, int32_t imageSlot, int32_t x, int32_t y, int32_t width,
                    int32_t height);
void SetLayerPosition(Layer& layer, int32_t x, int32_t y);
void SetLayerPriority(Layer& layer, int32_t priority);  // ignored unless below 128
void SetLayerScale(Layer& layer, int32_t scaleX, int32_t scaleY);
void SetLayerAlpha(Layer& layer, int32_t alpha);  // clamped to 0-256
void SetLayerAnchor(Layer& layer, int32_t x, int32_t y);
void SetLayerVisible(Layer& layer, bool visible);
// Fills frame `frame` of the table; an animation number 0-15 makes it that
// animation's start. Out-of-range frame numbers are ignored.
void DefineLayerFrame(Layer& layer, int32_t frame, int32_t next, uint32_t durationMs,
                      int32_t imageSlot, int32_t x, int32_t y, int32_t width, int32_t height,
                      int32_t dx, int32_t dy, int32_t animation);
void StartLayerAnimation(Layer& layer, int32_t animation, uint32_t now);
void StopLayerAnimation(Layer& layer);
// Starts the outgoing fade: a tile of the layer's picture drawn instead of
// it, from opaque to nothing over durationMs; then the layer is removed.
void StartLayerFadeOut(Layer& layer, uint32_t durationMs, uint32_t now);
// Per-frame steps of the layer pass. A due animation frame change moves to
// the frame's next frame.
void AdvanceLayerAnimation(Layer& layer, uint32_t now);
// Sets the fade tile's alpha for now; when the fade is over, ends it and marks
// the layer for removal. True while the fade runs.
bool AdvanceLayerFade(Layer& layer, uint32_t now);
// Copies the layer's state into its draw item (destination, pivot, scale).
void FillLayerDrawItem(Layer& layer);
