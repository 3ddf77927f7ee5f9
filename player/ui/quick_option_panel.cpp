/*
 * Builds the quick-option panel from one picture and runs it as its own mode. Open records the
 * interrupted mode in return_, keeps a save thumbnail, loads the picture into image slot 200 and
 * shows the panel and its item layers. When the interrupted mode is one that shows the date, Open
 * also draws the in-game date on a second image. Each frame Step moves the selection through
 * ScreenSelection with the panel's own up, down and pen rules, relights the item layers and hands
 * confirmed items to GameActions. Close undoes Open in reverse: layers and slots, then the
 * thumbnail, then the interrupted mode.
 */
#include "player/ui/quick_option_panel.h"

#include <algorithm>
#include <array>
#include <string>

#include "common/game_data.h"
#include "player/core/engine.h"
#include "player/imaging/image_slots.h"
#include "player/persist/save_game.h"
#include "player/resources/data_folder_check.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/interpreter.h"
#include "player/script/scene_commands.h"
#include "player/script/script_state.h"
#include "player/ui/title_screen.h"
#include "player/ui/game_actions.h"

namespace {

// The panel is cut from this picture's top left, and each item twice from its own band of rows:
// plain at x 0 and lit at x 120.
constexpr const char* kPicture = "AdvData\\grp\\system\\quickoption_chip00";
constexpr int32_t kSlotChips = 200;
// A panel-sized image that only the date is drawn on; its layer lies over the panel at the same
// place.
constexpr int32_t kSlotCanvas = 201;
// At equal priority the lower slot is in front: the items, then the date,
// then the panel behind them.
constexpr int32_t kLayerFirstItem = 200;  // 200..205
constexpr int32_t kLayerCanvas = 206;
constexpr int32_t kLayerPanel = 207;
constexpr int32_t kPriority = 7;
// The panel's screen box, 192 by 264 at (576, 32); a pen outside it counts as kQuickOptionOutside.
constexpr ScreenBox kPanelBox = {576, 32, 192, 264};
constexpr int32_t kHighlightX = 120;
constexpr int32_t kDateX = 56;
constexpr int32_t kDateY = 228;
constexpr int32_t kDateSize = 18;
constexpr int32_t kDateWeightIndex = 2;

// Where an item's chip lies: the picture row srcY it is cut from, its width (every chip is 24
// high), and its screen position.
struct ItemPlace {
  int32_t srcY, width, x, y;
};
// Indexed by item number; the items stand 30 pixels apart down the panel, e.g. item 2 is cut 72
// wide from row 480 and drawn at (636, 137).
constexpr std::array<ItemPlace, kQuickOptionItemCount> kItems = {{{432, 120, 612, 77},
                                                                  {456, 72, 636, 107},
                                                                  {480, 72, 636, 137},
                                                                  {504, 88, 628, 167},
                                                                  {528, 72, 636, 197},
                                                                  {576, 88, 628, 227}}};

// The modes over which the panel shows the running script's date: the page,
// the map, the alarm and the mini-game.
bool ShowsDate(int32_t mode) {
  return mode == kModeScript || mode == kModeMap || mode == kModeAlarm || mode == kModeMiniGame;
}

// Only 0 to 5 have item layers; kQuickOptionOutside and kQuickOptionNone have no picture to light.
bool IsItem(int32_t selection) {
  return selection >= 0 && selection < kQuickOptionItemCount;
}

}  // namespace

// The text of InGameDate inside square brackets.
std::string QuickOptionDate(const GameData& data, const char* script) {
  std::string text = "[";
  text += InGameDate(data, script);
  text += "]";
  return text;
}

ScreenItemLayer QuickOptionItemLayer(int32_t item) {
  // The clamp keeps the table index in range; for item 5 the chip is cut 88 wide from row 576 and
  // placed at (628, 227), and its lit version is cut from (120, 576).
  const ItemPlace& p = kItems[static_cast<size_t>(std::clamp(item, 0, kQuickOptionItemCount - 1))];
  return {kLayerFirstItem + item, kSlotChips, 0, p.srcY, p.width, 24, kHighlightX, p.srcY,
          p.x, p.y, kPriority};
}

void QuickOptionPanel::Open(Engine& engine) {
  // Open already: a second opening would make the panel its own interrupted
  // mode and never leave.
  if (engine.mode == kModeQuickOptions) return;
  // The screen still shows the scene: the thumbnail of a save made from the
  // panel is taken now, before the panel covers it.
  if (engine.saves) engine.saves->PrepareThumbnail(engine);
  // The interrupted mode is recorded before anything is drawn; ShowsDate and Close read it back
  // through return_.
  return_.Enter(engine, kModeQuickOptions);
  // No item is lit when the panel opens.
  selection_.Reset(kQuickOptionNone);
  // A picture that cannot be read is reported in a message box, and the panel is not drawn.
  if (!LoadImageSlot(scene_.images, kSlotChips, kPicture, pack_, engine.paths.imagePack,
                     engine.errorFlags, nullptr, nullptr)) {
    const std::string text = "The picture " + QuotedName(kPicture) +
                             " cannot be read from the graphics pack " + engine.paths.imagePack +
                             kPictureFaultEnd;
    engine.platform().MessageBox(text.c_str(), "Error");
    return;
  }
  // The panel is cut from the top left of the picture at the full size of its box.
  CreateImageLayer(scene_, kLayerPanel, kSlotChips, 0, 0, kPanelBox.width, kPanelBox.height,
                   kPanelBox.x, kPanelBox.y, 0, 0, kPriority);
  for (int32_t item = 0; item < kQuickOptionItemCount; ++item) {
    ShowItemLayer(scene_, QuickOptionItemLayer(item), false);
  }
  // engine.mode is already the panel's mode here, so the date choice rests on the mode that was
  // interrupted.
  if (ShowsDate(return_.mode)) DrawDate(engine);
}

void QuickOptionPanel::DrawDate(Engine& engine) {
  // Without a running script there is no date and no canvas.
  if (!engine.script) return;
  if (!CreateImageSlot(scene_.images, kSlotCanvas, kPanelBox.width, kPanelBox.height, true,
                       engine.errorFlags)) {
    return;
  }
  Image* canvas = scene_.images.Get(kSlotCanvas);
  if (canvas == nullptr || !canvas->HasPixels()) return;
  const std::string date = QuickOptionDate(engine.script->gameData, engine.script->name);
  // The anti-alias setting is held to 0..3 and turned into a factor of 1..4; e.g. level 2 gives 3,
  // and any level above 3 gives 4.
  const int32_t factor = std::clamp(engine.settings.antialiasLevel, 0, 3) + 1;
  // White, size 18, at (56, 228) inside the canvas, which is (632, 260) on screen once the canvas
  // layer sits on the panel box.
  DrawTextIntoImageFixedFace(*engine.messageFont, bitmap_, *canvas, date.c_str(), kDateSize, 0,
                             0xFFFFFF, kDateX, kDateY, factor, false, kDateWeightIndex);
  // Layer 206 is below the panel's 207, so at the shared priority the date shows in front of the
  // panel.
  CreateImageLayer(scene_, kLayerCanvas, kSlotCanvas, 0, 0, kPanelBox.width, kPanelBox.height,
                   kPanelBox.x, kPanelBox.y, 0, 0, kPriority);
}

void QuickOptionPanel::FreePictures() {
  // One pass over layers 200 to 207 frees the item layers, the date layer and the panel before
  // their images are freed.
  for (int32_t layer = kLayerFirstItem; layer <= kLayerPanel; ++layer) {
    FreeLayer(scene_, layer, true);
  }
  FreeImageSlot(scene_.images, kSlotChips);
  FreeImageSlot(scene_.images, kSlotCanvas);
}

void QuickOptionPanel::Close(Engine& engine) {
  FreePictures();
  // Drops the thumbnail taken at Open before the interrupted mode comes back.
  if (engine.saves) engine.saves->DropThumbnail();
  return_.Leave(engine);
}

void QuickOptionPanel::Step(Engine& engine) {
  // The weather is stepped on every frame the panel is open.
  actions_.StepWeather(engine);
  SelectionRules rules;
  rules.none = kQuickOptionNone;
  // Up from nothing, the top item or outside goes to Close at the bottom; otherwise it moves one
  // item up, e.g. 3 to 2.
  rules.up = [](int32_t s) {
    if (s == kQuickOptionNone || s == 0 || s == kQuickOptionOutside) {
      return static_cast<int32_t>(kQuickOptionClose);
    }
    return s - 1;
  };
  // Down from nothing or outside starts at the top item; the modulo wraps Close (5) back to 0.
  rules.down = [](int32_t s) {
    if (s == kQuickOptionNone || s == kQuickOptionOutside) return 0;
    return (s + 1) % kQuickOptionItemCount;
  };
  // Outside the panel box the pen gives kQuickOptionOutside; inside it, the pen gives the first
  // item whose chip it touches, or kQuickOptionNone on the gaps.
  rules.pen = [](const Engine& e) {
    if (!PenHit(e, kPanelBox)) return static_cast<int32_t>(kQuickOptionOutside);
    for (int32_t item = 0; item < kQuickOptionItemCount; ++item) {
      if (PenHit(e, BoxOf(QuickOptionItemLayer(item)))) return item;
    }
    return static_cast<int32_t>(kQuickOptionNone);
  };
  const ScreenAction action = selection_.Step(engine, rules);
  // Only item selections have layers, so outside or nothing lights and unlights no layer.
  if (selection_.Changed()) {
    if (IsItem(selection_.previous)) {
      HighlightItemLayer(scene_, QuickOptionItemLayer(selection_.previous), false);
    }
    if (IsItem(selection_.selected)) {
      HighlightItemLayer(scene_, QuickOptionItemLayer(selection_.selected), true);
    }
  }
  if (action == ScreenAction::kCancel) {
    Close(engine);
    return;
  }
  if (action != ScreenAction::kConfirm) return;
  // The heading (0) and kQuickOptionNone fall to default and do nothing; confirming with the pen
  // outside the panel closes it just as the Close item does.
  switch (selection_.selected) {
    case kQuickOptionSave:
      actions_.OpenSaveScreen(engine);
      break;
    case kQuickOptionLoad:
      actions_.OpenLoadScreen(engine);
      break;
    case kQuickOptionConfig:
      actions_.OpenSystemConfig(engine);
      break;
    case kQuickOptionTitle:
      // The panel stays open; only the question is asked here.
      actions_.AskYesNo(engine, kQuestionTitle);
      break;
    case kQuickOptionClose:
    case kQuickOptionOutside:
      Close(engine);
      break;
    default:
      break;
  }
}

std::shared_ptr<QuickOptionPanel> InstallQuickOptionPanel(Engine& engine, Scene& scene,
                                                          GameActions& actions) {
  // Both lambdas hold the shared pointer, so the panel lives as long as the engine keeps either of
  // them.
  auto panel = std::make_shared<QuickOptionPanel>(scene, actions);
  engine.SetModeHandler(kModeQuickOptions, [panel](Engine& e) { panel->Step(e); });
  engine.SetScreenOpener(kModeQuickOptions, [panel](Engine& e) { panel->Open(e); });
  return panel;
}
