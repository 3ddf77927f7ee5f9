/*
 * Connects the engine's frame step to the scene. On the first layer pass, the scene is attached to
 * the presenter's back buffer, the target bounds and the row worker. Before each layer pass, the
 * engine's redraw requests are moved into the scene's dirty rectangles. Compose draws those
 * rectangles, gives them back to the engine as redraw targets, clears them and copies the shake
 * offsets.
 */
#include "player/scene/scene_hooks.h"

#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/scene/composition.h"

namespace {

constexpr int32_t kBackgroundSlot = 28;

}  // namespace

void AttachSceneToEngine(Scene& scene, Engine& engine) {
  scene.backBuffer = {engine.presenter->backBuffer.get(), kBackBufferWidth, kBackBufferWidth,
                      kBackBufferHeight};
  scene.dirty.width = kBackBufferWidth;
  scene.dirty.height = kBackBufferHeight;
  scene.rows = engine.rowWorker.get();
  // The shatter's random angles and speeds: seeded from the clock at start
  // (the headless clock makes a run repeat exactly).
  scene.random.seed(engine.platform().Milliseconds());
}

void SceneLayerPass(Scene& scene, Engine& engine) {
  for (const PresentRect& r : engine.RedrawList()) {
    AddDirtyRect(scene.dirty, {r.left, r.top, r.right, r.bottom}, kDirtyCompose);
  }
  // Cleared so each engine request is merged only once.
  engine.ClearRedrawList();
  RunLayerPass(scene, engine.frameTime);
}

void SceneCompose(Scene& scene, Engine& engine) {
  scene.clearBeforeCompose = engine.clearBeforeCompose != 0;
  ComposeDirtyRects(scene);
  // The rectangles composed this frame are exactly the ones the engine presents.
  for (const DirtyRect& d : scene.dirty.rects) {
    engine.AddRedrawTarget({d.rect.left, d.rect.top, d.rect.right, d.rect.bottom});
  }
  // Cleared after being handed over, so the next frame starts with no dirty rectangles.
  ClearDirtyRects(scene.dirty);
  engine.shakeX = scene.shakeX;
  engine.shakeY = scene.shakeY;
}

bool SceneBackgroundSlotFilled(const Scene& scene) {
  return scene.images.Get(kBackgroundSlot) != nullptr;
}

EffectEnv MakeEffectEnv(Engine& engine, bool first) {
  EffectEnv env;
  env.now = engine.frameTime;
  env.first = first;
  env.skipInput = SkipRequested(engine);
  env.skipKeyOrMode = engine.input.counts[kCountLeft] != 0 || engine.inputSettings.skipMode != 0;
  env.clearSkipInputs = [&engine] {
    engine.input.tap = 0;
    engine.input.counts[kCountC] = 0;
    engine.input.counts[kCountRight] = 0;
  };
  return env;
}

void SceneEngineHooks::LayerPass(Engine& engine) {
  // The hooks get the engine only as a call argument, so attaching waits for the first layer pass.
  if (!attached_) {
    AttachSceneToEngine(*scene_, engine);
    attached_ = true;
  }
  SceneLayerPass(*scene_, engine);
}
