// An item of a screen drawn from an image slot on its own layer: its normal
// and highlighted sources and its place.
#pragma once

#include <cstdint>

struct Scene;

struct ScreenItemLayer {
  int32_t layer = 0;
  int32_t image = 0;
  int32_t srcX = 0, srcY = 0, width = 0, height = 0;
  int32_t hiX = 0, hiY = 0;
  int32_t x = 0, y = 0;
  int32_t priority = 0;
};

// Creates the item's layer with its normal or highlighted source.
void ShowItemLayer(Scene& scene, const ScreenItemLayer& item, bool highlighted);
// Switches an existing item layer's source; nothing when it has no layer.
void HighlightItemLayer(Scene& scene, const ScreenItemLayer& item, bool highlighted);
