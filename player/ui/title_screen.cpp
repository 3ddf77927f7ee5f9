/*
 * Plays the title sequence as a sub-state machine under the title mode and runs its menu. Each
 * Next call sets the sub-state and restarts the step clock, so every timed state measures from its
 * own start. In turn, the logo fades in and out, a variant is chosen from script flags, a tall
 * picture scrolls up with a trail, the main picture fades in, and after a confirm input the menu
 * appears. Menu steps the shared selection over the layout's items. Activate then either opens
 * another screen or starts one of three new-game paths, which lead through a shatter and a wait to
 * StartGame.
 */
#include "player/ui/title_screen.h"

#include <array>
#include <memory>

#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/image_ops.h"
#include "player/imaging/image_slots.h"
#include "player/imaging/screen_units.h"
#include "player/resources/data_folder_check.h"
#include "player/scene/effect_resources.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/scene/screen_effects.h"
#include "player/script/interpreter.h"
#include "player/script/script_state.h"
#include "player/ui/game_actions.h"

namespace {

constexpr const char* kSystemFolder = "AdvData\\grp\\system\\";

// Image and layer slots of the title.
constexpr int32_t kSlotTrail = 0;
constexpr int32_t kSlotBlank = 1;
constexpr int32_t kSlotMain = 10;    // the logo first
constexpr int32_t kSlotScroll = 11;  // later the overlay
constexpr int32_t kSlotChips = 12;
constexpr int32_t kSlotOrnaments = 13;
constexpr int32_t kLayerOrnamentLeft = 12;
constexpr int32_t kLayerOrnamentRight = 13;
constexpr int32_t kLayerPrompt = 14;
constexpr int32_t kLayerFirstItem = 15;

// Picture rows of the items in image 12: y and width; the highlighted picture
// lies at x = width.
struct ItemPicture {
  int32_t y, width;
};
// Seven rows in TitleItem order. For Load, the normal source is (0, 40) and the highlighted one
// (122, 40), both 40 rows tall.
constexpr std::array<ItemPicture, 7> kItemPictures = {
    {{0, 138}, {40, 122}, {80, 137}, {120, 150}, {160, 150}, {200, 117}, {400, 238}}};
constexpr std::array<ScreenBox, 7> kItemBoxes = {{{331, 190, 138, 40},
                                                  {340, 230, 120, 40},
                                                  {332, 270, 136, 40},
                                                  {324, 310, 152, 40},
                                                  {325, 350, 150, 40},
                                                  {341, 390, 117, 40},
                                                  {280, 430, 240, 40}}};
constexpr ScreenBox kExitBoxLayout0 = {280, 350, 240, 40};

// What an item index of a layout stands for.
enum TitleItem : int32_t {
  kItemNewGame = 0,
  kItemLoad = 1,
  kItemGallery = 2,
  kItemConfig = 3,
  kItemSecondScenario = 4,
  kItemThirdScenario = 5,
  kItemExit = 6,
};

// Layout 2 uses all seven meanings in order. Other layouts show five items, and the fifth of them
// (index 4) means exit.
int32_t ItemMeaning(int32_t layout, int32_t index) {
  return layout == 2 || index < 4 ? index : kItemExit;
}

// The sub-states that start each scenario and the system voice they play.
struct NewGamePath {
  int32_t firstState, voice;
};
// Index i is scenario i. Each entry holds its leave state (for example 30 for the second scenario)
// and the voice number played on leaving.
constexpr std::array<NewGamePath, 3> kNewGamePaths = {{{13, 3}, {30, 11}, {40, 12}}};

// Opacity on a 0 to 256 scale: 250 into a 500 fade gives 128, and at or past the duration it is
// 256.
int32_t Alpha(uint32_t elapsed, uint32_t duration) {
  return elapsed >= duration ? 256 : static_cast<int32_t>(elapsed * 256 / duration);
}

}  // namespace

TitleVariantChoice ChooseTitleVariant(const ScriptVariables& v, int32_t override) {
  // Flags are cells of group 50 of the script variables; any non-zero value counts as set.
  auto set = [&v](int index) { return v.Get(CellOf(50, static_cast<uint16_t>(index))) != 0; };
  static constexpr int kPairs[4][2] = {{3, 4}, {5, 6}, {8, 9}, {10, 11}};
  int count = 0;
  // Counts how many of the four pairs have at least one flag set; more than one such pair gives
  // variant 1. For example, flags 3 and 5 set make two pairs, so variant 1 with layout 0.
  for (const auto& pair : kPairs) count += set(pair[0]) || set(pair[1]) ? 1 : 0;
  TitleVariantChoice c;
  c.variant = count > 1 ? 1 : 0;
  bool all = true;
  for (int index : {1, 2, 3, 4, 5, 6, 8, 9, 10, 11}) all = all && set(index);
  // Later rules override earlier ones. All ten flags give variant 2, and flags 16 and 17 together
  // give variant 3 whatever else is set.
  if (all) c.variant = 2;
  if (set(16) && set(17)) c.variant = 3;
  c.layout = c.variant >= 2 ? 2 : 0;
  // A non-zero override replaces only the variant, cycling through 0..2: 1 gives 0, 3 gives 2, 4
  // gives 0, and -1 gives 1. The layout stays as the flags chose it.
  if (override != 0) c.variant = ((override - 1) % 3 + 3) % 3;
  return c;
}

int32_t TitleItemCount(int32_t layout) {
  return layout == 2 ? 7 : 5;
}

ScreenBox TitleItemBox(int32_t layout, int32_t index) {
  const int32_t meaning = ItemMeaning(layout, index);
  // Compared by meaning, so in layout 0 item 4 gets the exit box at y 350 rather than the seventh
  // row's box.
  if (meaning == kItemExit && layout != 2) return kExitBoxLayout0;
  return kItemBoxes[static_cast<size_t>(meaning)];
}

ScreenItemLayer TitleItemLayer(int32_t layout, int32_t index) {
  const ItemPicture& p = kItemPictures[static_cast<size_t>(ItemMeaning(layout, index))];
  const ScreenBox box = TitleItemBox(layout, index);
  ScreenItemLayer item;
  // Item i uses layer 15 + i, so layout 2's seven items occupy layers 15..21.
  item.layer = kLayerFirstItem + index;
  item.image = kSlotChips;
  item.srcX = 0;
  item.srcY = p.y;
  item.width = p.width;
  item.height = 40;
  item.hiX = p.width;
  item.hiY = p.y;
  item.x = box.x;
  item.y = box.y;
  item.priority = 32;
  return item;
}

void TitleScreen::Next(Engine& engine, int32_t subState) {
  engine.subState = subState;
  stepTime_ = engine.frameTime;
}

bool TitleScreen::Load(Engine& engine, int32_t slot, const std::string& name) {
  const std::string member = kSystemFolder + name;
  if (LoadImageSlot(scene_.images, slot, member.c_str(), pack_, engine.paths.imagePack,
                    engine.errorFlags, nullptr, nullptr)) {
    return true;
  }
  const std::string text = "The title picture " + QuotedName(member.c_str()) +
                           " cannot be read from the graphics pack " + engine.paths.imagePack +
                           kPictureFaultEnd;
  engine.platform().MessageBox(text.c_str(), "Error");
  return false;
}

void TitleScreen::BuildItems() {
  for (int32_t i = 0; i < TitleItemCount(choice_.layout); ++i) {
    ShowItemLayer(scene_, TitleItemLayer(choice_.layout, i), false);
  }
}

void TitleScreen::Step(Engine& engine) {
  // Time since the current sub-state was entered through Next.
  const uint32_t elapsed = engine.frameTime - stepTime_;
  Layer* layer = nullptr;
  switch (engine.subState) {
    case 0:
      FreeAllLayers(scene_);
      FreeAllImageSlots(scene_.images);
      if (!Load(engine, kSlotMain, "logo")) return;
      // The logo layer uses number 10, the same as its image slot, and starts invisible so
      // sub-state 1 can fade it in.
      if ((layer = CreateImageLayer(scene_, kSlotMain, kSlotMain, 0, 0, kVirtualWidth,
                                    kVirtualHeight, 0, 0, 0, 0, 40))) {
        SetLayerAlpha(*layer, 0);
      }
      Next(engine, 1);
      break;
    case 1:
      if ((layer = scene_.GetLayer(kSlotMain))) SetLayerAlpha(*layer, Alpha(elapsed, 500));
      // After 500 the logo is fully opaque, the first system voice plays, and sub-state 2 holds it
      // for 1500 before the fade-out.
      if (elapsed >= 500) {
        Voice(engine, 1);
        Next(engine, 2);
      }
      break;
    case 2:
      if (elapsed >= 1500) Next(engine, 3);
      break;
    case 3:
      if (elapsed < 500) {
        if ((layer = scene_.GetLayer(kSlotMain))) SetLayerAlpha(*layer, 256 - Alpha(elapsed, 500));
      } else {
        FreeLayer(scene_, kSlotMain, true);
        FreeImageSlot(scene_.images, kSlotMain);
        // Skips 4 and goes to 5, where the rest of the title starts.
        Next(engine, 5);
      }
      break;
    case 4:  // not a state of its own: the logo's end goes on to 5
    case 5: {
      // The variant is chosen each time the title reaches sub-state 5, so flags set during play
      // change the pictures on the next visit.
      choice_ = ChooseTitleVariant(engine.script->variables, variantOverride);
      FreeAllLayers(scene_);
      FreeAllImageSlots(scene_.images);
      actions_.BuildMessageWindow(engine);
      const TitleVariant& pictures =
          engine.script->gameData.titleVariants[static_cast<size_t>(choice_.variant)];
      // All four pictures are loaded before any is shown. A failure returns after the error box
      // without leaving sub-state 5.
      if (!Load(engine, kSlotScroll, pictures.scroll) || !Load(engine, kSlotMain, pictures.main) ||
          !Load(engine, kSlotChips, "title_chip01") ||
          !Load(engine, kSlotOrnaments, "title_chip02")) {
        return;
      }
      // The scroll picture is 1200 rows tall, twice the screen height, and sub-state 8 moves it up
      // by 600.
      if ((layer = CreateImageLayer(scene_, kSlotScroll, kSlotScroll, 0, 0, 800, 1200, 0, 0, 0, 0,
                                    48))) {
        SetLayerAlpha(*layer, 0);
      }
      Next(engine, 6);
      break;
    }
    case 6:
      if ((layer = scene_.GetLayer(kSlotScroll))) SetLayerAlpha(*layer, Alpha(elapsed, 500));
      if (elapsed >= 500) Next(engine, 7);
      break;
    case 7:
      if (elapsed >= 500) Next(engine, 8);
      break;
    case 8:
      if (elapsed < 2000) {
        // The picture captured each frame stays behind the moving one, which
        // is drawn at low opacity over it: a trail.
        CaptureToFrontLayer(scene_);
        if ((layer = scene_.GetLayer(kSlotTrail))) SetLayerPriority(*layer, 50);
        if ((layer = scene_.GetLayer(kSlotScroll))) {
          // The scroll moves up 600 over 2000: at elapsed 1000 it sits at y -300.
          SetLayerPosition(*layer, 0, -static_cast<int32_t>(elapsed * 600 / 2000));
          SetLayerAlpha(*layer, 96);
        }
      } else if (elapsed < 2500) {
        if ((layer = scene_.GetLayer(kSlotScroll))) {
          SetLayerPosition(*layer, 0, -600);
          // Over the next 500 the opacity rises from 96 to 256: at elapsed 2250 it is 80 + 96 =
          // 176.
          SetLayerAlpha(*layer, static_cast<int32_t>((elapsed - 2000) * 160 / 500) + 96);
        }
      } else {
        // The trail layer and image are freed before the main picture fades in over the stopped
        // scroll.
        FreeLayer(scene_, kSlotTrail, true);
        FreeImageSlot(scene_.images, kSlotTrail);
        if ((layer = scene_.GetLayer(kSlotScroll))) {
          SetLayerPosition(*layer, 0, -600);
          SetLayerAlpha(*layer, 256);
        }
        if ((layer = CreateImageLayer(scene_, kSlotMain, kSlotMain, 0, 0, kVirtualWidth,
                                      kVirtualHeight, 0, 0, 0, 0, 40))) {
          SetLayerAlpha(*layer, 0);
        }
        Next(engine, 9);
      }
      break;
    case 9:
      if ((layer = scene_.GetLayer(kSlotMain))) SetLayerAlpha(*layer, Alpha(elapsed, 500));
      if (elapsed >= 500) {
        FreeLayer(scene_, kSlotScroll, true);
        FreeImageSlot(scene_.images, kSlotScroll);
        Next(engine, 10);
      }
      break;
    case 10: {
      const TitleVariant& pictures =
          engine.script->gameData.titleVariants[static_cast<size_t>(choice_.variant)];
      if (!Load(engine, kSlotScroll, pictures.overlay)) return;
      // Slot 11 now holds the overlay in place of the scroll, shown 548 rows tall at y 26.
      CreateImageLayer(scene_, kSlotScroll, kSlotScroll, 0, 0, 800, 548, 0, 26, 0, 0, 38);
      CreateImageLayer(scene_, kLayerOrnamentLeft, kSlotOrnaments, 0, 174, 374, 160, 0, 20, 0, 0,
                       36);
      CreateImageLayer(scene_, kLayerOrnamentRight, kSlotOrnaments, 374, 174, 374, 160, 466, 449, 0,
                       0, 36);
      CreateImageLayer(scene_, kLayerPrompt, kSlotChips, 240, 440, 240, 40, 278, 336, 0, 0, 36);
      Voice(engine, 2);
      Next(engine, 11);
      break;
    }
    case 11: {
      InputState& in = engine.input;
      // Any confirm input is consumed here so the same press cannot also act on the menu in the
      // next frame.
      if (in.tap != 0 || in.counts[kCountC] == 1 || in.counts[kCountRight] == 1) {
        in.tap = 0;
        in.counts[kCountC] = 0;
        in.counts[kCountRight] = 0;
        FreeLayer(scene_, kLayerPrompt, true);
        BuildItems();
        selection_.Reset(kTitleItemNone);
        Next(engine, 12);
      }
      break;
    }
    case kTitleMenuState:
      Menu(engine);
      break;
    // Three parallel paths, one per scenario. N leaves the title, N+1 waits for the wipe, N+2
    // waits 500, and N+4 starts the scenario; for example 30, 31, 32, 34.
    case 13:
    case 30:
    case 40:
      LeaveForGame(engine, engine.subState);
      break;
    case 14:
    case 31:
    case 41:
      engine.RequestRedraw(0, 0, kVirtualWidth, kVirtualHeight);
      // Redraws the whole screen each frame until the wipe ends, then frees the trail slot.
      if (!ScreenWipeRunning(scene_)) {
        FreeLayer(scene_, kSlotTrail, true);
        FreeImageSlot(scene_.images, kSlotTrail);
        Next(engine, engine.subState + 1);
      }
      break;
    case 15:
    case 32:
    case 42:
      // Skips N+3, so 15 goes to 17.
      if (elapsed >= 500) Next(engine, engine.subState + 2);
      break;
    case 17:
    case 34:
    case 44: {
      // scenario_ was set by LeaveForGame, so this picks the first script of the chosen scenario.
      const std::string script =
          engine.script->gameData.firstScenarios[static_cast<size_t>(scenario_)];
      actions_.StartGame(engine, script.c_str());
      break;
    }
    default:
      // A sub-state the title does not have (one left by another screen):
      // the title starts again without the logo.
      Next(engine, 5);
      break;
  }
}

void TitleScreen::Voice(Engine& engine, int32_t number) {
  actions_.SystemVoice(engine, engine.settings.mascotVoice, number);
}

void TitleScreen::LeaveForGame(Engine& engine, int32_t firstState) {
  // Finds the scenario whose leave state matches: 40 gives scenario 2 and voice 12. If none
  // matches, scenario_ keeps its previous value.
  for (size_t i = 0; i < kNewGamePaths.size(); ++i) {
    if (kNewGamePaths[i].firstState == firstState) scenario_ = static_cast<int32_t>(i);
  }
  actions_.ReleaseMessageWindow(engine);
  FreeAllLayers(scene_);
  FreeAllImageSlots(scene_.images);
  actions_.StopSound(engine);
  Voice(engine, kNewGamePaths[static_cast<size_t>(scenario_)].voice);
  StartShatterFromPack(scene_, 1, pack_, engine.paths.imagePack);
  Next(engine, firstState + 1);
}

void TitleScreen::Menu(Engine& engine) {
  const int32_t count = TitleItemCount(choice_.layout);
  const int32_t layout = choice_.layout;
  SelectionRules rules;
  rules.none = kTitleItemNone;
  // Up from none or from the first item goes to the last. Down wraps from the last to the first,
  // and from none goes to the first.
  rules.up = [count](int32_t s) { return StepBack(s, kTitleItemNone, 0, count - 1); };
  rules.down = [count](int32_t s) { return StepForward(s, kTitleItemNone, count, 0); };
  rules.pen = [count, layout](const Engine& e) {
    for (int32_t i = 0; i < count; ++i) {
      if (PenHit(e, TitleItemBox(layout, i))) return i;
    }
    return kTitleItemNone;
  };
  // The cancel key has no meaning on the title: it stays counted.
  const int32_t cancel = engine.input.counts[kCountA];
  engine.input.counts[kCountA] = 0;
  const ScreenAction action = selection_.Step(engine, rules);
  engine.input.counts[kCountA] = cancel;
  // Pictures are swapped only when the selection changed: the old item returns to its normal
  // source and the new one takes its highlighted source.
  if (selection_.Changed()) {
    if (selection_.previous != kTitleItemNone) {
      HighlightItemLayer(scene_, TitleItemLayer(layout, selection_.previous), false);
    }
    if (selection_.selected != kTitleItemNone) {
      HighlightItemLayer(scene_, TitleItemLayer(layout, selection_.selected), true);
    }
  }
  if (action == ScreenAction::kConfirm) Activate(engine, selection_.selected);
}

void TitleScreen::Activate(Engine& engine, int32_t item) {
  // The meaning, not the index, picks the action, so item 4 exits in layout 0 but starts the
  // second scenario in layout 2.
  const int32_t meaning = ItemMeaning(choice_.layout, item);
  int32_t leave = -1;
  switch (meaning) {
    case kItemNewGame:
      leave = kNewGamePaths[0].firstState;
      break;
    case kItemSecondScenario:
      leave = kNewGamePaths[1].firstState;
      break;
    case kItemThirdScenario:
      leave = kNewGamePaths[2].firstState;
      break;
    case kItemLoad:
      Voice(engine, 4);
      actions_.OpenLoadScreen(engine);
      return;
    case kItemConfig:
      Voice(engine, 10);
      actions_.OpenSystemConfig(engine);
      return;
    case kItemExit:
      actions_.AskYesNo(engine, kQuestionExit);
      return;
    case kItemGallery:
      // The gallery of event pictures ("おまけ"); cancel comes back here.
      actions_.OpenGallery(engine);
      return;
    default:
      return;
  }
  // Only the new-game items get here. A blank full-screen image is added as an invisible layer,
  // the music fades over 2500, and the next frame's sub-state runs LeaveForGame.
  uint32_t errors = 0;
  if (CreateImageSlot(scene_.images, kSlotBlank, kVirtualWidth, kVirtualHeight, false, errors)) {
    if (Layer* layer = CreateImageLayer(scene_, kSlotBlank, kSlotBlank, 0, 0, kVirtualWidth,
                                        kVirtualHeight, 0, 0, 0, 0, 1)) {
      SetLayerAlpha(*layer, 0);
    }
  }
  actions_.FadeOutMusic(engine, 2500);
  Next(engine, leave);
}

std::shared_ptr<TitleScreen> InstallTitleScreen(Engine& engine, Scene& scene, GameActions& actions) {
  auto title = std::make_shared<TitleScreen>(scene, actions);
  // The handler holds the shared pointer, keeping the title alive while it stays registered for
  // kModeTitle.
  engine.SetModeHandler(kModeTitle, [title](Engine& e) { title->Step(e); });
  return title;
}
