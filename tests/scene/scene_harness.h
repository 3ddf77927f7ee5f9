// A scene with its own 640 x 480 back buffer, stepped frame by frame the way
// the engine's frame step does it: layer pass, composition, dirty list reset.
#pragma once

#include <cstdint>
#include <vector>

#include "player/imaging/image_slots.h"
#include "player/scene/composition.h"
#include "player/scene/scene.h"

// A 64-bit FNV-1a sum of a picture, low byte of each pixel first.
inline uint64_t FrameChecksum(const std::vector<uint16_t>& pixels) {
  uint64_t h = 1469598103934665603ull;
  for (uint16_t p : pixels) {
    h = (h ^ (p & 0xFF)) * 1099511628211ull;
    h = (h ^ (p >> 8)) * 1099511628211ull;
  }
  return h;
}

// A shatter mask: 25 frames of a block outline side by side, 640 bytes a row;
// frame k keeps a square that shrinks by one pixel on each side every two
// frames.
inline std::vector<uint8_t> ShrinkingShatterMask() {
  std::vector<uint8_t> mask(640 * 25, 0);
  for (int k = 0; k < 25; ++k) {
    const int inset = k / 2;
    for (int y = inset; y < 25 - inset; ++y) {
      for (int x = inset; x < 25 - inset; ++x) mask[y * 640 + k * 25 + x] = 1;
    }
  }
  return mask;
}

struct SceneHarness {
  std::vector<uint16_t> back = std::vector<uint16_t>(640 * 480, 0);
  Scene scene;
  uint32_t errors = 0;

  SceneHarness() {
    scene.backBuffer = {back.data(), 640, 640, 480};
    scene.dirty.width = 640;
    scene.dirty.height = 480;
  }

  // Runs the layer pass and composition at now; returns the rectangles that
  // were composed.
  std::vector<PixelRect> Frame(uint32_t now) {
    RunLayerPass(scene, now);
    ComposeDirtyRects(scene);
    std::vector<PixelRect> rects;
    for (const auto& d : scene.dirty.rects) rects.push_back(d.rect);
    ClearDirtyRects(scene.dirty);
    return rects;
  }

  uint16_t At(int32_t x, int32_t y) const { return back[static_cast<size_t>(y * 640 + x)]; }

  // A picture of one colour (and alpha, for format 24) in the slot, given in
  // virtual units.
  Image* Solid(int32_t slot, int32_t vw, int32_t vh, uint16_t colour, int alpha = -1) {
    CreateImageSlot(scene.images, slot, vw, vh, alpha >= 0, errors);
    Image* img = scene.images.Get(slot);
    for (size_t i = 0; i < size_t{img->width} * img->height; ++i) {
      img->pixels[i] = colour;
      if (img->alpha) img->alpha[i] = static_cast<uint8_t>(alpha);
    }
    return img;
  }

  // A 64-bit FNV-1a sum of the back buffer.
  uint64_t Checksum() const { return FrameChecksum(back); }
};
