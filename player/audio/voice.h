// Spoken lines and system voices on the voice slot (20) of the sound manager.
// A voice name from the script, the text log or a screen is classified by the
// game's voice folders ("VOICE\" + a character code + "\"); the settings then
// decide whether it may play. Names that begin with "SE\" are sound effects
// spoken as voices and come from the effects folder; every other voice is a
// member of the voice pack.
//
// The current voice name (what a save keeps and the text log files with the
// page) is the caller's: the message window holds it.
#pragma once

#include <cstdint>
#include <string>

class Engine;
class PackReader;
class SoundManager;
struct GameData;
struct Settings;

constexpr size_t kVoiceNameMax = 63;  // bytes of the current voice name
constexpr int32_t kVoiceFadeOutMs = 1500;

// What decides whether a voice plays, read from the settings and the input
// of this frame.
struct VoiceConditions {
  int32_t voicePlay = 1;  // VOICE_PLAY
  int32_t voiceVol = 100;
  int32_t masterVol = 100;
  const int32_t* charVoiceUse = nullptr;  // CHAR_VOICE_USE_01..16; nullptr: all on
  bool skipping = false;                  // skip mode, or the skip key held
};

VoiceConditions VoiceConditionsFrom(const Settings& settings, bool skipping);
// The engine's settings, with skip mode or the skip key (left) held this frame.
VoiceConditions VoiceConditionsFor(const Engine& engine);

enum class VoiceSource { kNone, kVoicePack, kEffectFolder };

// The decision for one request, before anything is played.
struct VoicePlan {
  bool stopFirst = false;   // unforced: the voice slot is stopped first
  bool setCurrent = false;  // unforced: the name becomes the current voice name
  VoiceSource source = VoiceSource::kNone;
  std::string file;  // pack member or file name in the effects folder
  int32_t volume = 0;
  int32_t character = -1;  // 0..15 for pack voices
};

// The member name of a voice: its extension replaced by ".mp3", or ".mp3"
// appended (the sound manager then tries the preferred extension first).
std::string VoiceMemberName(const char* name);
// "VOICE\sys\sys_" + code + "_NN.mp3"; empty for a character outside 0..15.
std::string SystemVoiceName(const GameData& data, int32_t character, int32_t number);

VoicePlan PlanVoice(const GameData& data, const VoiceConditions& conditions, const char* name,
                    bool forced);

// Where voices come from.
struct VoiceSources {
  SoundManager* sound = nullptr;
  std::string voicePack;     // host path of "voice.mlz"
  PackReader* pack = nullptr;
  std::string effectFolder;  // host folder ending in '/'
  const GameData* gameData = nullptr;
};

// The engine's voice pack and effects folder with the running game's data
// over a sound manager and a reader of the voice pack; all three must outlive
// the sources.
VoiceSources VoiceSourcesFor(Engine& engine, SoundManager& sound, PackReader& voicePack,
                             const GameData& data);

// Plays a voice by its name. Unforced (the script's voice command, a loaded
// game): stops the voice slot and makes the name the current voice name
// (cut to 63 bytes), then plays it if the settings let it. Forced (the text
// log's replay, the screens' system voices): plays whatever the settings
// say, replacing what the slot holds, and leaves the current name alone.
// Returns 1 when a sound started.
int RequestVoice(const VoiceSources& sources, const VoiceConditions& conditions,
                 std::string* currentName, const char* name, bool forced);

// System voice number of a character (0..15), forced.
int RequestSystemVoice(const VoiceSources& sources, const VoiceConditions& conditions,
                       int32_t character, int32_t number);

// The reader advanced past a page (after it was filed into the text log with
// the current voice name): VOICE_CUT_MODE 0 stops the voice, 1 lets it play
// on, 2 fades it out over 1500 ms. The current voice name is cleared in every
// mode.
void CutVoiceAtAdvance(SoundManager& sound, int32_t cutMode, std::string* currentName);
