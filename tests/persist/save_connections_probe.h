// The running game as the saves' tests give it: each test sets what it looks
// at (the scene's records, the sound records, the names and weather that a
// snapshot takes, and a log of what a load asks for); what is not set is a
// game without a scene or sound, whose load asks nothing of it.
#pragma once

#include <functional>
#include <string>

#include "player/persist/save_game.h"

struct SaveConnectionsProbe : SaveConnections {
  std::function<SceneCommands*(Engine&)> scene;
  std::function<SoundRequests*(Engine&)> sound;
  std::function<std::string(Engine&)> voiceName;
  std::function<std::string(Engine&)> speakerName;
  std::function<void(Engine&, int32_t* kind, int32_t* strength)> weather;
  std::function<void(Engine&)> releaseScene;
  std::function<void(Engine&, bool shown, const char* speaker)> buildMessageWindow;
  std::function<void(Engine&, int32_t kind, int32_t strength)> restoreWeather;
  std::function<void(Engine&, const char* name)> restoreVoice;
  std::function<void(Engine&)> refreshMenus;

  SceneCommands* ScriptScene(Engine& e) override { return scene ? scene(e) : nullptr; }
  SoundRequests* Sound(Engine& e) override { return sound ? sound(e) : nullptr; }
  std::string VoiceName(Engine& e) override { return voiceName ? voiceName(e) : ""; }
  std::string SpeakerName(Engine& e) override { return speakerName ? speakerName(e) : ""; }
  void Weather(Engine& e, int32_t* kind, int32_t* strength) override {
    if (weather) weather(e, kind, strength);
  }
  void ReleaseScene(Engine& e) override {
    if (releaseScene) releaseScene(e);
  }
  void EndRestore(Engine&) override {}
  void RestoreMessageWindow(Engine& e, bool shown, const char* speaker) override {
    if (buildMessageWindow) buildMessageWindow(e, shown, speaker);
  }
  void RestoreWeather(Engine& e, int32_t kind, int32_t strength) override {
    if (restoreWeather) restoreWeather(e, kind, strength);
  }
  void RestoreVoice(Engine& e, const char* name) override {
    if (restoreVoice) restoreVoice(e, name);
  }
  void RefreshMenus(Engine& e) override {
    if (refreshMenus) refreshMenus(e);
  }
};
