// The script's Weather and EndingRoll instructions as command-table entries,
// with the weather and roll state they keep and the calls the rest of the
// player makes on them: the end of every script step, the SACRA_MODE switch,
// releasing a scene and restoring a loaded game's weather. Whoever assembles
// the script engine owns one of these, fills the services and installs it.
#pragma once

#include <cstdint>

#include "common/pack_reader.h"
#include "player/script/ending_roll.h"
#include "player/script/script_state.h"
#include "player/script/weather.h"

class Engine;
struct Scene;

// What the weather and the ending roll reach beyond their own state. The
// game room's script player answers every one.
class WeatherConnections {
 public:
  virtual ~WeatherConnections() = default;

  // The scene the particles and the roll's pages are drawn in.
  virtual Scene* SceneOf(Engine&) = 0;
  // The roll cut short: stop the music channel, track -1, loop flag 0.
  virtual void StopMusic(Engine&) = 0;
  // The roll's start: remove the figures and the background.
  virtual void ClearScene(Engine&) = 0;
  // The roll's start hides a shown message window, and the script records
  // it hidden.
  virtual void HideScriptWindow(Engine&) = 0;
};

class WeatherCommands {
 public:
  explicit WeatherCommands(WeatherConnections& connections) : connections_(connections) {}
  WeatherCommands(const WeatherCommands&) = delete;
  WeatherCommands& operator=(const WeatherCommands&) = delete;

  // Replaces the table's Weather and EndingRoll entries; this object must
  // outlive the table's use.
  void Install(CommandTable& table);

  // The end of a script step (and the frames of the quick-option panel and
  // the yes/no dialog): the weather moves while SACRA_MODE is on.
  void EndOfStep(Engine& engine);
  // SACRA_MODE has just been switched.
  void SetEnabled(Engine& engine, bool on);
  // The scene is released (new game, title, loading a game): no weather, no
  // roll pages.
  void Release(Engine& engine);
  // A loaded game's saved weather kind and strength value.
  void Restore(Engine& engine, int32_t kind, int32_t strength);

  StepFlow Weather(Engine& engine, ScriptState& state, const Instruction& ins);
  StepFlow EndingRoll(Engine& engine, ScriptState& state, const Instruction& ins);

  WeatherEnv MakeWeatherEnv(Engine& engine);
  EndingRollEnv MakeRollEnv(Engine& engine);

  WeatherState weather;  // kind and strength are saved with a game
  EndingRollState roll;

 private:
  WeatherConnections& connections_;
  PackReader pack_;  // the graphics pack's table, read once
};
