/*
 * Decides whether and from where a voice line plays, then plays it on the voice slot. PlanVoice
 * reads the settings, the skip state and the game data and returns a plan. RequestVoice carries
 * the plan out: it stops the previous voice, records the current voice name, then plays from the
 * voice pack or, for names under "SE\\", from the effect folder. Forced requests, as used for
 * system voices, ignore the voice settings and leave both the playing voice and the current name
 * alone. CutVoiceAtAdvance ends or fades the voice when the text advances.
 */
#include "player/audio/voice.h"

#include <cstdio>
#include <cstring>

#include "common/format_text.h"
#include "common/game_data.h"
#include "common/sjis_string.h"
#include "player/audio/sound_manager.h"
#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/core/settings.h"

namespace {

constexpr const char* kEffectVoicePrefix = "SE\\";
constexpr size_t kEffectVoicePrefixLength = 3;

// The name cut to the current voice name's 63 bytes at a character boundary.
std::string CurrentVoiceName(const char* name) {
  char buf[kVoiceNameMax + 1] = {};
  const size_t length = StringCopyBounded(buf, sizeof buf, name);
  // A shorter copy means the name was truncated, and that is logged.
  if (length < std::strlen(name)) {
    std::fprintf(stderr, "velvin: a voice name of %zu bytes is kept as its first %zu\n",
                 std::strlen(name), length);
  }
  return std::string(buf, length);
}

}  // namespace

VoiceConditions VoiceConditionsFrom(const Settings& settings, bool skipping) {
  VoiceConditions c;
  c.voicePlay = settings.voicePlay;
  c.voiceVol = settings.voiceVol;
  c.masterVol = settings.masterVol;
  c.charVoiceUse = settings.charVoiceUse;
  c.skipping = skipping || settings.skipMode != 0;
  return c;
}

VoiceConditions VoiceConditionsFor(const Engine& engine) {
  const bool skipping =
      engine.inputSettings.skipMode != 0 || engine.input.counts[kCountLeft] != 0;
  return VoiceConditionsFrom(engine.settings, skipping);
}

VoiceSources VoiceSourcesFor(Engine& engine, SoundManager& sound, PackReader& voicePack,
                             const GameData& data) {
  VoiceSources sources;
  sources.sound = &sound;
  sources.voicePack = engine.paths.voicePack;
  sources.pack = &voicePack;
  sources.effectFolder = engine.paths.effectFolder;
  sources.gameData = &data;
  return sources;
}

std::string VoiceMemberName(const char* name) {
  if (name == nullptr) return std::string();
  const char* folder = FindLastChar(name, '\\');
  const char* base = folder != nullptr ? folder + 1 : name;
  const char* dot = FindLastChar(base, '.');
  // Only the extension after the last backslash is replaced: "a.b\\c" becomes "a.b\\c.mp3" and
  // "V\\x.wav" becomes "V\\x.mp3".
  const size_t keep = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
  return std::string(name, keep) + ".mp3";
}

std::string SystemVoiceName(const GameData& data, int32_t character, int32_t number) {
  if (character < 0 || character >= kSystemVoiceCount) return std::string();
  return "VOICE\\sys\\sys_" + data.systemVoiceCodes[static_cast<size_t>(character)] +
         FormatString("_%z2", number) + ".mp3";
}

VoicePlan PlanVoice(const GameData& data, const VoiceConditions& c, const char* name,
                    bool forced) {
  VoicePlan plan;
  // A forced voice neither stops the current voice nor replaces the current name.
  plan.stopFirst = !forced;
  plan.setCurrent = !forced;
  if (name == nullptr || name[0] == '\0') return plan;
  plan.volume = c.voiceVol * c.masterVol / 100;
  const std::string member = VoiceMemberName(name);
  if (StartsWithNoCase(name, kEffectVoicePrefix)) {
    // An effect spoken as a voice: no setting is consulted.
    if (std::strlen(name) > kEffectVoicePrefixLength) {
      plan.source = VoiceSource::kEffectFolder;
      plan.file = member.substr(kEffectVoicePrefixLength);
    }
    return plan;
  }
  plan.character = VoiceCharacterIndex(data, name);
  const bool characterOn =
      c.charVoiceUse == nullptr || c.charVoiceUse[static_cast<size_t>(plan.character)] != 0;
  // Forcing bypasses the voice switch, the character switch and skipping.
  if (forced || (c.voicePlay != 0 && characterOn && !c.skipping)) {
    plan.source = VoiceSource::kVoicePack;
    plan.file = member;
  }
  return plan;
}

int RequestVoice(const VoiceSources& sources, const VoiceConditions& conditions,
                 std::string* currentName, const char* name, bool forced) {
  if (sources.gameData == nullptr) return 0;
  const VoicePlan plan = PlanVoice(*sources.gameData, conditions, name, forced);
  // The stop happens even when the plan has no source, so an empty or muted voice still silences
  // the previous one.
  if (plan.stopFirst && sources.sound != nullptr) sources.sound->StopChannel(kVoiceSlot);
  if (plan.setCurrent && currentName != nullptr) {
    *currentName = name != nullptr ? CurrentVoiceName(name) : std::string();
  }
  // Without a manager, only the stop is skipped and the name is still recorded.
  if (sources.sound == nullptr) return 0;
  switch (plan.source) {
    case VoiceSource::kVoicePack:
      return sources.sound->PlaySound(kVoiceSlot, plan.file.c_str(), sources.voicePack,
                                      sources.pack, plan.volume, 0, false, true, true);
    case VoiceSource::kEffectFolder:
      return sources.sound->PlaySound(kVoiceSlot, plan.file.c_str(), sources.effectFolder,
                                      nullptr, plan.volume, 0, false, true, true);
    case VoiceSource::kNone:
      break;
  }
  return 0;
}

int RequestSystemVoice(const VoiceSources& sources, const VoiceConditions& conditions,
                       int32_t character, int32_t number) {
  if (sources.gameData == nullptr) return 0;
  const std::string name = SystemVoiceName(*sources.gameData, character, number);
  if (name.empty()) {
    std::fprintf(stderr, "velvin: no system voice for character %d\n", character);
    return 0;
  }
  return RequestVoice(sources, conditions, nullptr, name.c_str(), true);
}

void CutVoiceAtAdvance(SoundManager& sound, int32_t cutMode, std::string* currentName) {
  if (cutMode == 0) {
    sound.StopChannel(kVoiceSlot);
  } else if (cutMode == 2) {
    sound.FadeOutChannel(kVoiceSlot, kVoiceFadeOutMs);
  }
  // The current name is cleared for every mode, including ones that let the voice play on.
  if (currentName != nullptr) currentName->clear();
}
