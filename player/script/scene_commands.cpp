/*
 * Joins the scene commands to the script engine and to the graphics pack. A script picture name
 * becomes a pack member path plus an optional tint, LoadPicture loads it into a scene image slot
 * through the pack table read once into pack_, and a failure is reported in a message box. Install
 * puts one table entry per command that calls back into this object. Release and EffectEnvFor are
 * the helpers new games, loads and transitions use to reset the records and to hand transitions
 * the window and background callbacks.
 */
#include "player/script/scene_commands.h"

#include <cstdio>

#include "common/image_record.h"
#include "common/sjis_string.h"
#include "player/core/engine.h"
#include "player/imaging/image_ops.h"
#include "player/imaging/image_slots.h"
#include "player/resources/data_folder_check.h"
#include "player/scene/effect_resources.h"
#include "player/scene/scene.h"
#include "player/scene/scene_hooks.h"
#include "player/scene/screen_effects.h"
#include "player/script/interpreter.h"

namespace {

constexpr const char* kPictureFolder = "AdvData\\GRP\\";
// Caption of the message box that reports a picture that cannot be read.
constexpr const char* kPictureFailCaption = "Velvinia";

}  // namespace

PictureRequest PictureRequestFor(const char* name) {
  std::string base = name;
  PictureRequest request;
  // '@' is checked before '*', so "bg*@" ends with the sunset tint, while "bg@*" loads member
  // "bg@" with the sunset tint.
  if (!base.empty() && base.back() == '@') {
    base.pop_back();
    request.tint = kNightTint;
  }
  if (!base.empty() && base.back() == '*') {
    base.pop_back();
    request.tint = kSunsetTint;
  }
  // E.g. "bg" becomes "AdvData\GRP\bg.tqz".
  request.member = kPictureFolder + base + ".tqz";
  return request;
}

void SceneCommands::Install(CommandTable& table) {
  // Each entry keeps this object's pointer and the member to call, so the object must outlive the
  // table; an opcode left unbound keeps whatever entry the table already had.
  auto bind = [this, &table](uint8_t op, StepFlow (SceneCommands::*method)(
                                             Engine&, ScriptState&, const Instruction&)) {
    table[op] = [this, method](Engine& e, ScriptState& s, const Instruction& ins) {
      return (this->*method)(e, s, ins);
    };
  };
  bind(kOpBackground, &SceneCommands::Background);
  bind(kOpBackgroundMove, &SceneCommands::BackgroundMove);
  bind(kOpOverlaySource, &SceneCommands::OverlaySource);
  bind(kOpOverlaySetup, &SceneCommands::OverlaySetup);
  bind(kOpOverlayPaste, &SceneCommands::OverlayPasteCommand);
  bind(kOpFigurePlace, &SceneCommands::FigurePlace);
  bind(kOpFigureMove, &SceneCommands::FigureMove);
  bind(kOpFigure, &SceneCommands::Figure);
  bind(kOpFigureOverlay, &SceneCommands::FigureOverlay);
  bind(kOpEffect, &SceneCommands::Effect);
  bind(kOpWait, &SceneCommands::Wait);
  bind(kOpMusic, &SceneCommands::Music);
  bind(kOpStopMusic, &SceneCommands::StopMusic);
  bind(kOpSoundEffect, &SceneCommands::SoundEffect);
  bind(kOpVoice, &SceneCommands::Voice);
  bind(kOpMovie, &SceneCommands::Movie);
  bind(kOpDayEnd, &SceneCommands::DayEnd);
  bind(kOpSpeaker, &SceneCommands::Speaker);
  bind(kOpText, &SceneCommands::Text);
  bind(kOpPageWait, &SceneCommands::PageWait);
  bind(kOpChoiceShow, &SceneCommands::ChoiceShow);
}

Scene* SceneCommands::SceneOf(Engine& engine) {
  return connections_.SceneOf(engine);
}

void SceneCommands::HideWindow(Engine& engine) {
  connections_.HideMessageWindow(engine);
  // Clearing the flag here keeps Background and BackgroundMove from hiding the window again when
  // they run next frame.
  engine.script->windowShown = 0;
}

int SceneCommands::LoadPicture(Engine& engine, int32_t slot, const char* name, int32_t* trimX,
                               int32_t* trimY) {
  Scene* scene = SceneOf(engine);
  if (scene == nullptr) return 0;
  const PictureRequest request = PictureRequestFor(name);
  if (!LoadImageSlot(scene->images, slot, request.member.c_str(), pack_, engine.paths.imagePack,
                     engine.errorFlags, trimX, trimY)) {
    // The program ends at the next frame; a reader with a damaged data folder
    // learns which member is at fault first. The box also goes to standard
    // error.
    const std::string text = "The picture " + QuotedName(request.member.c_str()) +
                             " cannot be read from the graphics pack " +
                             engine.paths.imagePack + kPictureFaultEnd;
    engine.platform().MessageBox(text.c_str(), kPictureFailCaption);
    return 0;
  }
  // The tint is applied to the loaded slot image after the load, so the pack's copy stays as it
  // is.
  if (request.tint != 0) {
    if (Image* image = scene->images.Get(slot)) TintImage(*image, request.tint);
  }
  return 1;
}

bool SceneCommands::HasPicture(Engine& engine, const char* name) {
  char member[64];
  // False when the member cannot be made into a record name of at most 64 bytes or the pack cannot
  // be opened.
  return ImageRecordName(PictureRequestFor(name).member.c_str(), member) &&
         pack_.Open(engine.paths.imagePack) && pack_.Find(member) != nullptr;
}

void SceneCommands::Release(Engine& engine) {
  // Unlike ClearScene, this also frees the overlay source slot, and it removes each slot's overlay
  // before its main part.
  if (Scene* scene = SceneOf(engine)) {
    for (int32_t s = 0; s < kFigureSlotCount; ++s) {
      RemoveFigureOverlay(*scene, s);
      RemoveFigureMain(*scene, s);
    }
    FreeLayer(*scene, kSlotBackground, true);
    FreeImageSlot(scene->images, kSlotBackground);
    FreeImageSlot(scene->images, kSlotOverlaySource);
  }
  figures = {};
  background = {};
  overlay = {};
  move_ = {};
}

EffectEnv SceneCommands::EffectEnvFor(Engine& engine, bool first) {
  EffectEnv env = MakeEffectEnv(engine, first);
  if (Scene* scene = SceneOf(engine)) {
    UseGraphicsPackForEffects(env, *scene, pack_, engine.paths.imagePack, engine.errorFlags);
  }
  env.effectsEnabled = engine.settings.effectUse != 0;
  env.messageWindowShown = engine.script->windowShown != 0;
  // The callbacks hold this object and the engine by reference, so the environment must not
  // outlive either.
  env.hideMessageWindow = [this, &engine] { HideWindow(engine); };
  env.showBackground = [this, &engine](const char* name) { ShowBackground(engine, name); };
  return env;
}
