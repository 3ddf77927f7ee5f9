// The MP3 and OGG readers over the real plug-ins, and over scripted decoders
// where a plug-in's corner (an overshooting last call, a start that yields
// nothing) cannot be produced on demand.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "player/audio/mp3_stream.h"
#include "player/audio/ogg_stream.h"
#include "player/audio/plugin_loader.h"
#include "player/platform/headless/headless_platform.h"
#include "test_sounds.h"
#include "test_plugins.h"

namespace {

// One headless platform, built on first use and shared by the loader tests; as a function-local
// static it lives until the test program exits.
Platform& Host() {
  static HeadlessPlatform platform{PlatformOptions{}};
  return platform;
}

// Reads chunk by chunk until the stream ends or limit bytes came.
std::vector<uint8_t> ReadAll(AudioStream& s, size_t chunk, bool loop, size_t limit = 1 << 24) {
  std::vector<uint8_t> out;
  // The buffer has kStreamReadSlack bytes beyond the request, giving the stream room past the
  // requested count; only the first got bytes are kept.
  std::vector<uint8_t> buffer(chunk + kStreamReadSlack);
  // The limit is checked before each read, so the result can pass it by up to one chunk less a
  // byte: limit 176400 with chunk 5120 can return up to 181519 bytes, which is why callers allow
  // limit + chunk.
  while (!s.AtEnd() && out.size() < limit) {
    const size_t got = s.Read(buffer.data(), chunk, loop);
    EXPECT_LE(got, chunk);
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(got));
    // A looping stream that still plays must fill every chunk, so any short read has to coincide
    // with the end of the stream.
    if (got < chunk) {
      EXPECT_TRUE(s.AtEnd()) << "a short read must be the end";
      break;
    }
  }
  return out;
}

bool HasSound(const std::vector<uint8_t>& pcm) {
  // Samples are little-endian signed 16-bit pairs; the i + 1 bound drops an odd trailing byte.
  for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
    const int16_t v = static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8);
    // Only samples beyond ±1000 count as sound, so silence or low-level output does not pass as
    // the tone.
    if (v > 1000 || v < -1000) return true;
  }
  return false;
}

std::unique_ptr<uint8_t[]> ExactCopy(const std::vector<uint8_t>& bytes) {
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
  // The copy is skipped for empty input, where data() may be null.
  if (!bytes.empty()) std::memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

TEST(PluginLoader, LoadsBothFromTheGivenFolderAndKeepsTheVersionText) {
  // Plugins() loads from the build's binary folder once per test program and keeps the result.
  const DecoderPlugins& p = Plugins();
  ASSERT_TRUE(p.mp3().loaded());
  ASSERT_TRUE(p.ogg().loaded());
  // rfind with position 0 can only match at the start, so this checks that the version text begins
  // with the expected prefix.
  EXPECT_EQ(p.ogg().versionText.rfind("Sablefin", 0), 0u) << p.ogg().versionText;
  EXPECT_NE(p.ogg().suspend, nullptr);
}

TEST(PluginLoader, ProgramFolderComesFirst) {
  // The test program lands in the same folder as the plug-ins.
  DecoderPlugins p;
  // With no folder given, the plug-ins are expected to be found beside the test program.
  p.Load(Host());
  EXPECT_TRUE(p.mp3().loaded());
  EXPECT_TRUE(p.ogg().loaded());
}

TEST(PluginLoader, AHomeFolderWithoutPluginsFallsBackToTheProgramFolder) {
  // velvin --home elsewhere: the plug-ins still come from beside the binary.
  const std::string home = MakeTempFolder("home-without-plugins");
  DecoderPlugins p;
  // The home folder holds no plug-ins, so loading has to fall through to the program folder.
  p.Load(Host(), home);
  EXPECT_TRUE(p.mp3().loaded());
  EXPECT_TRUE(p.ogg().loaded());
  std::filesystem::remove_all(home);
}

TEST(PluginLoader, ALibraryLackingItsExportsCountsAsNotLoaded) {
  // Each plug-in under the other's name: found, but without the exports.
  const std::string folder = MakeTempFolder("swapped");
  // Swapping the files puts a library under each expected name that exports the other decoder's
  // entry points.
  std::filesystem::copy_file(std::string(VELVIN_BIN_DIR) + "/Sablefin.ovl", folder + "Corvine.ovl");
  std::filesystem::copy_file(std::string(VELVIN_BIN_DIR) + "/Corvine.ovl", folder + "Sablefin.ovl");
  DecoderPlugins p;
  p.Load(Host(), folder);
  // A library found under the right name but without the right exports must leave its table empty:
  // no function pointers and no version text.
  EXPECT_FALSE(p.mp3().loaded());
  EXPECT_EQ(p.mp3().create, nullptr);
  EXPECT_FALSE(p.ogg().loaded());
  EXPECT_TRUE(p.ogg().versionText.empty());
  std::filesystem::remove_all(folder);
}

// The plug-ins come through the platform's library loading: each name asked
// for in the given folder, beside the program, then by bare name; a platform
// that loads nothing leaves both unloaded.
TEST(PluginLoader, LibrariesAreLoadedThroughThePlatform) {
  // Records every path or name asked for and loads nothing, which exposes the full search order.
  struct Refusing : HeadlessPlatform {
    Refusing() : HeadlessPlatform(PlatformOptions{}) {}
    std::unique_ptr<DynamicLibrary> LoadLibrary(const std::string& pathOrName) override {
      asked.push_back(pathOrName);
      return nullptr;
    }
    std::vector<std::string> asked;
  } platform;
  DecoderPlugins p;
  p.Load(platform, "/nowhere/");
  const std::string beside = ExecutableFolder();
  // Each plug-in is tried in the given folder, beside the program, then by bare name; all six
  // attempts fail, so all six are asked, the first plug-in's three before the second's.
  EXPECT_EQ(platform.asked,
            (std::vector<std::string>{"/nowhere/Corvine.ovl", beside + "Corvine.ovl", "Corvine.ovl",
                                      "/nowhere/Sablefin.ovl", beside + "Sablefin.ovl",
                                      "Sablefin.ovl"}));
  EXPECT_FALSE(p.mp3().loaded());
  EXPECT_FALSE(p.ogg().loaded());
}

// One encoder setting per row: name labels the instantiated test, tone is the generated signal and
// mp3 the encoder options.
struct FormatCase {
  const char* name;
  ToneParams tone;
  Mp3Options mp3;
};

class Mp3Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Mp3Formats, DecodesTheWholeToneInItsOwnFormat) {
  const FormatCase& c = GetParam();
  const std::vector<uint8_t> file = MakeMp3(c.tone, c.mp3);
  Mp3Stream s(Plugins().mp3());
  ASSERT_EQ(s.OpenMemory(file.data(), file.size()), 0);
  EXPECT_EQ(s.Format().channels, c.tone.channels);
  EXPECT_EQ(s.Format().sampleRate, static_cast<uint32_t>(c.tone.rate));
  // Output is 16-bit PCM, so a block is two bytes per channel.
  EXPECT_EQ(s.Format().blockAlign, c.tone.channels * 2);
  const std::vector<uint8_t> pcm = ReadAll(s, 4000, false);
  // Bytes in the source tone: 22050 Hz × 700 ms / 1000 = 15435 frames, × 1 channel × 2 bytes =
  // 30870 bytes for the mono22050 row.
  const size_t toneBytes =
      static_cast<size_t>(c.tone.rate) * c.tone.milliseconds / 1000 * c.tone.channels * 2;
  // The encoder adds its delay and pads the last frame: at most four frames.
  EXPECT_GE(pcm.size(), toneBytes);
  // For the stereo44100 row the slack is 4 × 1152 samples × 2 channels × 2 bytes = 18432 bytes.
  EXPECT_LE(pcm.size(), toneBytes + 4 * 1152 * c.tone.channels * 2);
  EXPECT_TRUE(HasSound(pcm));
  // Duration from the constant bitrate: the file's bits divided by kbps × 1000 bits per second.
  const double seconds = static_cast<double>(file.size()) * 8 / (c.mp3.kbps * 1000);
  // The estimate must be whole seconds rounded up, the truncated duration plus one, times
  // bytesPerSecond; a 0.7 s file is estimated as one second.
  EXPECT_EQ(s.DecodedSizeEstimate(), s.Format().bytesPerSecond * (static_cast<int>(seconds) + 1));
}

// The infoFrame row puts LAME's tag frame at the front of the file and must still meet the same
// length bounds as the plain rows.
INSTANTIATE_TEST_SUITE_P(
    Table, Mp3Formats,
    ::testing::Values(FormatCase{"mono22050", {22050, 1, 700, 440}, {32, false}},
                      FormatCase{"stereo22050", {22050, 2, 700, 440}, {64, false}},
                      FormatCase{"stereo44100", {44100, 2, 1200, 440}, {128, false}},
                      FormatCase{"mono44100", {44100, 1, 1200, 440}, {64, false}},
                      FormatCase{"infoFrame", {44100, 2, 700, 440}, {128, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Where ID3 tags sit around the same bare MP3 frames.
struct TagCase {
  const char* name;
  size_t id3v2Body;  // 0: no ID3v2 tag
  bool id3v1;
  bool oversizedV2;  // the ID3v2 size claims more than the file holds
};

class Mp3Tags : public ::testing::TestWithParam<TagCase> {};

TEST_P(Mp3Tags, OnlyTheFramesBetweenTheTagsPlayAndALoopRestartsAfterTheFrontTag) {
  const TagCase& c = GetParam();
  const std::vector<uint8_t> bare = MakeMp3({22050, 1, 500, 440});
  std::vector<uint8_t> front = c.id3v2Body > 0 ? Id3v2Tag(c.id3v2Body) : std::vector<uint8_t>{};
  // Only 64 body bytes are kept of a tag whose header claims bare.size() + 1000 body bytes, so the
  // claimed end lies past the file; the comma operator runs both steps.
  if (c.oversizedV2) front = Id3v2Tag(bare.size() + 1000), front.resize(10 + 64);
  const std::vector<uint8_t> back = c.id3v1 ? Id3v1Tag() : std::vector<uint8_t>{};
  const std::vector<uint8_t> file = Concat({front, bare, back});

  // A decode of the untagged frames gives the bytes the tagged file must reproduce exactly.
  Mp3Stream reference(Plugins().mp3());
  ASSERT_EQ(reference.OpenMemory(bare.data(), bare.size()), 0);
  const std::vector<uint8_t> expected = ReadAll(reference, 3000, false);

  Mp3Stream s(Plugins().mp3());
  const int opened = s.OpenMemory(file.data(), file.size());
  // A front tag that claims more than the file holds makes the open return 1 and leaves a stream
  // that is already ended and yields nothing even when looping.
  if (c.oversizedV2) {
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_TRUE(ReadAll(s, 3000, true).empty());
    return;
  }
  ASSERT_EQ(opened, 0);
  // The offsets bracket the frames: for the "both" row the front tag is 10 + 1000 bytes, so the
  // frames start at 1010 and end at 1010 + bare.size(), before the 128-byte back tag.
  EXPECT_EQ(s.startOffset(), front.size());
  EXPECT_EQ(s.endOffset(), front.size() + bare.size());
  EXPECT_EQ(ReadAll(s, 3000, false), expected);

  Mp3Stream looping(Plugins().mp3());
  ASSERT_EQ(looping.OpenMemory(file.data(), file.size()), 0);
  // Three plays' worth are requested with looping on; the stream must run past each end, so the
  // limit, not the end, stops ReadAll.
  const std::vector<uint8_t> three = ReadAll(looping, 3000, true, 3 * expected.size());
  EXPECT_FALSE(looping.AtEnd());
  ASSERT_GE(three.size(), 3 * expected.size());
  // The last 4000 bytes must still hold tone, so replays after the first keep producing audio
  // rather than silence.
  EXPECT_TRUE(HasSound(std::vector<uint8_t>(three.end() - 4000, three.end())));
}

INSTANTIATE_TEST_SUITE_P(Table, Mp3Tags,
                         ::testing::Values(TagCase{"none", 0, false, false},
                                           TagCase{"front", 300, false, false},
                                           TagCase{"back", 0, true, false},
                                           TagCase{"both", 1000, true, false},
                                           TagCase{"oversized", 0, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads of any size give the same bytes as one long read: the surplus of the
// frame that overshot a request comes first in the next read.
TEST(StreamReads, ExactCountsCarryTheSurplusOver) {
  const std::vector<uint8_t> mp3 = MakeMp3({44100, 2, 600, 330});
  const std::vector<uint8_t> ogg = MakeOgg({22050, 2, 600, 330});
  for (const bool isOgg : {false, true}) {
    // Builds a fresh stream of the current kind on each call, so every chunk size starts from the
    // beginning.
    auto open = [&]() -> std::unique_ptr<AudioStream> {
      if (isOgg) {
        auto s = std::make_unique<OggStream>(Plugins().ogg());
        EXPECT_EQ(s->OpenMemory(ogg.data(), ogg.size()), 0);
        return s;
      }
      auto s = std::make_unique<Mp3Stream>(Plugins().mp3());
      EXPECT_EQ(s->OpenMemory(mp3.data(), mp3.size()), 0);
      return s;
    };
    // One read of 1 MiB covers the whole tone and serves as the reference.
    const std::vector<uint8_t> reference = ReadAll(*open(), 1 << 20, false);
    // The sizes straddle the MP3 frame: 4608 is one 1152-sample stereo frame (1152 × 2 × 2), 4609
    // is one byte more, and 4 leaves surplus after nearly every frame.
    for (const size_t chunk : {4u, 1000u, 4608u, 4609u, 5120u, 20480u}) {
      auto s = open();
      EXPECT_EQ(ReadAll(*s, chunk, false), reference) << (isOgg ? "ogg " : "mp3 ") << chunk;
    }
  }
}

TEST(OggStreamPlugin, DecodesTheExactLengthFromMemoryAndFile) {
  const ToneParams tone{22050, 1, 900, 500};
  const std::vector<uint8_t> ogg = MakeOgg(tone);
  OggStream mem(Plugins().ogg());
  ASSERT_EQ(mem.OpenMemory(ogg.data(), ogg.size()), 0);
  EXPECT_EQ(mem.Format().channels, 1);
  EXPECT_EQ(mem.Format().sampleRate, 22050u);
  // The estimate is taken before any read and must equal the exact decoded length, 22050 × 900 /
  // 1000 × 2 = 39690 bytes.
  const uint32_t estimate = mem.DecodedSizeEstimate();
  const std::vector<uint8_t> pcm = ReadAll(mem, 5120, false);
  EXPECT_EQ(pcm.size(), 22050u * 900 / 1000 * 2);
  EXPECT_EQ(estimate, pcm.size());
  EXPECT_TRUE(HasSound(pcm));

  const std::string folder = MakeTempFolder("oggfile");
  WriteBytes(folder + "t.ogg", ogg);
  OggStream file(Plugins().ogg());
  // Opening the same bytes from a file must decode identically to the in-memory open.
  ASSERT_EQ(file.OpenFile(folder + "t.ogg"), 0);
  EXPECT_EQ(ReadAll(file, 5120, false), pcm);

  OggStream looping(Plugins().ogg());
  ASSERT_EQ(looping.OpenMemory(ogg.data(), ogg.size()), 0);
  // A limit of two plays plus one chunk makes ReadAll keep going until the second pass is
  // complete.
  const std::vector<uint8_t> twice = ReadAll(looping, 5120, true, 2 * pcm.size() + 5120);
  EXPECT_FALSE(looping.AtEnd());
  ASSERT_GE(twice.size(), 2 * pcm.size());
  // The second copy, starting at offset pcm.size(), must match the first sample for sample.
  EXPECT_TRUE(
      std::equal(pcm.begin(), pcm.end(), twice.begin() + static_cast<ptrdiff_t>(pcm.size())))
      << "a replay starts again at the first sample";
  std::filesystem::remove_all(folder);
}

// Suspend lets go of the file; resume picks up where it stopped, or ends the
// stream when the file is gone or changed.
TEST(StreamSuspend, ResumeContinuesOrEndsWhenTheFileChanged) {
  const std::vector<uint8_t> mp3 = MakeMp3({22050, 2, 800, 440});
  const std::vector<uint8_t> ogg = MakeOgg({22050, 2, 800, 440});
  // kShortened rewrites the file with only its first 200 bytes.
  enum Change { kNone, kRemoved, kShortened };
  for (const bool isOgg : {false, true}) {
    for (const Change change : {kNone, kRemoved, kShortened}) {
      SCOPED_TRACE(std::string(isOgg ? "ogg " : "mp3 ") + std::to_string(change));
      const std::string folder = MakeTempFolder("suspend");
      const std::string path = folder + (isOgg ? "a.ogg" : "a.mp3");
      const std::vector<uint8_t>& bytes = isOgg ? ogg : mp3;
      WriteBytes(path, bytes);
      std::unique_ptr<AudioStream> s;
      if (isOgg) {
        auto o = std::make_unique<OggStream>(Plugins().ogg());
        ASSERT_EQ(o->OpenFile(path), 0);
        s = std::move(o);
      } else {
        auto m = std::make_unique<Mp3Stream>(Plugins().mp3());
        ASSERT_EQ(m->OpenFile(path), 0);
        s = std::move(m);
      }
      // The reference comes from an in-memory decode of the same bytes, untouched by suspending or
      // by changes to the file.
      std::vector<uint8_t> reference;
      {
        Mp3Stream m(Plugins().mp3());
        OggStream o(Plugins().ogg());
        if (isOgg) {
          o.OpenMemory(bytes.data(), bytes.size());
          reference = ReadAll(o, 4096, false);
        } else {
          m.OpenMemory(bytes.data(), bytes.size());
          reference = ReadAll(m, 4096, false);
        }
      }
      std::vector<uint8_t> buffer(4096 + kStreamReadSlack);
      // One full read before suspending gives resume a position to continue from.
      ASSERT_EQ(s->Read(buffer.data(), 4096, false), 4096u);
      std::vector<uint8_t> played(buffer.begin(), buffer.begin() + 4096);
      s->Suspend();
      if (!isOgg) {
        // Prefilling with 0x55 makes a zero at buffer[0] proof that the suspended read wrote
        // silence.
        buffer.assign(buffer.size(), 0x55);
        EXPECT_EQ(s->Read(buffer.data(), 512, false), 512u);
        EXPECT_EQ(buffer[0], 0) << "a suspended stream reads silence";
      }
      // The file changes between Suspend and Resume, while the stream has let go of it.
      if (change == kRemoved) std::filesystem::remove(path);
      if (change == kShortened)
        WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 200));
      s->Resume();
      const std::vector<uint8_t> rest = ReadAll(*s, 4096, false);
      // The silent suspended read is not part of played, so matching the reference shows it
      // consumed no audio and resume continued at the 4096th byte.
      if (change == kNone) {
        played.insert(played.end(), rest.begin(), rest.end());
        EXPECT_EQ(played, reference);
      } else {
        EXPECT_TRUE(s->AtEnd());
        EXPECT_LT(rest.size(), 4096u);
      }
      std::filesystem::remove_all(folder);
    }
  }
}

// Damaged input plays as silence or ends early, and never reads out of bounds
// (the sanitizers watch); with the loop flag every read still returns.
TEST(StreamDamage, CorruptAndTruncatedFilesEndOrPlaySilence) {
  const std::vector<uint8_t> mp3 = MakeMp3({22050, 1, 400, 440});
  const std::vector<uint8_t> ogg = MakeOgg({22050, 1, 400, 440});
  // Each damage takes the encoded file by value and returns the damaged copy, so one table serves
  // both formats.
  struct Damage {
    const char* name;
    std::vector<uint8_t> (*apply)(std::vector<uint8_t>);
  };
  const Damage damages[] = {
      {"empty", [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; }},
      {"three bytes",
       [](std::vector<uint8_t> v) {
         v.resize(3);
         return v;
       }},
      {"one header",
       [](std::vector<uint8_t> v) {
         v.resize(4);
         return v;
       }},
      {"cut in a frame",
       [](std::vector<uint8_t> v) {
         v.resize(v.size() / 2 + 37);
         return v;
       }},
      {"noise inside",
       [](std::vector<uint8_t> v) {
         // Overwrites the middle third with a pattern computed from each byte's index.
         for (size_t i = v.size() / 3; i < v.size() * 2 / 3; ++i)
           v[i] = static_cast<uint8_t>(i * 131 + 7);
         return v;
       }},
      {"zeroed middle",
       [](std::vector<uint8_t> v) {
         // Zeroes everything from a quarter in to 50 bytes before the end, leaving the file's
         // start and its last 50 bytes intact.
         std::fill(v.begin() + static_cast<ptrdiff_t>(v.size() / 4), v.end() - 50, 0);
         return v;
       }},
      {"all noise",
       [](std::vector<uint8_t> v) {
         for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
         return v;
       }},
  };
  for (const Damage& d : damages) {
    for (const bool loop : {false, true}) {
      SCOPED_TRACE(std::string(d.name) + (loop ? " looping" : ""));
      // Copied to an exactly sized buffer: a cut vector keeps its capacity,
      // in which the address sanitizer would not see a read past the end.
      const std::vector<uint8_t> cutMp3 = d.apply(mp3);
      const std::unique_ptr<uint8_t[]> badMp3 = ExactCopy(cutMp3);
      Mp3Stream m(Plugins().mp3());
      // The open result is ignored: damaged input may fail to open, and only the bounded reads
      // afterwards are checked.
      m.OpenMemory(badMp3.get(), cutMp3.size());
      // Four seconds of 22050 Hz mono 16-bit audio, 4 × 22050 × 2 = 176400 bytes, far beyond the
      // 400 ms tone, so looping reads are cut off here.
      const size_t mp3Limit = 4 * 22050 * 2;
      EXPECT_LE(ReadAll(m, 5120, loop, mp3Limit).size(), mp3Limit + 5120);

      const std::vector<uint8_t> cutOgg = d.apply(ogg);
      const std::unique_ptr<uint8_t[]> badOgg = ExactCopy(cutOgg);
      OggStream o(Plugins().ogg());
      o.OpenMemory(badOgg.get(), cutOgg.size());
      // The OGG stream uses the same limit, since its tone has the same rate and channel count.
      EXPECT_LE(ReadAll(o, 5120, loop, mp3Limit).size(), mp3Limit + 5120);
    }
  }
}

// A scripted OGG decoder: `total` bytes of a counting pattern, each call
// writing up to room + overshoot, and reporting the end in the same call that
// wrote the last byte.
struct OggScript {
  // Bytes the script produces in one play.
  size_t total;
  // Extra bytes each call may write beyond the room it was given.
  size_t overshoot;
  // Bytes produced so far in the current play; replay sets it back to zero.
  size_t position = 0;
  // Counts calls to replay.
  int replays = 0;
};
// The script the decoder functions act on; create hands it out as the handle, so each test points
// it at a local script before building a stream and clears it afterwards.
OggScript* g_script = nullptr;
// The format block pcmFormat returns for every scripted stream.
const uint8_t kFakeFormat[18] = {1, 0, 2, 0, 0x22, 0x56, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0, 0, 0};

// A decoder table whose functions are capture-free lambdas, which convert to plain function
// pointers and reach their state only through g_script or the handle.
OggDecoder ScriptedOgg() {
  OggDecoder d;
  d.library = &g_script;  // any non-null value: the table is "loaded"
  d.create = [](void*) -> void* { return g_script; };
  d.free = [](void*) {};
  d.inputMemory = [](void*, const void*, uint32_t, int) { return 0; };
  // Reports zero bytes of PCM and success on every call.
  d.pcmSize = [](void*, uint32_t* size) { return *size = 0, 0; };
  d.pcmFormat = [](void*) { return kFakeFormat; };
  d.processFrame = [](void* h, void* dst, int room, int) {
    auto* s = static_cast<OggScript*>(h);
    // Writes what is left of total, capped at room + overshoot: with total 5000, overshoot 1000
    // and room 4000, one call writes all 5000 bytes, 1000 of them past the room.
    const size_t n = std::min(s->total - s->position, static_cast<size_t>(room) + s->overshoot);
    for (size_t i = 0; i < n; ++i)
      static_cast<uint8_t*>(dst)[i] = static_cast<uint8_t>(s->position + i);
    s->position += n;
    return static_cast<int>(n);
  };
  d.eof = [](void* h) {
    auto* s = static_cast<OggScript*>(h);
    // The end is reported as soon as the last byte is written, in the same call that wrote it.
    return s->position >= s->total ? 1 : 0;
  };
  d.replay = [](void* h) {
    auto* s = static_cast<OggScript*>(h);
    s->position = 0;
    ++s->replays;
    return 0;
  };
  return d;
}

TEST(OggStreamScripted, TheEndIsSeenOnlyAfterTheOverflowIsPlayed) {
  struct Case {
    size_t total, overshoot;
    std::vector<size_t> reads;     // request sizes
    std::vector<size_t> returned;  // bytes each read returns
    std::vector<bool> endAfter;    // end flag after each read
  };
  const Case cases[] = {
      // The last call overshoots by 1000 and hits the end: the end waits for
      // the surplus to be delivered.
      {5000, 1000, {4000, 4000, 4000}, {4000, 1000, 0}, {false, true, true}},
      // The surplus alone satisfies the next read: still not the end.
      {5000, 3000, {2000, 1000, 2000, 10}, {2000, 1000, 2000, 0}, {false, false, false, true}},
      // No overshoot: the stream ends within the read that hits the end.
      {5000, 0, {4000, 4000}, {4000, 1000}, {false, true}},
      // Nothing at all.
      {0, 0, {4000}, {0}, {true}},
  };
  for (const Case& c : cases) {
    // position and replays start at their defaults of zero.
    OggScript script{c.total, c.overshoot};
    g_script = &script;
    const OggDecoder decoder = ScriptedOgg();
    OggStream s(decoder);
    // The scripted inputMemory ignores its arguments, so a null, empty input still opens.
    ASSERT_EQ(s.OpenMemory(nullptr, 0), 0);
    std::vector<uint8_t> buffer(8192 + kStreamReadSlack);
    size_t offset = 0;
    for (size_t i = 0; i < c.reads.size(); ++i) {
      const size_t got = s.Read(buffer.data(), c.reads[i], false);
      EXPECT_EQ(got, c.returned[i]) << "read " << i << " of total " << c.total;
      EXPECT_EQ(s.AtEnd(), c.endAfter[i]) << "read " << i << " of total " << c.total;
      // offset counts bytes delivered so far, so the counting pattern must continue without a gap
      // across reads.
      for (size_t k = 0; k < got; ++k) ASSERT_EQ(buffer[k], static_cast<uint8_t>(offset + k));
      offset += got;
    }
  }
  g_script = nullptr;
}

TEST(OggStreamScripted, LoopingReplaysButAStreamWithNothingFinishes) {
  for (const size_t total : {3000u, 0u}) {
    OggScript script{total, 500};
    g_script = &script;
    const OggDecoder decoder = ScriptedOgg();
    OggStream s(decoder);
    ASSERT_EQ(s.OpenMemory(nullptr, 0), 0);
    std::vector<uint8_t> buffer(10000 + kStreamReadSlack);
    // One looping read of 10000 from a 3000-byte play needs four plays, 12000 bytes, hence three
    // replays after the first pass.
    const size_t got = s.Read(buffer.data(), 10000, true);
    if (total > 0) {
      EXPECT_EQ(got, 10000u);
      EXPECT_EQ(script.replays, 3);
      EXPECT_FALSE(s.AtEnd());
    } else {
      // An empty play must not spin: the read returns nothing, ends the stream and replays at most
      // once.
      EXPECT_EQ(got, 0u);
      EXPECT_TRUE(s.AtEnd());
      EXPECT_LE(script.replays, 1);
    }
  }
  g_script = nullptr;
}

// A scripted MP3 decoder whose frames are all accepted but decode to nothing.
TEST(Mp3StreamScripted, ALoopingStreamWhoseStartYieldsNoAudioEnds) {
  // A zeroed instance whose channel, rate and frame-length fields are set at the kMp3…Offset byte
  // offsets, divided by four to index 32-bit words.
  static uint32_t instance[32] = {};
  instance[kMp3ChannelsOffset / 4] = 2;
  instance[kMp3SampleRateOffset / 4] = 22050;
  instance[kMp3FrameLengthOffset / 4] = 100;
  Mp3Decoder d;
  d.library = instance;
  d.create = [](const uint8_t*) -> void* { return instance; };
  // predecode and decode return 0 for every frame, so the all-0xFF input opens but produces no
  // samples.
  d.predecode = [](void*, const uint8_t*) { return 0; };
  d.decode = [](void*, int16_t*, const uint8_t*, int) { return 0; };
  d.destroy = [](void*) {};
  const std::vector<uint8_t> data(1000, 0xFF);
  Mp3Stream s(d);
  ASSERT_EQ(s.OpenMemory(data.data(), data.size()), 0);
  std::vector<uint8_t> buffer(4096 + kStreamReadSlack);
  // A looping read over input that yields no audio must end the stream rather than replay forever.
  EXPECT_EQ(s.Read(buffer.data(), 4096, true), 0u);
  EXPECT_TRUE(s.AtEnd());
}

TEST(StreamPlugins, AMissingPluginGivesAnEndedStream) {
  // Default-constructed tables have no library loaded.
  const Mp3Decoder noMp3;
  const OggDecoder noOgg;
  const std::vector<uint8_t> mp3 = MakeMp3({22050, 1, 200, 440});
  Mp3Stream m(noMp3);
  // The MP3 open must return exactly 1; the OGG open only has to return non-zero.
  EXPECT_EQ(m.OpenMemory(mp3.data(), mp3.size()), 1);
  OggStream o(noOgg);
  EXPECT_NE(o.OpenMemory(mp3.data(), mp3.size()), 0);
  std::vector<uint8_t> buffer(1024 + kStreamReadSlack);
  EXPECT_EQ(m.Read(buffer.data(), 1024, true), 0u);
  EXPECT_EQ(o.Read(buffer.data(), 1024, true), 0u);
  EXPECT_TRUE(m.AtEnd());
  EXPECT_TRUE(o.AtEnd());
}

}  // namespace
