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
class SoundManager;
struct MessageWindow;
struct Scene;

class ScriptPlayer {
 public:
  // sound may be null (no sound output); window is the running game's.
  ScriptPlayer(Engine& engine, MessageWindowSlot& window, Scene& scene, SoundManager* sound);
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

  SceneCommands& commands() { return commands_; }
  WeatherCommands& weather() { return weather_; }
  SoundRequests* sound() { return requests_.get(); }

 private:
  Engine& engine_;
  MessageWindowSlot& window_;
  Scene& scene_;
  SoundManager* soundManager_;
  std::unique_ptr<SoundRequests> requests_;
  PackReader voicePack_;
  SceneCommands commands_;
  WeatherCommands weather_;
};
