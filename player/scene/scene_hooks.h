// The scene's part of the engine's frame step: the layer pass, composition
// into the presenter's back buffer and the shake offsets handed to
// presentation. The engine's own redraw requests are merged into the scene's
// dirty rectangles before the layer pass, and the merged rectangles are what
// the engine presents.
#pragma once

#include <memory>

#include "player/core/engine_hooks.h"
#include "player/scene/scene.h"
#include "player/scene/screen_effects.h"

class Engine;

// Points the scene at the presenter's back buffer, sets the dirty list's
// bounds to the target and seeds the scene's random generator from the clock.
void AttachSceneToEngine(Scene& scene, Engine& engine);
void SceneLayerPass(Scene& scene, Engine& engine);
void SceneCompose(Scene& scene, Engine& engine);
// Image slot 28 (the background) holds a picture.
bool SceneBackgroundSlotFilled(const Scene& scene);

// An effect call's environment from the engine's frame: the frame time and
// the skip inputs, with clearSkipInputs clearing the tap and the confirm
// counts. The effects setting, the message window and the graphics pack
// hooks are the caller's to fill.
EffectEnv MakeEffectEnv(Engine& engine, bool first);

// Engine hooks that run the scene; other subsystems' hooks derive from it or
// forward to it.
class SceneEngineHooks : public EngineHooks {
 public:
  Scene& scene() { return *scene_; }
  void ResetPriorityBuckets(Engine&) override { scene_->ResetPriorityBuckets(); }
  void LayerPass(Engine& engine) override;
  bool BackgroundSlotFilled(Engine&) override { return SceneBackgroundSlotFilled(*scene_); }
  void Compose(Engine& engine) override { SceneCompose(*scene_, engine); }

 private:
  std::unique_ptr<Scene> scene_ = std::make_unique<Scene>();
  bool attached_ = false;
};
