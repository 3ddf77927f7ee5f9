// The sample game through the converter: both encoders, both packs verified
// by the archive tool, every expected member present and every sound
// decodable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio_decode_helpers.h"
#include "common/host_path.h"
#include "common/pack_reader.h"
#include "common/sjis_string.h"
#include "source_fixture.h"

namespace ferrule {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// Folder of the built tools, taken from the VELVIN_BIN_DIR macro.
const std::string kBin = VELVIN_BIN_DIR;

// Runs a program with its standard output going to outputFile.
int RunTool(const std::string& command, const std::string& outputFile = "/dev/null") {
  // Both output streams go to outputFile. Ending by a signal instead of an exit gives -1.
  const int status = std::system((command + " >" + outputFile + " 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A sound counts only if it decodes and yields at least one frame.
bool Decodable(const Bytes& bytes, bool ogg) {
  testing::DecodedSound sound;
  const bool ok = ogg ? testing::DecodeOgg(bytes, &sound) : testing::DecodeMp3(bytes, &sound);
  return ok && sound.frames > 0;
}

// The data path of a file under the game folder, '\' between parts.
std::string DataPath(const fs::path& root, const fs::path& file) {
  // The relative path is turned into Shift JIS so it matches the pack's stored names, then '/'
  // becomes '\'.
  std::string rel = Utf8ToSjis(fs::relative(file, root).generic_string());
  for (char& c : rel) {
    if (c == '/') c = '\\';
  }
  return rel;
}

TEST(EndToEnd, SampleGameConvertsWithBothEncoders) {
  if (!fs::exists(kBin + "/samplegame") || !fs::exists(kBin + "/mlz")) {
    GTEST_SKIP() << "samplegame or mlz not built";
  }
  testing::TempFolder work;
  const fs::path game = fs::path(work.path()) / "game";
  ASSERT_EQ(RunTool(kBin + "/samplegame " + game.string()), 0);

  // What the game holds: pictures, scripts, maps, sounds.
  std::vector<std::string> members = {"chip.rbp"};
  // Expected graphics members: each .tqz except startup.TQZ becomes .rbp with the same stem, and
  // .mes and .MAP files keep their names, all compared without case. chip.rbp is listed first.
  for (const auto& entry : fs::recursive_directory_iterator(game)) {
    if (!entry.is_regular_file()) continue;
    const std::string rel = DataPath(game, entry.path());
    const char* dot = FindLastChar(rel.c_str(), '.');
    if (!dot) continue;
    const std::string name = entry.path().filename().string();
    if (EqualNoCase(dot, ".tqz") && !EqualNoCase(name.c_str(), "startup.TQZ")) {
      members.push_back(rel.substr(0, static_cast<size_t>(dot - rel.c_str())) + ".rbp");
    } else if (EqualNoCase(dot, ".mes") || EqualNoCase(dot, ".MAP")) {
      members.push_back(rel);
    }
  }
  ASSERT_GT(members.size(), 20u);

  // The voice index: every entry's name, in index order.
  const Bytes voiceIndex = ReadAll(game / "AdvData" / "voice.dat");
  ASSERT_GE(voiceIndex.size(), 4u);
  uint32_t voiceCount = 0;
  // A 4-byte count, then 64-byte records whose name is read up to its first NUL or at most 60
  // bytes.
  std::memcpy(&voiceCount, voiceIndex.data(), 4);
  // Every record must lie inside the file before names are read. size_t keeps count*64 from
  // wrapping.
  ASSERT_GE(voiceIndex.size(), 4 + size_t{voiceCount} * 64);
  std::vector<std::string> voiceNames;
  for (uint32_t i = 0; i < voiceCount; ++i) {
    const char* name = reinterpret_cast<const char*>(&voiceIndex[4 + size_t{i} * 64]);
    voiceNames.emplace_back(name, strnlen(name, 60));
  }

  for (const std::string encoder : {"mp3", "ogg"}) {
    SCOPED_TRACE(encoder);
    const bool ogg = encoder == "ogg";
    const fs::path out = fs::path(work.path()) / encoder;
    const std::string summaryFile = work.path() + "/summary-" + encoder + ".txt";
    // Two workers. Output goes to a file whose text is searched for skip reasons below.
    ASSERT_EQ(RunTool(kBin + "/ferrule convert --source " + game.string() + " --output " +
                          out.string() + " --encoder " + encoder + " --jobs 2",
                      summaryFile),
              0);
    const Bytes summaryBytes = ReadAll(summaryFile);
    const std::string summary(summaryBytes.begin(), summaryBytes.end());
    const fs::path data = out / "data";
    for (const char* pack : {"grpack_v.mlz", "voice.mlz"}) {
      EXPECT_EQ(RunTool(kBin + "/mlz verify " + (data / pack).string()), 0) << pack;
    }

    PackReader graphics;
    ASSERT_TRUE(graphics.Open((data / "grpack_v.mlz").string())) << graphics.error();
    for (const std::string& name : members) {
      EXPECT_NE(graphics.Find(name.c_str()), nullptr) << SjisToUtf8(name);
    }
    // chip.rbp must be the pack's first entry, not merely present.
    EXPECT_STREQ(graphics.entries()[0].name, "chip.rbp");

    // Music: coding 0 only; effects: WAVE files and every coding but 2.
    int sounds = 0;
    for (const char* folder : {"MUSIC", "SE"}) {
      const bool music = std::string(folder) == "MUSIC";
      for (const auto& entry : fs::directory_iterator(game / "AdvData" / folder)) {
        const Bytes source = ReadAll(entry.path());
        ASSERT_GE(source.size(), 28u);
        // Byte 8 of a sound is its coding. Music is expected only when not RIFF and coding is 0.
        // An effect is expected when RIFF or when coding is not 2.
        const bool riff = source[0] == 'R' && source[1] == 'I' && source[2] == 'F';
        const bool expected = music ? (!riff && source[8] == 0) : (riff || source[8] != 2);
        const fs::path output =
            data / (music ? "bgm" : "se") / (entry.path().stem().string() + "." + encoder);
        EXPECT_EQ(fs::exists(output), expected) << output;
        if (expected) {
          EXPECT_TRUE(Decodable(ReadAll(output), ogg)) << output;
          ++sounds;
        }
      }
    }
    EXPECT_GT(sounds, 5);

    PackReader voices;
    ASSERT_TRUE(voices.Open((data / "voice.mlz").string())) << voices.error();
    // Each ".pcm" entry of the index is the member at its own index, or is
    // named in the summary with the reason it was skipped; other entries stay
    // empty.
    ASSERT_EQ(voices.entries().size(), voiceNames.size());
    for (size_t i = 0; i < voiceNames.size(); ++i) {
      const std::string& name = voiceNames[i];
      const PackEntry& e = voices.entries()[i];
      const char* dot = FindLastChar(name.c_str(), '.');
      if (!dot || !EqualNoCase(dot, ".pcm")) {
        EXPECT_STREQ(e.name, "") << SjisToUtf8(name);
        continue;
      }
      const std::string member =
          "VOICE\\" + name.substr(0, static_cast<size_t>(dot - name.c_str())) + "." + encoder;
      // Compares text, since one side is a std::string.
      if (e.name == member) continue;
      // A skipped name shows as "  name: reason". A newline right after ": " means an empty reason
      // and fails.
      const std::string line = "  " + SjisToUtf8(name) + ": ";
      const size_t at = summary.find(line);
      ASSERT_NE(at, std::string::npos) << SjisToUtf8(name) << " neither packed nor skipped";
      EXPECT_NE(summary[at + line.size()], '\n') << SjisToUtf8(name) << " skipped without a reason";
      EXPECT_STREQ(e.name, "") << SjisToUtf8(name);
    }
    int spoken = 0;
    for (const PackEntry& e : voices.entries()) {
      // An empty name marks an index slot with no member.
      if (e.name[0] == '\0') continue;
      EXPECT_TRUE(StartsWithNoCase(e.name, "VOICE\\")) << e.name;
      auto bytes = PackReadEntry(voices, e);
      ASSERT_NE(bytes, nullptr) << e.name;
      // The copy is bounded by unpackedSize, the length of the unpacked bytes.
      EXPECT_TRUE(Decodable(Bytes(bytes.get(), bytes.get() + e.unpackedSize), ogg)) << e.name;
      ++spoken;
    }
    EXPECT_GT(spoken, 10);
  }
}

}  // namespace
}  // namespace ferrule
