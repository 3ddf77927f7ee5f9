// What the weather and the ending roll reach, as their tests give it: the
// scene they draw in, and whatever each test counts of the music stops, scene
// clearings and window hidings asked for (nothing when it is not set).
#pragma once

#include <functional>

#include "player/script/weather_commands.h"

struct WeatherConnectionsProbe : WeatherConnections {
  std::function<Scene*(Engine&)> scene;
  std::function<void(Engine&)> stopMusic;
  std::function<void(Engine&)> clearScene;
  std::function<void(Engine&)> hideScriptWindow;

  Scene* SceneOf(Engine& e) override { return scene ? scene(e) : nullptr; }
  void StopMusic(Engine& e) override {
    if (stopMusic) stopMusic(e);
  }
  void ClearScene(Engine& e) override {
    if (clearScene) clearScene(e);
  }
  void HideScriptWindow(Engine& e) override {
    if (hideScriptWindow) hideScriptWindow(e);
  }
};
