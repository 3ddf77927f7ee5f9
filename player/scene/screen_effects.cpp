/*
 * Runs the script's screen effects as polled steps. A call with env.first set sets an effect up,
 * and later calls poll it until it returns 1. The capturing effects copy the back buffer into
 * image slot 0, show it on layer 0 at priority 0, and then fade it out or let a ScreenWipe draw
 * it. The flash uses a white colour layer in the same slot, and the shake flips the scene's
 * offsets. Timing uses env.now with unsigned differences, and effect counters live in
 * scene.effect.
 */
#include "player/scene/screen_effects.h"

#include <memory>

#include "player/imaging/image_ops.h"
#include "player/imaging/screen_units.h"
#include "player/scene/scene.h"

namespace {

constexpr uint32_t kCrossfadeMs = 1000;
constexpr uint32_t kSoftWipeMs = 1000;
constexpr uint32_t kShatterMs = 2000;
constexpr uint32_t kFlashHoldMs = 50;
constexpr uint32_t kFlashFadeMs = 350;
constexpr uint32_t kShakeTurnMs = 50;
constexpr int32_t kShakeVirtualPixels = 16;
constexpr int32_t kShakeTurns = 4;
constexpr int32_t kCaptureSlot = 0;  // image slot and layer slot of the captured screen

void RedrawWholeScreen(Scene& scene) {
  RequestRedraw(scene.dirty, 0, 0, kVirtualWidth, kVirtualHeight);
}

// Removes the captured picture, its layer and the wipe, redrawing their area.
void EndCapturedEffect(Scene& scene) {
  // Freed with redraw, so the captured picture's area is recomposed from the layers under it.
  FreeLayer(scene, kCaptureSlot, true);
  scene.wipe.reset();
  FreeImageSlot(scene.images, kCaptureSlot);
}

void HideWindowIfShown(const EffectEnv& env) {
  if (env.messageWindowShown && env.hideMessageWindow) env.hideMessageWindow();
}

// The common poll of the capturing effects: effects off or a skip input end
// them at once. True when the effect was ended.
bool EndEarly(Scene& scene, const EffectEnv& env) {
  // An effect keeps running only while effects are on and no skip input came.
  if (env.effectsEnabled && !env.skipInput) return false;
  // The skip inputs are cleared so the press that ended the effect is consumed.
  if (env.skipInput && env.clearSkipInputs) env.clearSkipInputs();
  EndCapturedEffect(scene);
  return true;
}

int RunCrossfade(Scene& scene, const EffectEnv& env, bool toBlack, bool* retry) {
  if (env.first) {
    if (toBlack && env.messageWindowShown) {
      // Only hide the window now, so that the fade starts from a screen
      // without it on the next call.
      if (env.hideMessageWindow) env.hideMessageWindow();
      // Sets *retry and returns without starting the fade.
      if (retry != nullptr) *retry = true;
      return 0;
    }
    HideWindowIfShown(env);
    // The background is set before the capture. The capture copies the back buffer as last
    // composed, which still holds the old picture, so fading it out uncovers the new background.
    if (toBlack && env.showBackground) env.showBackground("bg\\black");
    CaptureToFrontLayer(scene);
    if (Layer* layer = scene.GetLayer(kCaptureSlot))
      StartLayerFadeOut(*layer, kCrossfadeMs, env.now);
    RedrawWholeScreen(scene);
    return 0;
  }
  RedrawWholeScreen(scene);
  if (scene.GetLayer(kCaptureSlot) == nullptr) {
    // The layer is gone, but the captured image still fills slot 0 and is freed here.
    FreeImageSlot(scene.images, kCaptureSlot);
    return 1;
  }
  return EndEarly(scene, env) ? 1 : 0;
}

int RunFlash(Scene& scene, const EffectEnv& env, int32_t subCode) {
  RedrawWholeScreen(scene);
  if (env.first) {
    FreeLayer(scene, kCaptureSlot, false);
    FreeImageSlot(scene.images, kCaptureSlot);
    CreateColorLayer(scene, kCaptureSlot, 0, 0, kVirtualWidth, kVirtualHeight, 0xFFFFFF, 0);
    scene.effect.start = env.now;
    return 0;
  }
  const uint32_t elapsed = env.now - scene.effect.start;
  // For the first 50 ms the flash stays fully white.
  if (elapsed < kFlashHoldMs) return 0;
  // Only sub-code 1 fades out. Example: elapsed 225 gives t 175 and alpha 256 - 128 = 128. Any
  // other sub-code ends right after the hold.
  const uint32_t fade = subCode == 1 ? kFlashFadeMs : 0;
  const uint32_t t = elapsed - kFlashHoldMs;
  if (t < fade) {
    if (Layer* layer = scene.GetLayer(kCaptureSlot)) {
      SetLayerAlpha(*layer, 256 - static_cast<int32_t>(t * 256 / fade));
    }
    return 0;
  }
  FreeLayer(scene, kCaptureSlot, true);
  FreeImageSlot(scene.images, kCaptureSlot);
  return 1;
}

int RunShake(Scene& scene, const EffectEnv& env, bool horizontal) {
  int32_t& offset = horizontal ? scene.shakeX : scene.shakeY;
  if (env.first) {
    // With effects off or a skip key or mode, the shake is not run at all.
    if (!env.effectsEnabled || env.skipKeyOrMode) return 1;
    offset = horizontal ? ToTargetX(kShakeVirtualPixels) : ToTargetY(kShakeVirtualPixels);
    scene.effect.counter = kShakeTurns;
    scene.effect.lastChange = env.now;
    return 0;
  }
  if (env.now - scene.effect.lastChange <= kShakeTurnMs) return 0;
  scene.effect.lastChange = env.now;
  // Starting from 4, the check passes after three flips, so the picture takes four positions, each
  // held for more than 50 ms.
  if (scene.effect.counter-- <= 1) {
    // Both offsets are reset, though the shake used only one.
    scene.shakeX = scene.shakeY = 0;
    RedrawWholeScreen(scene);
    return 1;
  }
  offset = -offset;
  return 0;
}

// The poll of the wipes: done once the wipe has run out (or never started).
int PollWipe(Scene& scene, const EffectEnv& env) {
  RedrawWholeScreen(scene);
  // The effect also ends if the capture layer has gone, for example after being freed elsewhere.
  if (!ScreenWipeRunning(scene) || scene.GetLayer(kCaptureSlot) == nullptr) {
    EndCapturedEffect(scene);
    return 1;
  }
  return EndEarly(scene, env) ? 1 : 0;
}

int RunSoftWipe(Scene& scene, const EffectEnv& env, int32_t subCode) {
  if (!env.first) return PollWipe(scene, env);
  HideWindowIfShown(env);
  CaptureToFrontLayer(scene);
  // The running wipe draws this layer instead of the normal image draw.
  if (Layer* layer = scene.GetLayer(kCaptureSlot)) layer->item.special = kSpecialDrawWipe;
  scene.wipe = std::make_unique<ScreenWipe>(
      MakeSoftWipe(kTargetWidth, kTargetHeight, subCode, kSoftWipeMs, env.now));
  RedrawWholeScreen(scene);
  return 0;
}

int RunShatterEffect(Scene& scene, const EffectEnv& env) {
  if (!env.first) return PollWipe(scene, env);
  HideWindowIfShown(env);
  std::vector<uint8_t> mask;
  int32_t w = 0, h = 0;
  // With no hook or a failed load, the mask is empty and no wipe starts, so the first poll ends
  // the effect.
  if (!env.loadShatterMask || !env.loadShatterMask(&mask, &w, &h)) mask.clear();
  // StartShatter takes its start time from scene.now, not from env.
  scene.now = env.now;
  StartShatter(scene, 2, std::move(mask), w, h);
  return 0;
}

}  // namespace

int RunScreenEffect(Scene& scene, const EffectEnv& env, int32_t code, bool* retry) {
  if (retry != nullptr) *retry = false;
  // The low byte is the effect kind and the next byte the sub-code: 0x0105 gives kind 5, sub 1.
  const int32_t kind = code & 0xFF;
  const int32_t sub = (code >> 8) & 0xFF;
  switch (kind) {
    case kEffectCrossfade0:
    case kEffectCrossfade1:
      return RunCrossfade(scene, env, false, retry);
    case kEffectFadeToBlack:
      return RunCrossfade(scene, env, true, retry);
    case kEffectFlash:
      return RunFlash(scene, env, sub);
    case kEffectShakeX:
      return RunShake(scene, env, true);
    case kEffectShakeY:
      return RunShake(scene, env, false);
    case kEffectSoftWipe:
      return RunSoftWipe(scene, env, sub);
    case kEffectShatter:
      // Only sub-code 5 runs the shatter; any other sub-code just hides the window and finishes.
      if (sub == 5) return RunShatterEffect(scene, env);
      if (env.first) HideWindowIfShown(env);
      return 1;
    default:
      return 1;
  }
}

void CaptureToFrontLayer(Scene& scene) {
  FreeImageSlot(scene.images, kCaptureSlot);
  // Freed without redraw; the new layer 0 inherits the old area through PlaceNewLayer.
  FreeLayer(scene, kCaptureSlot, false);
  auto image = std::make_unique<Image>();
  CaptureScreen(*image, scene.backBuffer);
  scene.images.slot[kCaptureSlot] = std::move(image);
  // Covers the whole virtual screen at (0, 0) with priority 0, in front of all other layers.
  CreateImageLayer(scene, kCaptureSlot, kCaptureSlot, 0, 0, kVirtualWidth, kVirtualHeight, 0, 0, 0,
                   0, 0);
}

void StartShatter(Scene& scene, int32_t kind, std::vector<uint8_t> mask, int32_t maskWidth,
                  int32_t maskHeight) {
  CaptureToFrontLayer(scene);
  if (Layer* layer = scene.GetLayer(kCaptureSlot)) layer->item.special = kSpecialDrawWipe;
  // Any old wipe is dropped, even when no new one starts.
  scene.wipe.reset();
  if (!mask.empty() && maskWidth > 0 && maskHeight > 0) {
    scene.wipe = std::make_unique<ScreenWipe>(
        MakeShatterWipe(kTargetWidth, kTargetHeight, kind, std::move(mask), maskWidth, maskHeight,
                        kShatterMs, scene.now, scene.random));
  }
  RedrawWholeScreen(scene);
}

bool ScreenWipeRunning(const Scene& scene) {
  // Judged at scene.now, which RunLayerPass sets each frame.
  return scene.wipe != nullptr && !ScreenWipeOver(*scene.wipe, scene.now);
}
