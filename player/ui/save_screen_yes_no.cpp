/*
 * Shows a two-button question over the running mode and acts on the answer. Ask enters mode 35
 * through a ScreenReturn, loads the chip picture, draws the question into its own image and shows
 * both buttons unhighlighted. Step then runs each frame: it moves the highlight and, on a
 * confirmed yes, saves, quits, or starts the shatter that leads into mode 62 or 63, where
 * LeaveStep hands over to the load or the title. Close frees the dialog's four layers and two
 * images and restores the interrupted mode.
 */
#include "player/ui/save_screen_yes_no.h"

#include <cstring>
#include <string>

#include "player/audio/sound_manager.h"
#include "player/core/engine.h"
#include "player/imaging/image_slots.h"
#include "player/imaging/screen_units.h"
#include "player/resources/data_folder_check.h"
#include "player/scene/effect_resources.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/scene/screen_effects.h"
#include "player/script/interpreter.h"
#include "player/text/message_window.h"
#include "player/ui/title_screen.h"
#include "player/ui/game_actions.h"

namespace {

constexpr int32_t kSlotChips = 210;
constexpr int32_t kSlotText = 211;
// At equal priority the lower slot is in front: the panel behind the rest.
constexpr int32_t kLayerText = 210;
constexpr int32_t kLayerYes = 211;
constexpr int32_t kLayerNo = 212;
constexpr int32_t kLayerPanel = 213;
constexpr int32_t kTextSize = 28;

// Yes and No sit side by side, each 104 px wide, with Yes at x 296 and No at x 400. Both are cut
// from row 0 of the chip picture, and each highlighted source lies at the same x, lower down at y
// 33.
ScreenItemLayer Button(int32_t which) {
  ScreenItemLayer b;
  b.layer = which == kYes ? kLayerYes : kLayerNo;
  b.image = kSlotChips;
  b.srcX = b.hiX = which == kYes ? 0 : 104;
  b.srcY = 0;
  b.hiY = 33;
  b.width = 104;
  b.height = 32;
  b.x = which == kYes ? 296 : 400;
  b.y = 315;
  b.priority = 1;
  return b;
}

void ShowButton(Scene& scene, int32_t which, bool highlighted) {
  ScreenItemLayer b = Button(which);
  // The highlighted pictures are a row shorter.
  if (highlighted) b.height = 31;
  HighlightItemLayer(scene, b, highlighted);
}

}  // namespace

const char* YesNoQuestionText(int32_t question) {
  switch (question) {
    case kQuestionTitle: return "\x96\xdf\x82\xe8\x82\xdc\x82\xb7\x82\xa9\x81\x48";  // 戻りますか？
    case kQuestionExit: return "\x8f\x49\x97\xb9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";  // 終了しますか？
    case kQuestionSave:
      return "\x83\x5a\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";  // セーブしますか？
    case kQuestionLoad:
      return "\x83\x8d\x81\x5b\x83\x68\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";  // ロードしますか？
    default: return nullptr;
  }
}

void YesNoDialog::Ask(Engine& engine, int32_t question) {
  // A question with no text returns before the mode changes, so an unknown number leaves the game
  // where it was.
  const char* text = YesNoQuestionText(question);
  if (text == nullptr) return;
  question_ = question;
  return_.Enter(engine, kModeYesNo);
  if (!LoadImageSlot(scene_.images, kSlotChips, "AdvData\\grp\\system\\yn_chip00", pack_,
                     engine.paths.imagePack, engine.errorFlags, nullptr, nullptr)) {
    engine.platform().MessageBox(("The dialog's picture cannot be read from the graphics pack " +
                                  engine.paths.imagePack + kPictureFaultEnd)
                                     .c_str(),
                                 "Error");
    return;
  }
  CreateImageLayer(scene_, kLayerPanel, kSlotChips, 0, 208, 248, 128, 276, 236, 0, 0, 1);
  // Each glyph takes two bytes, so the width is half the byte count times 28 px. A text of 10
  // bytes is 140 px wide and is centred at x 400 - 70 = 330.
  const int32_t width = static_cast<int32_t>(std::strlen(text)) / 2 * kTextSize;
  if (CreateImageSlot(scene_.images, kSlotText, 640, 64, true, engine.errorFlags)) {
    if (Image* canvas = scene_.images.Get(kSlotText)) {
      DrawTextIntoImage(*engine.messageFont, bitmap_, *canvas, text, kTextSize, 0, 0xFFFFFF, 0, 0,
                        1, false);
      CreateImageLayer(scene_, kLayerText, kSlotText, 0, 0, width, kTextSize, 400 - width / 2, 266,
                       0, 0, 1);
    }
  }
  ShowItemLayer(scene_, Button(kYes), false);
  ShowItemLayer(scene_, Button(kNo), false);
  // Starting at none means the first key press or tap only highlights a button; confirming needs a
  // further input.
  selection_.Reset(kYesNoNone);
}

void YesNoDialog::Close(Engine& engine) {
  for (int32_t layer = kLayerText; layer <= kLayerPanel; ++layer) FreeLayer(scene_, layer, true);
  FreeImageSlot(scene_.images, kSlotChips);
  FreeImageSlot(scene_.images, kSlotText);
  return_.Leave(engine);
}

void YesNoDialog::ClearAndShatter(Engine& engine, int32_t kind) {
  if (sound_ != nullptr) sound_->StopAllChannels();
  FreeAllLayers(scene_);
  FreeAllImageSlots(scene_.images);
  StartShatterFromPack(scene_, kind, pack_, engine.paths.imagePack);
}

void YesNoDialog::Step(Engine& engine) {
  actions_.StepWeather(engine);
  SelectionRules rules;
  rules.none = kYesNoNone;
  // With two buttons, up and down both toggle. From none, up gives No and down gives Yes.
  rules.up = [](int32_t s) { return s == kNo ? kYes : kNo; };
  rules.down = [](int32_t s) { return s == kYes ? kNo : kYes; };
  rules.pen = [](const Engine& e) {
    if (PenHit(e, BoxOf(Button(kYes)))) return kYes;
    if (PenHit(e, BoxOf(Button(kNo)))) return kNo;
    return kYesNoNone;
  };
  const ScreenAction action = selection_.Step(engine, rules);
  if (selection_.Changed()) {
    if (selection_.previous != kYesNoNone) ShowButton(scene_, selection_.previous, false);
    if (selection_.selected != kYesNoNone) ShowButton(scene_, selection_.selected, true);
  }
  // Cancel and a confirmed No both just close, restoring the interrupted mode and showing the
  // message window again if the dialog hid it.
  if (action == ScreenAction::kCancel ||
      (action == ScreenAction::kConfirm && selection_.selected == kNo)) {
    Close(engine);
    return;
  }
  if (action != ScreenAction::kConfirm) return;
  switch (question_) {
    case kQuestionTitle:
      return_.hidWindow = false;  // the title releases the window
      // The title and load branches do not call Close. They clear every layer and image, start a
      // shatter and set the next mode directly, so the interrupted mode is not restored.
      ClearAndShatter(engine, 1);
      engine.mode = kModeLeavingToTitle;
      engine.subState = 0;
      break;
    case kQuestionExit:
      // Close runs first so the dialog's layers are freed; the mode it restores is then
      // overwritten with kModeClosing.
      Close(engine);
      engine.hooks().StopMovie(engine);
      if (sound_ != nullptr) sound_->StopAllChannels();
      engine.CloseWindow();
      engine.mode = kModeClosing;
      break;
    case kQuestionSave:
      // ConfirmSave runs while the engine is still in mode 35; Close afterwards returns to the
      // mode the dialog interrupted.
      actions_.ConfirmSave(engine);
      Close(engine);
      break;
    case kQuestionLoad:
      return_.hidWindow = false;
      ClearAndShatter(engine, 2);
      engine.mode = kModeLoading;
      engine.subState = 0;
      break;
    default:
      Close(engine);
      break;
  }
}

void YesNoDialog::LeaveStep(Engine& engine) {
  // Runs every frame in modes 62 and 63, redrawing the whole virtual screen and passing on
  // according to the mode the dialog set.
  engine.RequestRedraw(0, 0, kVirtualWidth, kVirtualHeight);
  if (engine.mode == kModeLeavingToTitle) {
    ReturnToTitle(engine);
  } else {
    actions_.ConfirmLoad(engine);
  }
}

std::shared_ptr<YesNoDialog> InstallYesNoDialog(Engine& engine, Scene& scene, SoundManager* sound,
                                                GameActions& actions) {
  // Each handler captures the shared pointer, so the dialog lives as long as any of its three
  // handlers stays registered.
  auto dialog = std::make_shared<YesNoDialog>(scene, sound, actions);
  engine.SetModeHandler(kModeYesNo, [dialog](Engine& e) { dialog->Step(e); });
  engine.SetModeHandler(kModeLoading, [dialog](Engine& e) { dialog->LeaveStep(e); });
  engine.SetModeHandler(kModeLeavingToTitle, [dialog](Engine& e) { dialog->LeaveStep(e); });
  return dialog;
}
