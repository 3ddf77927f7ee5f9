/*
 * Builds the player's script engine. ScriptPlayer holds the scene, the sound requests, the message
 * window slot and the page text, and answers the scene and weather commands through its connection
 * overrides. Install puts those commands into the engine's table and sets PlayerScriptHooks. The
 * interpreter calls these hooks to stop the scene's effect, reset for a new game, release a scene
 * and end each step. StartScene begins a new game at a script and label. When the script is
 * missing, it names the scenes the pack does hold.
 */
#include "player/game/script_player.h"

#include "common/host_path.h"
#include "common/pack_reader.h"

#include "player/audio/sound_manager.h"
#include "player/core/engine.h"
#include "player/game/page_text.h"
#include "player/game/window_services.h"
#include "player/persist/configuration.h"
#include "player/persist/save_game.h"
#include "player/scene/scene.h"
#include "player/script/interpreter.h"
#include "player/text/message_window.h"

namespace {

class PlayerScriptHooks : public ScriptHooks {
 public:
  PlayerScriptHooks(ScriptPlayer& player, Scene& scene, SoundManager* sound)
      : player_(player), scene_(scene), sound_(sound) {}

  void StopSceneEffect(Engine&) override {
    // Requests exist only when the player was given a SoundManager, the same one passed here as
    // sound_, so sound_ is not null inside this branch.
    if (SoundRequests* r = player_.sound()) {
      sound_->StopChannel(kEffectSlotForScene);
      r->effect = -1;
      r->effectLoop = 0;
    }
  }
  // The scene's commands, weather and window are released, then the saves are cleared, then a
  // fresh window is built for the new game.
  void ResetForNewGame(Engine& engine) override {
    Release(engine);
    engine.saves->Clear();
    player_.BuildWindow();
  }
  void ReleaseScene(Engine& engine) override {
    // The movie stops first, then every channel. The recorded music and effect are then set to
    // none (track -1, loop 0).
    engine.hooks().StopMovie(engine);
    if (sound_ != nullptr) sound_->StopAllChannels();
    if (SoundRequests* r = player_.sound()) {
      r->musicTrack = r->effect = -1;
      r->musicLoop = r->effectLoop = 0;
    }
    Release(engine);
    FreeAllLayers(scene_);
    FreeAllImageSlots(scene_.images);
  }
  void EndOfStep(Engine& engine) override { player_.weather().EndOfStep(engine); }

 private:
  static constexpr int kEffectSlotForScene = 10;
  void Release(Engine& engine) {
    player_.commands().Release(engine);
    player_.weather().Release(engine);
    player_.ReleaseWindow();
  }
  ScriptPlayer& player_;
  Scene& scene_;
  SoundManager* sound_;
};

}  // namespace

ScriptPlayer::ScriptPlayer(Engine& engine, MessageWindowSlot& window, Scene& scene,
                           SoundManager* sound, PageText& pageText)
    : engine_(engine),
      window_(window),
      scene_(scene),
      soundManager_(sound),
      pageText_(pageText),
      commands_(*this),
      weather_(*this) {
  // Without a SoundManager no requests are made; Sound() and sound() then return null, and callers
  // check for it.
  if (sound != nullptr) {
    requests_ = std::make_unique<SoundRequests>(*sound);
    requests_->SetDataFolder(engine.paths.dataFolder);
  }
}

Scene* ScriptPlayer::SceneOf(Engine&) { return &scene_; }

SoundRequests* ScriptPlayer::Sound(Engine&) { return requests_.get(); }

void ScriptPlayer::RequestVoice(Engine& engine, const char* name) {
  // The script's voice command goes through the window, whose services make
  // it the current voice.
  if (engine.messageWindow) engine.messageWindow->services->RequestVoice(engine, name, false);
}

void ScriptPlayer::StopWeather(Engine& engine) { weather_.Release(engine); }

void ScriptPlayer::StopMusic(Engine& engine) {
  // A request of 0xFF stops the channel, and no track is recorded for a save.
  if (requests_) {
    requests_->RequestMusic(0xFF, SoundSettingsOf(engine.settings));
    requests_->musicTrack = -1;
    requests_->musicLoop = 0;
  }
}

void ScriptPlayer::ClearScene(Engine& engine) { commands_.ClearScene(engine); }

void ScriptPlayer::HideScriptWindow(Engine& engine) {
  if (engine.messageWindow) ::HideMessageWindow(*engine.messageWindow);
  // Unlike HideMessageWindow, this also clears the script's windowShown flag, even when no window
  // exists.
  engine.script->windowShown = 0;
}

void ScriptPlayer::ShowMessageWindow(Engine& engine) {
  if (engine.messageWindow) ::ShowMessageWindow(*engine.messageWindow);
}

void ScriptPlayer::HideMessageWindow(Engine& engine) {
  if (engine.messageWindow) ::HideMessageWindow(*engine.messageWindow);
}

void ScriptPlayer::TakeSnapshot(Engine& engine) { engine.saves->TakeSnapshot(engine); }

bool ScriptPlayer::StartMovie(Engine& engine, const std::string& file, int32_t volume,
                              int32_t quality) {
  return engine.hooks().PlayMovie(engine, file, volume, quality);
}

void ScriptPlayer::PageStarted(Engine& engine, const std::string& speaker,
                               const std::string& text) {
  pageText_.PageStarted(engine, speaker, text);
}

void ScriptPlayer::ChoiceShown(Engine&, const ChoiceState& choice) {
  pageText_.ChoiceShown(choice);
}

MessageWindow& ScriptPlayer::BuildWindow() {
  // Each build gives the window fresh voice services over the shared sound manager and voice pack.
  // soundManager_ may be null, and the services then play nothing.
  return window_.Build(scene_, std::make_unique<GameWindowServices>(soundManager_, voicePack_));
}

void ScriptPlayer::ReleaseWindow() {
  window_.Release();
  // Releasing the window also forgets the current and marked page lines, so the copy key keeps
  // nothing from the old scene.
  pageText_.Forget();
}

void ScriptPlayer::Install() {
  CommandTable& table = engine_.script->commands;
  commands_.Install(table);
  weather_.Install(table);
  SetScriptHooks(engine_, std::make_unique<PlayerScriptHooks>(*this, scene_, soundManager_));
}

bool ScriptPlayer::StartScene(const std::string& script, const std::string& label,
                              std::string* why) {
  // The new game is started before the script loads, without passing through the title.
  StartNewGame(engine_);
  if (!LoadScript(engine_, script.c_str())) {
    *why = "the scene " + script + " cannot be loaded: " + engine_.script->loadError;
    // Scene names are the scripts' member names in the graphics pack: one
    // the pack does not hold is named with those it does.
    PackReader pack;
    const std::string packPath = engine_.paths.scriptPack;
    const std::string folder = "AdvData\\mes\\";
    const std::string member = folder + Utf8ToSjis(script) + ".mes";
    // When the pack cannot be opened, or it does hold the member, the load failed for another
    // reason, and *why keeps the loader's error.
    if (!pack.Open(packPath) || pack.Find(member.c_str()) != nullptr) return false;
    std::string names;
    for (const PackEntry& e : pack.entries()) {
      const std::string name = e.name;
      // Only members in the folder that end in .mes and have at least one character of name count.
      // For example, AdvData\mes\a01.mes (19 characters) yields substr(12, 3), which is a01.
      if (name.size() <= folder.size() + 4 || name.compare(0, folder.size(), folder) != 0 ||
          name.compare(name.size() - 4, 4, ".mes") != 0) {
        continue;
      }
      // Names are joined by single spaces; when none are found, the message says (none).
      names += names.empty() ? "" : " ";
      names += SjisToUtf8(name.substr(folder.size(), name.size() - folder.size() - 4));
    }
    *why = "the graphics pack " + packPath + " holds no scene " + script +
           "; its scenes are: " + (names.empty() ? "(none)" : names);
    return false;
  }
  if (!label.empty()) {
    const int64_t at = FindLabel(*engine_.script, label.c_str());
    if (at < 0) {
      *why = "the scene " + script + " has no label " + label;
      return false;
    }
    // FindLabel gives a negative value for an absent label. Otherwise the offset becomes the
    // script's position, so the scene starts there.
    engine_.script->position = static_cast<uint32_t>(at);
  }
  return true;
}
