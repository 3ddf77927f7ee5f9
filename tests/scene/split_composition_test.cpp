#include <gtest/gtest.h>

#include <algorithm>

#include "player/core/row_worker.h"
#include "player/imaging/blitters.h"
#include "player/scene/screen_effects.h"
#include "scene_harness.h"

namespace {

// One scene of every kind of item, built twice: a detailed background, a
// figure with soft edges at partial alpha, a zoomed figure drawn smooth and
// one additive, translucent and additive colour rectangles, then a soft wipe
// and a shatter in turn. Composed with a row worker and without, every frame
// must come out the same.
void BuildScene(SceneHarness& h) {
  Image* bg = h.Solid(30, 800, 600, 0);
  for (uint32_t i = 0; i < bg->width * bg->height; ++i) {
    bg->pixels[i] = static_cast<uint16_t>((i * 2654435761u) >> 16);
  }
  CreateImageLayer(h.scene, 28, 30, 0, 0, -1, -1, 0, 0, 0, 0, 48);
  Image* fig = h.Solid(40, 300, 500, 0xF81F, 0);
  for (uint32_t y = 0; y < fig->height; ++y) {
    for (uint32_t x = 0; x < fig->width; ++x) {
      fig->alpha[y * fig->width + x] = static_cast<uint8_t>(std::min<uint32_t>(x * 3, 255));
      fig->pixels[y * fig->width + x] = static_cast<uint16_t>(x * 97 + y * 31);
    }
  }
  SetLayerAlpha(*CreateImageLayer(h.scene, 40, 40, 0, 0, -1, -1, 90, 40, 0, 0, 20), 200);
  Layer* zoomed = CreateImageLayer(h.scene, 41, 40, 0, 0, -1, -1, 400, 300, 150, 250, 21);
  SetLayerScale(*zoomed, 1500, 1300);
  Layer* added = CreateImageLayer(h.scene, 42, 40, 0, 0, 200, 200, 500, 20, 0, 0, 22);
  added->item.blend = kBlendAdd;
  SetLayerAlpha(*CreateColorLayer(h.scene, 43, 0, 250, 800, 100, 0x3366CC, 10), 100);
  Layer* glow = CreateColorLayer(h.scene, 44, 50, 0, 200, 600, 0x202020, 11);
  glow->item.blend = kBlendAdd;
}

TEST(SplitComposition, FramesMatchComposingOnOneThread) {
  RowWorker worker;
  SceneHarness one, two;
  two.scene.rows = &worker;
  two.scene.smoothScaling = one.scene.smoothScaling = true;
  BuildScene(one);
  BuildScene(two);
  auto frame = [&](uint32_t now, const char* what) {
    for (SceneHarness* h : {&one, &two}) {
      h->scene.now = now;
      RequestRedraw(h->scene.dirty, 0, 0, 800, 600);
      h->Frame(now);
    }
    ASSERT_EQ(one.back, two.back) << what << " at " << now;
  };
  frame(0, "still scene");
  for (SceneHarness* h : {&one, &two}) {
    h->scene.now = 100;
    CaptureToFrontLayer(h->scene);
    StartLayerFadeOut(*h->scene.GetLayer(0), 1000, 100);
  }
  for (uint32_t t = 116; t < 1200; t += 200) frame(t, "crossfade");
  for (SceneHarness* h : {&one, &two}) {
    h->scene.now = 2000;
    StartShatter(h->scene, 2, ShrinkingShatterMask(), 640, 25);
  }
  for (uint32_t t = 2016; t < 5000; t += 300) frame(t, "shatter");
}

}  // namespace
