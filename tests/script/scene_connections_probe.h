// What the scene commands reach, as their tests give it: each test sets what
// it looks at (the scene drawn in, the sound records, and counts of the
// voices, snapshots, window changes and movies asked for); what is not set
// is a game without a scene, sound or movie, which asks nothing of it.
#pragma once

#include <functional>
#include <string>

#include "player/script/scene_commands.h"

struct SceneConnectionsProbe : SceneConnections {
  std::function<Scene*(Engine&)> scene;
  std::function<SoundRequests*(Engine&)> sound;
  std::function<void(Engine&, const char* name)> requestVoice;
  std::function<void(Engine&)> stopWeather;
  std::function<void(Engine&)> showMessageWindow;
  std::function<void(Engine&)> hideMessageWindow;
  std::function<void(Engine&)> takeSnapshot;
  std::function<bool(Engine&, const std::string& file, int32_t volume, int32_t quality)> startMovie;

  Scene* SceneOf(Engine& e) override { return scene ? scene(e) : nullptr; }
  SoundRequests* Sound(Engine& e) override { return sound ? sound(e) : nullptr; }
  void RequestVoice(Engine& e, const char* name) override {
    if (requestVoice) requestVoice(e, name);
  }
  void StopWeather(Engine& e) override {
    if (stopWeather) stopWeather(e);
  }
  void ShowMessageWindow(Engine& e) override {
    if (showMessageWindow) showMessageWindow(e);
  }
  void HideMessageWindow(Engine& e) override {
    if (hideMessageWindow) hideMessageWindow(e);
  }
  void TakeSnapshot(Engine& e) override {
    if (takeSnapshot) takeSnapshot(e);
  }
  bool StartMovie(Engine& e, const std::string& file, int32_t volume, int32_t quality) override {
    return startMovie && startMovie(e, file, volume, quality);
  }
  // The pages and choices for the reader's text tools are not looked at here.
  void PageStarted(Engine&, const std::string&, const std::string&) override {}
  void ChoiceShown(Engine&, const ChoiceState&) override {}
};
