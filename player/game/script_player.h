// The script engine as the player assembles it: the display, sound and text
// commands and the weather over the engine's scene, its sound system and its
// message window, with the script hooks that start a new game and release a
// scene. The owner (the player's entry) keeps it alive as long as the engine.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common/pack_reader.h"
#include "player/audio/sound_requests.h"
#include "player/script/scene_commands.h"
#include "player/script/weather_commands.h"

class Engine;
class MessageWindowSlot;
class PageText;
class SoundManager;
struct MessageWindow;
struct Scene;

class ScriptPlayer : public SceneConnections, public WeatherConnections {
 public:
  // sound may be null (no sound output); window is the running game's;
  // pageText takes each page and choice as it is put up.
  ScriptPlayer(Engine& engine, MessageWindowSlot& window, Scene& scene, SoundManager* sound,
               PageText& pageText);
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Replaces the command table's entries and the script hooks.
  void Install();

  // A new game in that script, at that label when one is given (without the
  // title). False, with the reason in *why, when the script or the label
  // cannot be found.
  bool StartScene(const std::string& script, const std::string& label, std::string* why);

  // A fresh message window (the old one released) whose voice services play
  // through the sound system and the voice pack: the script's new game, the
  // title and a loaded save all build it here.
  MessageWindow& BuildWindow();
  // Removes the message window, its layers and its sheet.
  void ReleaseWindow();

  // What the scene commands reach: the player's scene, its sound records,
  // the message window's voice, the weather, the save snapshot and the
  // engine's movie.
  Scene* SceneOf(Engine& engine) override;
  SoundRequests* Sound(Engine& engine) override;
  void RequestVoice(Engine& engine, const char* name) override;
  void StopWeather(Engine& engine) override;
  void ShowMessageWindow(Engine& engine) override;
  void HideMessageWindow(Engine& engine) override;
  void TakeSnapshot(Engine& engine) override;
  bool StartMovie(Engine& engine, const std::string& file, int32_t volume,
                  int32_t quality) override;
  void PageStarted(Engine& engine, const std::string& speaker, const std::string& text) override;
  void ChoiceShown(Engine& engine, const ChoiceState& choice) override;
  // What the weather and the ending roll reach (SceneOf above serves both).
  void StopMusic(Engine& engine) override;
  void ClearScene(Engine& engine) override;
  void HideScriptWindow(Engine& engine) override;

  SceneCommands& commands() { return commands_; }
  WeatherCommands& weather() { return weather_; }
  SoundRequests* sound() { return requests_.get(); }

 private:
  Engine& engine_;
  MessageWindowSlot& window_;
  Scene& scene_;
  SoundManager* soundManager_;
  PageText& pageText_;
  std::unique_ptr<SoundRequests> requests_;
  PackReader voicePack_;
  SceneCommands commands_;
  WeatherCommands weather_;
};
