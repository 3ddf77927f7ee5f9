#include "tools/samplegame/game_writer.h"

#include <cstdio>
#include <map>

#include "tools/mesasm/assembler.h"
#include "tools/mesasm/disassembler.h"
#include "common/sjis_convert.h"
#include "tools/samplegame/game_pictures.h"
#include "tools/samplegame/output_tree.h"
#include "tools/samplegame/sound_files.h"
#include "tools/samplegame/story.h"
#include "tools/samplegame/synth.h"

namespace {

std::string Fmt3(const char* prefix, int n, const char* suffix) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%03d%s", prefix, n, suffix);
  return buf;
}

// The PC game's program is not needed by anything; the converter only checks
// that the folder holds a file of this name.
void WriteProgram(OutputTree* out) {
  std::string text = "MZ";
  text.resize(64, '\0');
  text += "Placeholder of the sample game: this folder is converted, not run.\r\n";
  out->Write("QUARTO.EXE", text);
}

void WritePictures(const GameData& d, OutputTree* out, SampleGameReport* r) {
  for (const PlannedPicture& planned : GamePictures(d)) {
    const Picture pic = planned.draw();
    const std::vector<uint8_t> bytes = EncodePlannedPicture(planned, pic);
    if (bytes.empty()) {
      r->errors.push_back("picture not encodable: " + planned.path);
      continue;
    }
    out->Write(planned.path, bytes);
  }
}

struct VoiceLine {
  std::string name;  // "VOICE\aki\aki_001"
  std::string text;  // the line it speaks, UTF-8
};

void WriteScripts(OutputTree* out, SampleGameReport* r, std::vector<VoiceLine>* voices) {
  for (const StoryScript& s : StoryScripts()) {
    MesAssembly a = AssembleMes(s.source);
    if (!a.ok) {
      r->errors.push_back(s.name + ".mes: " + a.error);
      continue;
    }
    out->Write("AdvData\\mes\\" + s.name + ".mes", a.bytes);
    // Each voice speaks the next text of its script.
    MesListing l = DisassembleMes(a.bytes.data(), a.bytes.size());
    std::string pending;
    for (const MesInstruction& ins : l.instructions) {
      if (ins.code == 0x36 && ins.operand.rfind("VOICE\\", 0) == 0) pending = ins.operand;
      if (ins.code == 0x4C && !pending.empty()) {
        std::string utf8;
        SjisToUtf8(ins.operand, &utf8);
        voices->push_back({pending, utf8});
        pending.clear();
      }
    }
  }
  // Map data files travel with the scripts; the player does not read them.
  const std::string places = "SCHOOL\r\n0,64,148\r\n1,188,368\r\n2,272,228\r\n";
  out->Write("AdvData\\MAP\\school.MAP", places);
  out->Write("AdvData\\MAP\\island.MAP", std::string("ISLAND\r\n0,480,324\r\n"));
}

}  // namespace

const std::vector<SoundPlan>& SoundPlans() {
  static const std::vector<SoundPlan> plans = {
      {1, true, "plain"},  {2, true, "plain"},  {3, true, "plain"},  {4, true, "plain"},
      {20, true, "plain"}, {32, true, "plain"}, {5, true, "coded"},  {6, true, "skip"},
      {1, false, "plain"}, {2, false, "coded"}, {3, false, "skip"},  {4, false, "wave"},
      {5, false, "adpcm"}, {6, false, "plain"}, {7, false, "coded"},
  };
  return plans;
}

namespace {

void WriteSounds(OutputTree* out) {
  int index = 0;
  for (const SoundPlan& p : SoundPlans()) {
    const std::string path = Fmt3(p.music ? "AdvData\\MUSIC\\" : "AdvData\\SE\\", p.number, ".pcm");
    // Rates and channel counts vary so that every conversion path is taken.
    const int rate = index % 2 ? 44100 : 22050;
    const int channels = (p.music && index % 3 != 2) || p.number == 6 ? 2 : 1;
    ++index;
    std::vector<int16_t> s;
    if (p.music) {
      s = SynthMusic(p.number, rate, channels, 6.0);
    } else {
      static const EffectKind kinds[] = {EffectKind::kChime, EffectKind::kWhoosh, EffectKind::kBuzz,
                                         EffectKind::kKnock, EffectKind::kBell,   EffectKind::kRain,
                                         EffectKind::kWhoosh};
      s = SynthEffect(kinds[(p.number - 1) % 7], rate, channels);
    }
    std::vector<uint8_t> bytes;
    const std::string how = p.how;
    if (how == "plain") bytes = MakePlainGameAudio(s, channels, rate);
    // The coded form carries one sequence: coded sounds are mono.
    if (how == "coded") {
      std::vector<int16_t> mono = channels == 2 ? std::vector<int16_t>() : s;
      for (size_t i = 0; channels == 2 && i + 1 < s.size(); i += 2) mono.push_back(s[i]);
      bytes = MakeCodedGameAudio(mono, 1, rate, CodedWrap::kRingLz77);
    }
    if (how == "skip") bytes = MakePlainGameAudio(s, channels, rate, kCodingNotConverted);
    if (how == "wave") bytes = MakeWavePcm(s, channels, rate);
    if (how == "adpcm") {
      std::vector<int16_t> mono = SynthEffect(EffectKind::kBell, 22050, 1);
      bytes = MakeWaveImaAdpcm(mono, 22050);
    }
    out->Write(path, bytes);
  }
}

void WriteVoices(const GameData& d, const std::vector<VoiceLine>& lines, OutputTree* out,
                 SampleGameReport* r, std::vector<VoiceEntry>* keep) {
  std::vector<VoiceEntry> entries;
  int n = 0;
  auto add = [&](const std::string& indexName, const std::string& text) {
    bool spoken = false;
    const std::vector<int16_t> s = SpeakLine(text, n, &spoken);
    spoken ? ++r->spokenVoices : ++r->toneVoices;
    // Most voices are coded and zlib-wrapped; every fifth is plain, one is a
    // WAVE file under a ".pcm" name.
    std::vector<uint8_t> bytes;
    if (n == 3) {
      bytes = MakeWavePcm(s, 1, kSpeechRate);
    } else if (n % 5 == 4) {
      bytes = MakePlainGameAudio(s, 1, kSpeechRate);
    } else {
      bytes = MakeCodedGameAudio(s, 1, kSpeechRate, CodedWrap::kZlib);
    }
    // Every other scenario voice lives in the second file.
    const bool second = indexName.rfind("sys\\", 0) != 0 && n % 2 == 1;
    entries.push_back({indexName, std::move(bytes), second});
    ++n;
  };
  std::map<std::string, bool> seen;
  for (const VoiceLine& l : lines) {
    if (seen[l.name]) continue;
    seen[l.name] = true;
    add(l.name.substr(6) + ".pcm", l.text);
  }
  // System voices of every character: spoken for the mascot (the first code),
  // tones for the rest so that the build stays quick.
  static const int kSystemNumbers[] = {1, 2, 3, 4, 10, 11, 12, 14, 15};
  for (int c = 0; c < kSystemVoiceCount; ++c) {
    for (int num : kSystemNumbers) {
      char name[64];
      std::snprintf(name, sizeof name, "sys\\sys_%s_%02d.pcm", d.systemVoiceCodes[c].c_str(), num);
      if (c == 0) {
        add(name, "ようこそ");
      } else {
        bool spoken = false;
        std::vector<int16_t> s = SpeakLine("", 1000 + 16 * num + c, &spoken);
        (void)spoken;
        ++r->toneVoices;
        entries.push_back({name, MakeCodedGameAudio(s, 1, kSpeechRate, CodedWrap::kZlib), false});
      }
    }
  }
  // Entries that are not voices: the converter leaves them empty.
  entries.push_back(
      {"readme.txt", std::vector<uint8_t>{'v', 'o', 'i', 'c', 'e', '\r', '\n'}, false});
  entries.push_back({"aki\\aki_900.ogg", std::vector<uint8_t>(64, 0), true});
  if (keep) {
    *keep = std::move(entries);
    return;
  }
  std::vector<uint8_t> first, second;
  if (!MakeVoiceArchives(entries, &first, &second)) {
    r->errors.push_back("voice archive: a name is too long");
    return;
  }
  out->Write("AdvData\\voice.dat", first);
  out->Write("AdvData\\voice2.dat", second);
}

}  // namespace

SampleGameReport WriteSampleGame(const std::string& hostFolder, const GameData& data,
                                 std::vector<VoiceEntry>* keepVoices) {
  SampleGameReport r;
  OutputTree out(hostFolder);
  std::vector<VoiceLine> voices;
  WriteProgram(&out);
  // The tables travel with the game, so that the converter and the player can
  // be pointed at other data by editing them.
  out.Write(kGameDataFileName, GameDataProfileText(data));
  WriteScripts(&out, &r, &voices);
  WritePictures(data, &out, &r);
  WriteSounds(&out);
  WriteVoices(data, voices, &out, &r, keepVoices);
  for (const std::string& f : out.failures()) r.errors.push_back("cannot write " + f);
  r.files = out.filesWritten();
  r.bytes = out.bytesWritten();
  r.ok = r.errors.empty();
  return r;
}
