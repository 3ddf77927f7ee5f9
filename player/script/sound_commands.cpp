// Music, sound effects, voices and movies.
#include <string>

#include "common/sjis_string.h"
#include "player/audio/sound_requests.h"
#include "player/core/engine.h"
#include "player/script/scene_commands.h"

StepFlow SceneCommands::Music(Engine& engine, ScriptState& s, const Instruction& ins) {
  if (SoundRequests* sound = connections_.Sound(engine)) {
    // The track number is the two operand bytes read little-endian. With no sound subsystem
    // connected nothing is requested, but the script still moves on.
    sound->RequestMusic(ins.Byte(1) | ins.Byte(2) << 8, SoundSettingsOf(engine.settings));
  }
  s.position = ins.next;
  return StepFlow::kGoOn;
}

StepFlow SceneCommands::StopMusic(Engine& engine, ScriptState& s, const Instruction& ins) {
  if (SoundRequests* sound = connections_.Sound(engine)) {
    // Track 0xFF is requested, then the remembered track and loop flag are reset to -1 and 0.
    sound->RequestMusic(0xFF, SoundSettingsOf(engine.settings));
    sound->musicTrack = -1;
    sound->musicLoop = 0;
  }
  // The weather is stopped whether or not sound is connected.
  connections_.StopWeather(engine);
  s.position = ins.next;
  return StepFlow::kGoOn;
}

StepFlow SceneCommands::SoundEffect(Engine& engine, ScriptState& s, const Instruction& ins) {
  if (SoundRequests* sound = connections_.Sound(engine)) {
    // Both operands are unaligned 16-bit words, at offsets 1 and 3.
    sound->RequestEffect(ins.U16(1), ins.U16(3), SoundSettingsOf(engine.settings));
  }
  s.position = ins.next;
  return StepFlow::kGoOn;
}

StepFlow SceneCommands::Voice(Engine& engine, ScriptState& s, const Instruction& ins) {
  connections_.RequestVoice(engine, ins.String(1));
  s.position = ins.next;
  return StepFlow::kGoOn;
}

StepFlow SceneCommands::Movie(Engine& engine, ScriptState& s, const Instruction& ins) {
  const char* name = ins.String(1);
  const char* slash = FindLastChar(name, '\\');
  // Only the part after the last backslash is passed on: "dir\\intro" gives "intro".
  const std::string file = slash != nullptr ? slash + 1 : name;
  // The position moves past the instruction before the movie starts, so the instruction is not run
  // again.
  s.position = ins.next;
  // A movie that cannot start leaves the script to go on next frame.
  connections_.StartMovie(engine, file, engine.settings.movVol * engine.settings.masterVol / 100,
                          engine.settings.vgaQuality);
  return StepFlow::kEndStep;
}
