// A conversion stopped half way and started again: the music and effect files
// its record names are kept, not encoded again, and the data folder comes out
// byte for byte as from a run that was never stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "converter/pipeline/conv_file_make.h"
#include "converter/pipeline/game_rules.h"
#include "folder_contents.h"
#include "source_fixture.h"

namespace ferrule {
namespace {

namespace fs = std::filesystem;
using testing::Bytes;

// The small game with music 000 and 002-009 and effects 000-008 to convert.
void BuildGameWithSounds(const testing::TempFolder& source) {
  testing::BuildSmallGame(source);
  for (int n = 2; n <= 9; ++n) {
    source.Write("AdvData\\MUSIC\\00" + std::to_string(n) + ".pcm",
                 testing::PlainGameSound(2, 22050, 3000 + 500 * static_cast<size_t>(n)));
  }
  for (int n = 1; n <= 8; ++n) {
    source.Write("AdvData\\SE\\00" + std::to_string(n) + ".pcm",
                 testing::PlainGameSound(1, 44100, 2000 + 300 * static_cast<size_t>(n)));
  }
}
constexpr int kSoundFiles = 9 + 9;  // music and effects converted
constexpr int kVoices = 1;          // of the voice pack, encoded by every run

// Runs a whole job; encodes counts the sounds it encoded.
void Convert(const JobParams& p, int* encodes, std::function<void(CConvFileMake&)> onEncode = {}) {
  ConversionServices services = DefaultConversionServices();
  std::atomic<int> calls{0};
  CConvFileMake* running = nullptr;
  services.encodeSound = [&](const SoundSource& sound, const AudioTarget& target) {
    ++calls;
    if (onEncode) onEncode(*running);
    return EncodeSound(sound, target);
  };
  CConvFileMake job(p, LoadNameRules(p.sourceFolder), std::move(services));
  running = &job;
  job.Start();
  job.Wait();
  *encodes = calls;
}

JobParams Params(const std::string& source, const std::string& output) {
  JobParams p;
  p.sourceFolder = source;
  p.outputRoot = output;
  p.workers = 1;
  return p;
}

TEST(ResumedConversion, KeepsWhatTheRecordNamesAndEndsAsAWholeRun) {
  testing::TempFolder source, whole;
  BuildGameWithSounds(source);
  int encodes = 0;
  Convert(Params(source.path(), whole.path()), &encodes);
  ASSERT_EQ(encodes, kSoundFiles + kVoices);
  const std::map<std::string, Bytes> expected = FolderContents(whole.path());
  ASSERT_EQ(expected.count("data/finished_sounds.rec"), 0u) << "a whole run leaves no record";

  const std::string record = "data/finished_sounds.rec";
  struct Case {
    const char* what;
    // Changes the stopped run's output before the second run.
    std::function<void(const std::string& output)> tamper;
    int encodedAgain;  // music and effect files the second run encodes
  };
  constexpr int kStoppedAt = 4;  // the fourth sound is being encoded when the stop comes
  const int left = kSoundFiles - (kStoppedAt - 1);
  const Case cases[] = {
      {"stopped", [](const std::string&) {}, left},
      {"killed: temporary files and a line cut short",
       [&](const std::string& out) {
         std::ofstream(out + "/data/bgm/005.mp3.tmp-Ab12Cd") << "half";
         std::ofstream(out + "/data/grpack_v.mlz.part999999999") << "half";
         std::ofstream(out + "/" + record, std::ios::app) << "data\\bgm\\005.mp3\t41";
       },
       left},
      {"a finished file changed since",
       [](const std::string& out) { std::ofstream(out + "/data/bgm/002.mp3") << "other"; },
       left + 1},
      {"the record lost: files that are there are not trusted",
       [&](const std::string& out) { fs::remove(out + "/" + record); }, kSoundFiles},
      {"other settings",
       [&](const std::string& out) {
         std::string text;
         {
           std::ifstream in(out + "/" + record);
           text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
         }
         const size_t tab = text.find('\t');
         ASSERT_NE(tab, std::string::npos);
         text.replace(tab + 1, 3, "ogg");
         std::ofstream(out + "/" + record, std::ios::trunc) << text;
       },
       kSoundFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempFolder output;
    const JobParams p = Params(source.path(), output.path());
    int first = 0;
    Convert(p, &first, [&first, n = 0](CConvFileMake& job) mutable {
      if (++n == kStoppedAt) job.RequestStop();
    });
    ASSERT_EQ(first, kStoppedAt);
    ASSERT_TRUE(fs::exists(output.path() + "/" + record));
    EXPECT_FALSE(fs::exists(output.path() + "/data/voice.mlz"));
    c.tamper(output.path());

    int second = 0;
    Convert(p, &second);
    EXPECT_EQ(second, c.encodedAgain + kVoices);
    const std::map<std::string, Bytes> got = FolderContents(output.path());
    EXPECT_EQ(got.size(), expected.size());
    for (const auto& [name, bytes] : expected) {
      const auto it = got.find(name);
      ASSERT_NE(it, got.end()) << name;
      EXPECT_TRUE(it->second == bytes) << name;
    }
  }
}

}  // namespace
}  // namespace ferrule
