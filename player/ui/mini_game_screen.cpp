/*
 * Runs a small choice screen as a state machine driven by engine.subState. Build loads four
 * pictures into image slots 10 to 13, shows the choices not yet visited and moves to Choose.
 * Confirming a choice opens Options, which shows one or two cards and a back item; confirming a
 * card starts Fade, which darkens the screen and then frees every layer and slot. Leave records
 * the visit in the script variables and loads the scene for that choice. The cell kCellMiniGame
 * selects one of two variants, and after more than one visit Build loads a closing scene instead.
 * selection_ carries the highlight across the frames of Choose and Options and is reset at every
 * change of stage.
 */
#include "player/ui/mini_game_screen.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "common/game_data.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/imaging/image_slots.h"
#include "player/persist/configuration.h"
#include "player/resources/data_folder_check.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/interpreter.h"
#include "player/script/scene_commands.h"
#include "player/text/message_window.h"
#include "player/ui/game_actions.h"

namespace {

constexpr int32_t kSlotPicture = 10;  // the full-screen picture
constexpr int32_t kSlotButtons = 12;
constexpr int32_t kSlotPanel = 13;
// Slots kFirstSlot..kLastSlot pair with kPictures in order, so slot 10 holds the first path.
constexpr int32_t kFirstSlot = 10, kLastSlot = 13;
// Slot 11 is loaded and freed with the others; no layer shows it.
constexpr const char* kPictures[] = {
    "AdvData\\GRP\\system\\obake_BG00.TQZ", "AdvData\\GRP\\system\\obake_chip00.TQZ",
    "AdvData\\GRP\\system\\obake_chip01.TQZ", "AdvData\\GRP\\system\\obake_chip02.TQZ"};

constexpr int32_t kButtonPriority = 30, kBackgroundPriority = 32, kPanelPriority = 28;
constexpr int32_t kCardPriority = 24, kCardHighlightPriority = 20;

// srcY and height locate the normal image in the buttons picture, hiY the highlighted one; x and y
// are the screen position.
struct Button {
  int32_t srcY, height, hiY, hiHeight, x, y;
};
constexpr Button kButtons[kMiniGameChoiceCount] = {{0, 40, 153, 39, 106, 170},
                                                   {40, 40, 193, 39, 328, 455},
                                                   {120, 32, 273, 31, 515, 315},
                                                   {80, 40, 233, 39, 434, 124}};
constexpr int32_t kButtonWidth = 272;

// The back item of the options stage, drawn from the panel picture like the cards.
constexpr ScreenItemLayer kBack = {kMiniGameBackLayer, kSlotPanel, 0,   240, 104, 24, 104,
                                   240,                350,        366, kCardPriority};
constexpr int32_t kCardW = 152, kCardH = 104, kCardSrcY = 264, kCardY = 220;
constexpr int32_t kSingleCardX = 325;
constexpr int32_t kPairCardX[2] = {238, 412};
// Options matter only for choice 3; every other choice is recorded as option A.
constexpr int32_t kOptionA = 0, kOptionB = 1;

// The cell a visit marks, by choice (and option for choice 3).
uint16_t VisitCell(int32_t choice, int32_t option) {
  // Choices 0 to 2 map one to one, and any other value is treated as choice 3.
  switch (choice) {
    case 0: return kCellMiniGameChoice0;
    case 1: return kCellMiniGameChoice1;
    case 2: return kCellMiniGameChoice2;
    default: return option == kOptionA ? kCellMiniGameChoice3A : kCellMiniGameChoice3B;
  }
}

// Source x of a card: one per choice 0..2, then options A and B of choice 3.
int32_t CardSourceX(int32_t choice, int32_t option) {
  // For example, choice 2 takes x 304, and choice 3 with option B takes 456+152 = 608.
  return choice < 3 ? kCardW * choice : 456 + kCardW * option;
}

}  // namespace

// choice must be a valid index of kButtons; it is not checked.
ScreenItemLayer MiniGameButton(int32_t choice) {
  const Button& b = kButtons[choice];
  // The highlighted pictures are a pixel shorter; the layer keeps the
  // normal height, which is also the pen box.
  return {kMiniGameFirstButtonLayer + choice, kSlotButtons, 0, b.srcY, kButtonWidth, b.height,
          0, b.hiY, b.x, b.y, kButtonPriority};
}

void MiniGameScreen::Step(Engine& engine) {
  // Any other subState leaves the screen idle for that step.
  switch (engine.subState) {
    case kMiniGameBuild: Build(engine); break;
    case kMiniGameChoose: Choose(engine); break;
    case kMiniGameOptions: Options(engine); break;
    case kMiniGameFade: Fade(engine); break;
    case kMiniGameLeave: Leave(engine); break;
    default: break;
  }
}

void MiniGameScreen::Build(Engine& engine) {
  ScriptVariables& vars = engine.script->variables;
  // Any value of kCellMiniGame other than 1 gives variant 0.
  variant_ = vars.Get(kCellMiniGame) == 1 ? 1 : 0;
  // With two or more visits recorded, nothing is built. The variant's closing scene is loaded and
  // control returns to the script.
  if (vars.Get(kCellMiniGameVisits) > 1) {
    const GameData& data = engine.script->gameData;
    // A scene that cannot be read stops at the script's next step, named.
    LoadScript(engine, data.miniGameScenes[MiniGameClosingIndex(variant_)].c_str());
    engine.mode = kModeScript;
    engine.subState = 0;
    return;
  }
  // On the first visit all five visit cells are cleared, so stale marks cannot hide a choice.
  if (vars.Get(kCellMiniGameVisits) == 0) {
    for (uint16_t cell : {kCellMiniGameChoice1, kCellMiniGameChoice2, kCellMiniGameChoice3A,
                          kCellMiniGameChoice3B, kCellMiniGameChoice0}) {
      vars.Set(cell, 0);
    }
  }
  actions_.RequestMusic(engine, kMiniGameMusic);
  actions_.ReleaseOverlay(engine);
  actions_.HideMessageWindow(engine);
  actions_.ClearScene(engine);

  // On a failed load the error is reported and the step returns with subState still
  // kMiniGameBuild.
  for (int32_t slot = kFirstSlot; slot <= kLastSlot; ++slot) {
    const char* name = kPictures[slot - kFirstSlot];
    if (!LoadImageSlot(scene_.images, slot, name, pack_, engine.paths.imagePack,
                       engine.errorFlags, nullptr, nullptr)) {
      const std::string text = "The picture " + QuotedName(name) +
                               " cannot be read from the graphics pack " +
                               engine.paths.imagePack + kPictureFaultEnd;
      std::fprintf(stderr, "velvin: %s\n", text.c_str());
      engine.platform().MessageBox(text.c_str(), "Error");
      return;
    }
  }
  CreateImageLayer(scene_, kMiniGameBackgroundLayer, kSlotPicture, 0, 0, 800, 600, 0, 0, 0, 0,
                   kBackgroundPriority);

  // done_ holds the visit marks for choices 0, 1 and 2, then options A and B of choice 3. Each
  // variant forces one mark to 1: variant 0 never offers option A of choice 3, and variant 1 never
  // offers choice 0.
  if (variant_ == 0) {
    done_ = {vars.Get(kCellMiniGameChoice0), vars.Get(kCellMiniGameChoice1),
             vars.Get(kCellMiniGameChoice2), 1, vars.Get(kCellMiniGameChoice3B)};
  } else {
    done_ = {1, vars.Get(kCellMiniGameChoice1), vars.Get(kCellMiniGameChoice2),
             vars.Get(kCellMiniGameChoice3A), vars.Get(kCellMiniGameChoice3B)};
  }
  for (int32_t i = 0; i < 3; ++i) available_[static_cast<size_t>(i)] = done_[static_cast<size_t>(i)] == 0;
  // Choice 3 stays available while either of its two options is unvisited.
  available_[3] = done_[3] == 0 || done_[4] == 0;
  ShowButtons();
  selection_.Reset(kMiniGameNone);
  engine.subState = kMiniGameChoose;
}

void MiniGameScreen::ShowButtons() {
  for (int32_t i = 0; i < kMiniGameChoiceCount; ++i) {
    if (available_[static_cast<size_t>(i)]) ShowItemLayer(scene_, MiniGameButton(i), false);
  }
}

int32_t MiniGameScreen::StepChoice(int32_t from, int32_t direction) const {
  // Four candidates at most, the last being where it started: with no choice
  // available the highlight stays.
  int32_t at = from;
  // Starting from none, up begins at choice 3 and down at choice 0, both wrapping. For example,
  // with only choices 1 and 3 available, down from 1 skips 2 and stops at 3.
  for (int32_t n = 0; n < kMiniGameChoiceCount; ++n) {
    if (direction < 0) {
      at = at == kMiniGameNone || at == 0 ? kMiniGameChoiceCount - 1 : at - 1;
    } else {
      at = at == kMiniGameNone ? 0 : (at + 1) % kMiniGameChoiceCount;
    }
    if (available_[static_cast<size_t>(at)]) return at;
  }
  return from;
}

void MiniGameScreen::Choose(Engine& engine) {
  SelectionRules rules;
  rules.none = kMiniGameNone;
  rules.cancelFirst = true;
  rules.up = [this](int32_t s) { return StepChoice(s, -1); };
  rules.down = [this](int32_t s) { return StepChoice(s, 1); };
  rules.pen = [this](const Engine& e) {
    int32_t hit = kMiniGameNone;
    for (int32_t i = 0; i < kMiniGameChoiceCount; ++i) {
      // Later hits overwrite earlier ones, so where boxes overlap the highest-numbered available
      // button wins.
      if (available_[static_cast<size_t>(i)] && PenHit(e, BoxOf(MiniGameButton(i)))) hit = i;
    }
    return hit;
  };
  const ScreenAction action = selection_.Step(engine, rules);
  // Cancel opens the quick options and leaves this screen's stage and selection as they are.
  if (action == ScreenAction::kCancel) {
    actions_.OpenQuickOptions(engine);
    return;
  }
  // The old highlight is cleared before the new one is drawn; none on either side is skipped.
  if (selection_.Changed()) {
    if (selection_.previous != kMiniGameNone) {
      HighlightItemLayer(scene_, MiniGameButton(selection_.previous), false);
    }
    if (selection_.selected != kMiniGameNone) {
      HighlightItemLayer(scene_, MiniGameButton(selection_.selected), true);
    }
  }
  if (action == ScreenAction::kConfirm) {
    OpenOptions(selection_.selected);
    engine.subState = kMiniGameOptions;
  }
}

// Replaces the buttons with the panel, the back item and the cards. Choices 0 to 2 show one card.
// For choice 3, only B is shown when A is done, both when neither is done, and only A when B is
// done.
void MiniGameScreen::OpenOptions(int32_t choice) {
  for (int32_t i = 0; i < kMiniGameChoiceCount; ++i) {
    FreeLayer(scene_, kMiniGameFirstButtonLayer + i, true);
  }
  CreateImageLayer(scene_, kMiniGamePanelLayer, kSlotPanel, 0, 0, 800, 240, 0, 164, 0, 0,
                   kPanelPriority);
  ShowItemLayer(scene_, kBack, false);
  choice_ = choice;
  cards_ = 1;
  firstOption_ = kOptionA;
  if (choice == 3) {
    if (done_[3] != 0) {
      firstOption_ = kOptionB;
    } else if (done_[4] == 0) {
      cards_ = 2;
    }
  }
  // Card k shows option firstOption_+k, so with two cards, card 1 is option B.
  for (int32_t card = 0; card < cards_; ++card) {
    const ScreenBox box = CardBox(card);
    CreateImageLayer(scene_, kMiniGameCardLayer + card, kSlotPanel,
                     CardSourceX(choice, firstOption_ + card), kCardSrcY, kCardW, kCardH, box.x,
                     box.y, 0, 0, kCardPriority);
  }
  selection_.Reset(kMiniGameNone);
}

ScreenBox MiniGameScreen::CardBox(int32_t card) const {
  // A single card sits at x 325, a pair at 238 and 412. card must be below cards_.
  const int32_t x = cards_ == 1 ? kSingleCardX : kPairCardX[card];
  return {x, kCardY, kCardW, kCardH};
}

// Index cards_ stands for the back item and smaller indices are cards. All cards share one
// highlight layer, a white box at alpha 128 on the same 0 to 256 scale the fade uses.
void MiniGameScreen::HighlightOption(int32_t old, int32_t now) {
  if (old != kMiniGameNone) {
    if (old < cards_) {
      FreeLayer(scene_, kMiniGameCardHighlightLayer, true);
    } else {
      HighlightItemLayer(scene_, kBack, false);
    }
  }
  if (now == kMiniGameNone) return;
  if (now < cards_) {
    const ScreenBox box = CardBox(now);
    if (Layer* white = CreateColorLayer(scene_, kMiniGameCardHighlightLayer, box.x, box.y,
                                        box.width, box.height, 0xFFFFFF,
                                        kCardHighlightPriority)) {
      SetLayerAlpha(*white, 128);
    }
  } else {
    HighlightItemLayer(scene_, kBack, true);
  }
}

void MiniGameScreen::Options(Engine& engine) {
  SelectionRules rules;
  rules.none = kMiniGameNone;
  rules.cancelFirst = true;
  // back is the index after the last card: 1 with one card, 2 with two.
  const int32_t back = cards_;
  // Up from none or the first card wraps to back. For example, with two cards, 0 goes to 2.
  rules.up = [back](int32_t s) {
    return s == kMiniGameNone || s == 0 ? back : s - 1;
  };
  rules.down = [back](int32_t s) { return StepForward(s, kMiniGameNone, back + 1, 0); };
  rules.pen = [this, back](const Engine& e) {
    int32_t hit = kMiniGameNone;
    for (int32_t card = 0; card < cards_; ++card) {
      if (PenHit(e, CardBox(card))) hit = card;
    }
    // The back item is tested last, so it wins over a card it overlaps.
    if (PenHit(e, BoxOf(kBack))) hit = back;
    return hit;
  };
  const ScreenAction action = selection_.Step(engine, rules);
  if (action == ScreenAction::kCancel) {
    actions_.OpenQuickOptions(engine);
    return;
  }
  if (selection_.Changed()) HighlightOption(selection_.previous, selection_.selected);
  if (action != ScreenAction::kConfirm) return;
  // Back frees every layer id from the panel to the card highlight, restores the available buttons
  // and returns to Choose with no selection.
  if (selection_.selected == back) {
    for (int32_t layer = kMiniGamePanelLayer; layer <= kMiniGameCardHighlightLayer; ++layer) {
      FreeLayer(scene_, layer, true);
    }
    ShowButtons();
    selection_.Reset(kMiniGameNone);
    engine.subState = kMiniGameChoose;
    return;
  }
  if (Layer* black =
          CreateColorLayer(scene_, kMiniGameFadeLayer, 0, 0, 800, 600, 0x000000, 0)) {
    // The black layer starts fully transparent; Fade raises its alpha frame by frame.
    SetLayerAlpha(*black, 0);
  }
  card_ = selection_.selected;
  fadeStart_ = engine.frameTime;
  engine.subState = kMiniGameFade;
}

void MiniGameScreen::Fade(Engine& engine) {
  // The alpha rises linearly with elapsed time, capped at 256. Halfway through kMiniGameFadeMs it
  // is 128.
  const uint32_t t = engine.frameTime - fadeStart_;
  if (t < kMiniGameFadeMs) {
    if (Layer* black = scene_.GetLayer(kMiniGameFadeLayer)) {
      SetLayerAlpha(*black,
                    std::min<int32_t>(256, static_cast<int32_t>(t * 256 / kMiniGameFadeMs)));
    }
    return;
  }
  // Once the fade time has passed, everything the screen made is released: the scene, the fade
  // layer, the background to card-highlight layers and slots 10 to 13, and then the music.
  actions_.ClearScene(engine);
  FreeLayer(scene_, kMiniGameFadeLayer, true);
  for (int32_t layer = kMiniGameBackgroundLayer; layer <= kMiniGameCardHighlightLayer; ++layer) {
    FreeLayer(scene_, layer, true);
  }
  for (int32_t slot = kFirstSlot; slot <= kLastSlot; ++slot) FreeImageSlot(scene_.images, slot);
  engine.subState = kMiniGameLeave;
  actions_.StopMusic(engine);
}

void MiniGameScreen::Leave(Engine& engine) {
  ScriptVariables& vars = engine.script->variables;
  vars.Set(kCellMiniGameVisits, vars.Get(kCellMiniGameVisits) + 1);
  // card_ names option B only when two cards were shown. firstOption_ covers the case where B was
  // the single card.
  const int32_t option = choice_ == 3 ? firstOption_ + card_ : kOptionA;
  vars.Set(VisitCell(choice_, option), 1);
  // A negative index loads no scene, but control still goes back to the script.
  const int index = MiniGameSceneIndex(variant_, choice_, option);
  if (index >= 0) LoadScript(engine, engine.script->gameData.miniGameScenes[index].c_str());
  engine.mode = kModeScript;
  engine.subState = 0;
}
