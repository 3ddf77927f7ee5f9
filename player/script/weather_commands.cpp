/*
 * Adapts the script engine to the weather and ending-roll functions. Each entry builds a fresh
 * environment from the engine (scene, pack, frame time, SACRA_MODE, random source, input and scene
 * callbacks) and passes it along with the stored weather or roll state. The command table calls
 * Weather and EndingRoll for each instruction. The rest of the player calls EndOfStep, SetEnabled,
 * Release and Restore, and all of them act on the same two state members.
 */
#include "player/script/weather_commands.h"

#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/script/interpreter.h"
#include "player/script/script_format.h"

WeatherEnv WeatherCommands::MakeWeatherEnv(Engine& engine) {
  WeatherEnv env;
  env.scene = connections_.SceneOf(engine);
  env.pack = &pack_;
  env.packPath = engine.paths.imagePack;
  env.errorFlags = &engine.errorFlags;
  env.now = engine.frameTime;
  env.sacraMode = engine.settings.sacraMode != 0;
  // The lambdas hold the engine by reference, so an environment is good only while that engine
  // lives; here both kinds are built anew for each call.
  env.random = [&engine] { return engine.script->hooks->Random(engine); };
  env.notice = [&engine](const std::string& text) { ScriptNotice(engine, text); };
  return env;
}

EndingRollEnv WeatherCommands::MakeRollEnv(Engine& engine) {
  EndingRollEnv env;
  env.scene = connections_.SceneOf(engine);
  env.pack = &pack_;
  env.packPath = engine.paths.imagePack;
  env.errorFlags = &engine.errorFlags;
  env.gameData = &engine.script->gameData;
  env.now = engine.frameTime;
  // Skip input is sampled once, when the environment is built, while clearSkipInputs zeroes the
  // tap and the two counts at the moment the roll calls it.
  env.skipInput = SkipRequested(engine);
  env.clearSkipInputs = [&engine] {
    engine.input.tap = 0;
    engine.input.counts[kCountC] = 0;
    engine.input.counts[kCountRight] = 0;
  };
  env.clearScene = [this, &engine] {
    connections_.ClearScene(engine);
  };
  env.stopMusic = [this, &engine] {
    connections_.StopMusic(engine);
  };
  env.messageWindowShown = engine.script->windowShown != 0;
  env.hideMessageWindow = [this, &engine] {
    connections_.HideScriptWindow(engine);
  };
  return env;
}

void WeatherCommands::Install(CommandTable& table) {
  // The entries capture this, which is why the object must outlive the table's use.
  table[kOpWeather] = [this](Engine& e, ScriptState& s, const Instruction& ins) {
    return Weather(e, s, ins);
  };
  table[kOpEndingRoll] = [this](Engine& e, ScriptState& s, const Instruction& ins) {
    return EndingRoll(e, s, ins);
  };
}

StepFlow WeatherCommands::Weather(Engine& engine, ScriptState& state, const Instruction& ins) {
  // Operand bytes 1 and 2 are the kind and strength. The instruction finishes in a single step, so
  // the script moves on at once.
  WeatherCommand(weather, MakeWeatherEnv(engine), ins.Byte(1), ins.Byte(2));
  state.position = ins.next;
  return StepFlow::kGoOn;
}

StepFlow WeatherCommands::EndingRoll(Engine& engine, ScriptState& state, const Instruction& ins) {
  // A roll left half way (the title, a loaded game) never carries into the
  // next one.
  if (ins.repeat == 0) roll = EndingRollState{};
  // A skipped roll lets the script continue in this step. A finished one advances but ends the
  // step. A running roll leaves the position on this instruction, so it runs again on a later
  // step.
  switch (EndingRollCommand(roll, MakeRollEnv(engine), ins.Byte(1), state.name)) {
    case RollStep::kSkipped:
      state.position = ins.next;
      return StepFlow::kGoOn;
    case RollStep::kDone:
      state.position = ins.next;
      return StepFlow::kEndStep;
    case RollStep::kRunning:
      break;
  }
  return StepFlow::kEndStep;
}

void WeatherCommands::EndOfStep(Engine& engine) {
  StepWeather(weather, MakeWeatherEnv(engine));
}

void WeatherCommands::SetEnabled(Engine& engine, bool on) {
  SetWeatherEnabled(weather, MakeWeatherEnv(engine), on);
}

void WeatherCommands::Release(Engine& engine) {
  Scene* scene = connections_.SceneOf(engine);
  // Without a scene nothing is removed from it, but both states are still reset below.
  if (scene != nullptr) {
    StopWeather(weather, *scene);
    if (roll.started) RemoveEndingPages(*scene);
  }
  weather = WeatherState{};
  roll = EndingRollState{};
}

void WeatherCommands::Restore(Engine& engine, int32_t kind, int32_t strength) {
  RestoreWeather(weather, MakeWeatherEnv(engine), kind, strength);
}
