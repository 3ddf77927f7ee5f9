/*
 * Runs the ending roll one frame per call. EndingRollCommand accepts only the roll's kind and
 * picks the series once; RunEndingRoll sets up both page layers on its first call. On each call it
 * derives the scroll offset from the time since that start, so placement follows the clock rather
 * than a frame count. The state records which slot is on top and how many pages have turned.
 * Finishing or a skip frees both pages and resets the state to its defaults, so a later roll sets
 * up afresh.
 */
#include "player/script/ending_roll.h"

#include <algorithm>

#include "common/format_text.h"
#include "common/game_data.h"
#include "common/sjis_string.h"
#include "player/imaging/image_slots.h"
#include "player/scene/scene.h"

namespace {

// Swaps the two page slots; any other value gives the first slot.
int32_t OtherSlot(int32_t slot) {
  return slot == kEndingFirstSlot ? kEndingSecondSlot : kEndingFirstSlot;
}

void LoadPage(const EndingRollState& state, const EndingRollEnv& env, int32_t slot,
              int32_t picture) {
  // Without a pack, error flags or game data the slot keeps whatever it already held.
  if (env.pack == nullptr || env.errorFlags == nullptr || env.gameData == nullptr) return;
  const std::string name = EndingPictureName(*env.gameData, state.series, picture);
  LoadImageSlot(env.scene->images, slot, name.c_str(), *env.pack, env.packPath, *env.errorFlags,
                nullptr, nullptr);
}

void PlaceLayer(Scene& scene, int32_t slot, int32_t y) {
  if (Layer* layer = scene.GetLayer(slot)) SetLayerPosition(*layer, 0, y);
}

void SetPagesAlpha(Scene& scene, int32_t alpha) {
  for (int32_t slot : {kEndingFirstSlot, kEndingSecondSlot}) {
    if (Layer* layer = scene.GetLayer(slot)) SetLayerAlpha(*layer, alpha);
  }
}

// Page 1 starts at y 0 and page 2 just below it at y 600. The script's scene is cleared only after
// both pictures are loaded and layered.
void SetUp(EndingRollState& state, const EndingRollEnv& env) {
  Scene& scene = *env.scene;
  LoadPage(state, env, kEndingFirstSlot, 1);
  LoadPage(state, env, kEndingSecondSlot, 2);
  CreateImageLayer(scene, kEndingFirstSlot, kEndingFirstSlot, 0, 0, 800, kEndingPageHeight, 0, 0,
                   0, 0, kEndingDepth);
  CreateImageLayer(scene, kEndingSecondSlot, kEndingSecondSlot, 0, 0, 800, kEndingPageHeight, 0,
                   kEndingPageHeight, 0, 0, kEndingDepth);
  if (env.clearScene) env.clearScene();
  state.started = true;
  state.start = env.now;
  state.pagesScrolled = 0;
  state.topSlot = kEndingFirstSlot;
}

}  // namespace

std::string EndingPictureName(const GameData& data, int32_t series, int32_t picture) {
  // An out-of-range series falls back to the nearest valid one rather than indexing past the
  // table.
  const int32_t s = std::clamp(series, 0, kEndingSeriesCount - 1);
  return "AdvData\\GRP\\ED\\" + data.endingSeries[static_cast<size_t>(s)] +
         FormatString("_%z2", picture) + ".tqz";
}

bool IsEndingBackgroundName(const GameData& data, const char* name) {
  if (name == nullptr) return false;
  for (const std::string& series : data.endingSeries) {
    for (const char* end : {"_01", "_31"}) {
      const std::string candidate = "ed\\" + series + end;
      if (EqualNoCase(name, candidate.c_str())) return true;
    }
  }
  return false;
}

void RemoveEndingPages(Scene& scene) {
  for (int32_t slot : {kEndingFirstSlot, kEndingSecondSlot}) {
    FreeLayer(scene, slot, true);
    FreeImageSlot(scene.images, slot);
  }
}

bool RunEndingRoll(EndingRollState& state, const EndingRollEnv& env) {
  // With no scene the roll counts as over at once and nothing is set up.
  if (env.scene == nullptr) return true;
  Scene& scene = *env.scene;
  if (!state.started) SetUp(state, env);

  // SetUp has already run, so a skip on the first frame still loads both pages and clears the
  // scene before removing them.
  if (env.skipInput) {
    RemoveEndingPages(scene);
    if (env.stopMusic) env.stopMusic();
    if (env.clearSkipInputs) env.clearSkipInputs();
    state = EndingRollState{};
    return true;
  }

  const uint32_t t = env.now - state.start;
  // The scroll stops at its full length, where the last picture fills the
  // screen: the last placement is then exact whatever the frame times were.
  const int32_t s = static_cast<int32_t>(
      std::min<uint64_t>(uint64_t{t} * kEndingScrollPixels / kEndingScrollMs, kEndingScrollPixels));
  // A page whose bottom has passed the top edge is loaded with the picture
  // two further on and goes below the other. A stalled frame may have moved
  // more than one page on: each is turned in its order.
  for (;;) {
    const int32_t y = state.pagesScrolled * kEndingPageHeight - s;
    // At t 20000 ms, s is 1285 and y is -1285, so slot 10 takes picture 3 at -85 and slot 11 goes
    // to -685. Then y is -685, so slot 11 takes picture 4 at 515 and slot 10 goes to -85. Then y
    // is -85 and the loop ends. Turning stops at 29 pages, with pictures 30 and 31 loaded.
    if (y + kEndingPageHeight < 0 && state.pagesScrolled + 3 <= kEndingPictureCount) {
      const int32_t slot = state.topSlot;
      LoadPage(state, env, slot, state.pagesScrolled + 3);
      PlaceLayer(scene, slot, y + 2 * kEndingPageHeight);
      state.topSlot = OtherSlot(slot);
      PlaceLayer(scene, state.topSlot, y + kEndingPageHeight);
      ++state.pagesScrolled;
      continue;
    }
    PlaceLayer(scene, state.topSlot, y);
    PlaceLayer(scene, OtherSlot(state.topSlot), y + kEndingPageHeight);
    break;
  }

  // The end test comes before the fade, so the last alpha set is 1 (at 282999 ms); the pages are
  // then removed, not faded to 0.
  if (t >= kEndingEndMs) {
    RemoveEndingPages(scene);
    state = EndingRollState{};
    return true;
  }
  if (t >= kEndingFadeStartMs) {
    SetPagesAlpha(scene, 256 - static_cast<int32_t>((t - kEndingFadeStartMs) * 256 / kEndingFadeMs));
  }
  return false;
}

RollStep EndingRollCommand(EndingRollState& state, const EndingRollEnv& env, int32_t kind,
                           const char* scriptName) {
  if (kind != kEndingRollKind) return RollStep::kSkipped;
  // The window and the series are settled only before the first run; once SetUp marks the state
  // started they hold for the rest of the roll.
  if (!state.started) {
    if (env.messageWindowShown && env.hideMessageWindow) env.hideMessageWindow();
    // Without game data or a script name the first series is used.
    state.series = env.gameData != nullptr && scriptName != nullptr
                       ? EndingSeriesForScript(*env.gameData, scriptName)
                       : 0;
  }
  return RunEndingRoll(state, env) ? RollStep::kDone : RollStep::kRunning;
}
