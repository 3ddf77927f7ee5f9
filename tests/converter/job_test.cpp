/*
 * Drives the conversion job, CConvFileMake, over small source trees written into temporary
 * folders, mostly the fixture game from BuildSmallGame. Most tests replace the job's
 * ConversionServices with recorders that capture every pack member, the entry count announced when
 * a pack opens, whether the pack was finished, and each picture handed to the image encoder.
 * Others keep the default services and read the written packs back with PackReader. A job is built
 * from JobParams, name rules and services, run with Start and Wait, and then its Report, Progress
 * and Scan are read. The cases cover member order, stage switches, damaged input, independence
 * from the worker count, refused packs, stopping or destroying a running job, and the 63-byte
 * entry-name limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "common/pack_reader.h"
#include "converter/pipeline/conv_file_make.h"
#include "converter/pipeline/game_rules.h"
#include "source_fixture.h"

namespace ferrule {
namespace {

using testing::Bytes;

struct Member {
  std::string name;
  size_t size;
  bool compress;
  Bytes bytes;
  // Defaulted equality lets whole member lists, bytes included, be compared between runs.
  bool operator==(const Member&) const = default;
};

// Records what the job hands to the writers.
struct Recorder {
  std::map<std::string, std::vector<Member>> packs;  // by host path
  // Entry count passed to openPack, keyed by the same host path.
  std::map<std::string, uint32_t> announced;
  std::map<std::string, bool> finished;
  std::mutex picturesLock;  // records are made on the workers
  std::vector<RawPicture> pictures;
};

// A pack writer that records each member under its path in the Recorder and never fails.
class RecordingPack : public PackOutput {
 public:
  RecordingPack(Recorder* r, std::string path) : r_(r), path_(std::move(path)) {}
  bool Add(const std::string& name, const uint8_t* data, size_t size, bool compress) override {
    // Keeps a copy of the bytes and reports success every time.
    r_->packs[path_].push_back({name, size, compress, Bytes(data, data + size)});
    return true;
  }
  bool Finish() override {
    r_->finished[path_] = true;
    return true;
  }
  int WriteError() const override { return 0; }

 private:
  Recorder* r_;
  std::string path_;
};

ConversionServices RecordingServices(Recorder* r) {
  ConversionServices s;
  // Every path gets its own recorder, keyed by the path the job asked for.
  s.openPack = [r](const std::string& path, uint32_t entries) {
    r->announced[path] = entries;
    return std::make_unique<RecordingPack>(r, path);
  };
  s.makeImageRecord = [r](const RawPicture& p, int quality) {
    {
      std::lock_guard<std::mutex> guard(r->picturesLock);
      r->pictures.push_back(p);
    }
    // The record is a 5-byte header of width, height, channels, trim and quality, each cut to one
    // byte, followed by the pixels, so any change in what the job passes shows up in the pack
    // bytes.
    Bytes record(5 + p.pixels.size());
    record[0] = static_cast<uint8_t>(p.width);
    record[1] = static_cast<uint8_t>(p.height);
    record[2] = static_cast<uint8_t>(p.channels);
    record[3] = static_cast<uint8_t>(p.trim);
    record[4] = static_cast<uint8_t>(quality);
    std::copy(p.pixels.begin(), p.pixels.end(), record.begin() + 5);
    return record;
  };
  // The chip record carries only the scale, so a test can see the percentage the chip was made at.
  s.makeChipRecord = [](int scale) { return Bytes{'C', static_cast<uint8_t>(scale)}; };
  return s;
}

// Only the two folders are set; stage switches, scale and worker count keep the JobParams
// defaults.
JobParams Params(const std::string& source, const std::string& output) {
  JobParams p;
  p.sourceFolder = source;
  p.outputRoot = output;
  return p;
}

std::unique_ptr<CConvFileMake> RunJob(const JobParams& params, Recorder* r) {
  // The rules list "hin" as the only code, which makes hin_01 the one sprite in the fixture.
  auto job = std::make_unique<CConvFileMake>(params, NameRules{{"hin"}, {}}, RecordingServices(r));
  job->Start();
  // The job is returned after Wait so its report and counters can still be read.
  job->Wait();
  EXPECT_TRUE(job->Done());
  return job;
}

TEST(ConversionJob, PackHoldsChipThenTheTreeInWalkOrder) {
  testing::TempFolder source, output;
  testing::BuildSmallGame(source);
  Recorder r;
  JobParams params = Params(source.path(), output.path());
  // With music and voices off, the graphics pack is the only pack written.
  params.doMusic = params.doVoices = 0;
  auto job = RunJob(params, &r);

  const std::string packPath = output.path() + "/data/grpack_v.mlz";
  ASSERT_EQ(r.packs.count(packPath), 1u);
  const auto& members = r.packs[packPath];
  const struct {
    const char* name;
    bool compress;
  } expected[] = {
      {"chip.rbp", true},
      {"bg\\bg01.rbp", false},
      {"bg\\sub\\ev01.rbp", false},
      {"", false},  // bg\zz.TQZ is damaged: an empty entry keeps the count
      {"eff.rbp", false},
      {"hin_01.rbp", false},
      {"scr\\a.mes", true},
      {"scr\\empty.mes", true},
      {"world.MAP", true},
  };
  ASSERT_EQ(members.size(), std::size(expected));
  // Announced and added counts must agree, which the empty entry for the damaged file keeps true.
  EXPECT_EQ(r.announced[packPath], std::size(expected));
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(members[i].name, expected[i].name) << i;
    EXPECT_EQ(members[i].compress, expected[i].compress) << i;
  }
  EXPECT_TRUE(r.finished[packPath]);
  // 80 is the default scale, since Params sets none.
  EXPECT_EQ(members[0].bytes, (Bytes{'C', 80}));
  EXPECT_EQ(members[7].size, 0u);  // the empty script

  // Pictures: bg01 keyed average (24-bit), eff gets alpha from its key, the
  // sprite is trimmed (64 wide, fully opaque: no trim), all at 80 %.
  ASSERT_EQ(r.pictures.size(), 4u);
  // A width of 32 against a virtual width of 40 is the 80 % scale applied to bg01.
  EXPECT_EQ(r.pictures[0].width, 32u);
  EXPECT_EQ(r.pictures[0].channels, 3u);
  EXPECT_EQ(r.pictures[0].virtualWidth, 40u);
  EXPECT_EQ(r.pictures[2].channels, 4u);  // eff
  EXPECT_EQ(r.pictures[2].pixels[3], 0);  // all key: transparent
  EXPECT_EQ(r.pictures[3].channels, 4u);  // hin_01

  const JobReport& report = job->Report();
  EXPECT_EQ(report.pictures, 4);
  EXPECT_EQ(report.scripts, 3);
  ASSERT_EQ(report.skipped.size(), 1u);
  EXPECT_EQ(report.skipped[0].name, "bg\\zz.TQZ");
  const JobProgress progress = job->Progress();
  // processed and total count pack entries, nine here, the damaged one included.
  EXPECT_EQ(progress.processed, 9);
  EXPECT_EQ(progress.total, 9);
  EXPECT_TRUE(progress.done);

  // Scan counters: 7 pictures (startup.TQZ left out) and the map; 2 scripts.
  EXPECT_EQ(job->Scan().picturesAndMaps, 6);
  EXPECT_EQ(job->Scan().scripts, 2);
  EXPECT_EQ(job->Scan().nodes.size(), 18u);  // every file, whatever its kind
}

TEST(ConversionJob, StageSwitchesAndOutputNames) {
  testing::TempFolder source;
  testing::BuildSmallGame(source);
  // Each case runs against the same source in a fresh output folder; the data, bgm and se folders
  // are expected even with every stage off.
  struct Case {
    const char* name;
    int images, music, voices, scale, encoder;
    std::vector<std::string> files;  // present under the output root
    std::vector<std::string> absent;
  } cases[] = {
      {"all off",
       0,
       0,
       0,
       80,
       0,
       {"data", "data/bgm", "data/se"},
       {"data/grpack_v.mlz", "data/bgm/000.mp3"}},
      {"music mp3", 0, 1, 0, 80, 0, {"data/bgm/000.mp3", "data/se/000.mp3"}, {"data/bgm/001.mp3"}},
      {"music ogg", 0, 1, 0, 80, 1, {"data/bgm/000.ogg", "data/se/000.ogg"}, {"data/bgm/000.mp3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder output;
    Recorder r;
    JobParams p = Params(source.path(), output.path());
    p.doImages = c.images;
    p.doMusic = c.music;
    p.doVoices = c.voices;
    p.scalePercent = c.scale;
    // Encoder 0 writes .mp3 files and 1 writes .ogg files.
    p.encoder = c.encoder;
    auto job = RunJob(p, &r);
    for (const auto& f : c.files)
      EXPECT_TRUE(std::filesystem::exists(output.path() + "/" + f)) << f;
    for (const auto& f : c.absent)
      EXPECT_FALSE(std::filesystem::exists(output.path() + "/" + f)) << f;
    if (c.music) {
      EXPECT_EQ(job->Report().music, 1);
      EXPECT_EQ(job->Report().effects, 1);
      // More than 100 bytes shows the encoder wrote audio, not merely created the file.
      EXPECT_GT(std::filesystem::file_size(output.path() + "/" + c.files[0]), 100u);
    }
    if (!c.images) {
      // With images off no pack is opened at all, not even an empty one.
      EXPECT_TRUE(r.packs.empty());
    }
  }
}

TEST(ConversionJob, VoicePackKeepsEveryIndexEntry) {
  testing::TempFolder source, output;
  testing::BuildSmallGame(source);
  Recorder r;
  JobParams p = Params(source.path(), output.path());
  p.doImages = p.doMusic = 0;
  auto job = RunJob(p, &r);
  // The fixture's voice index has three entries of which only the middle one converts; the others
  // remain as unnamed empty entries, so the pack's count equals the index's.
  const auto& members = r.packs[output.path() + "/data/voice.mlz"];
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].name, "");
  EXPECT_EQ(members[1].name, "VOICE\\hin0001.mp3");
  EXPECT_GT(members[1].size, 100u);
  // The mp3 voice is stored without pack compression.
  EXPECT_FALSE(members[1].compress);
  EXPECT_EQ(members[2].name, "");
  EXPECT_EQ(job->Report().voices, 1);
  EXPECT_EQ(job->Progress().total, 3);
  EXPECT_EQ(job->Progress().processed, 3);
}

// A voice index of entries (name, offset) followed by data bytes.
Bytes VoiceIndex(uint32_t count, const std::vector<std::pair<std::string, uint32_t>>& entries,
                 size_t dataBytes) {
  // Layout: a 4-byte count in host order, then one 64-byte entry per pair with the name
  // zero-padded in the first 60 bytes and the offset at byte 60; the count is written as given, so
  // it can disagree with the entries.
  Bytes b(4, 0);
  std::memcpy(b.data(), &count, 4);
  for (const auto& [name, offset] : entries) {
    Bytes e(64, 0);
    // A name of 60 bytes or more fills the field with no terminating zero.
    std::memcpy(e.data(), name.data(), std::min<size_t>(name.size(), 60));
    std::memcpy(&e[60], &offset, 4);
    b.insert(b.end(), e.begin(), e.end());
  }
  b.resize(b.size() + dataBytes, 0);
  return b;
}

TEST(ConversionJob, DamagedVoiceIndexIsSkippedAndNamed) {
  const std::string longName = std::string(56, 'n') + ".pcm";  // 60 bytes, no terminator
  const struct {
    const char* name;
    Bytes index;
    size_t entries;       // in the voice pack; 0 = no pack
    const char* skipped;  // named in the report
  } cases[] = {
      {"count larger than the file", VoiceIndex(1000000, {{"a.pcm", 200}}, 0), 0,
       "AdvData\\voice.dat"},
      {"offset beyond its file", VoiceIndex(2, {{"a.pcm", 100000}, {"b.pcm", 99999}}, 10), 2,
       "a.pcm"},
      {"name without terminator", VoiceIndex(1, {{longName, 100000}}, 0), 1,
       "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn.pcm"},
  };
  // Where the index itself cannot be trusted the whole file is skipped and named, with no pack
  // made; otherwise the pack keeps one empty entry per index entry and the bad entry is named.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder source, output;
    source.Write("QUARTO.EXE", std::string("x"));
    source.Write("AdvData\\voice.dat", c.index);
    Recorder r;
    JobParams p = Params(source.path(), output.path());
    p.doImages = p.doMusic = 0;
    auto job = RunJob(p, &r);
    const auto& members = r.packs[output.path() + "/data/voice.mlz"];
    EXPECT_EQ(members.size(), c.entries);
    // No voice converts in any case, so every entry is empty.
    for (const auto& m : members) EXPECT_EQ(m.size, 0u);
    ASSERT_FALSE(job->Report().skipped.empty());
    EXPECT_EQ(job->Report().skipped[0].name, c.skipped);
  }
}

TEST(ConversionJob, TreeWithoutPicturesGivesOnlyTheChip) {
  testing::TempFolder source, output;
  source.Write("QUARTO.EXE", std::string("x"));
  source.Write("startup.TQZ", testing::SolidTqz(8, 8, {1, 2, 3}));
  Recorder r;
  JobParams p = Params(source.path(), output.path());
  p.scalePercent = 40;
  RunJob(p, &r);
  // startup.TQZ is left out, so only the chip remains, made at the 40 % given; this pack is
  // grpack.mlz, not grpack_v.mlz.
  const auto& members = r.packs[output.path() + "/data/grpack.mlz"];
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].name, "chip.rbp");
  EXPECT_EQ(members[0].bytes, (Bytes{'C', 40}));
}

// Reads the whole file; a missing file gives an empty vector.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(ConversionJob, WorkersDoNotChangeTheOutput) {
  testing::TempFolder source;
  testing::BuildSmallGame(source);
  // Pictures of distinct sizes and colours and tracks of distinct lengths give records that
  // differ, so any reordering between workers changes the compared output.
  for (int i = 0; i < 12; ++i) {
    source.Write(
        "many\\p" + std::to_string(i) + ".tqz",
        testing::SolidTqz(static_cast<uint16_t>(30 + i), 17, {static_cast<uint8_t>(i), 2, 3}));
  }
  for (int n = 2; n < 6; ++n) {
    source.Write("AdvData\\MUSIC\\00" + std::to_string(n) + ".pcm",
                 testing::PlainGameSound(1, 22050, 2000 + 500 * n));
  }
  std::vector<Member> pictures, voices;
  std::vector<Bytes> music;
  for (int workers : {1, 2, 5}) {
    SCOPED_TRACE(workers);
    testing::TempFolder output;
    Recorder r;
    JobParams p = Params(source.path(), output.path());
    p.workers = workers;
    RunJob(p, &r);
    const auto& packed = r.packs[output.path() + "/data/grpack_v.mlz"];
    const auto& spoken = r.packs[output.path() + "/data/voice.mlz"];
    std::vector<Bytes> files;
    // Track 000 comes from the fixture and 002 to 005 from the loop above; 001 has no source and
    // reads back empty in every run.
    for (int n = 0; n < 6; ++n) {
      files.push_back(ReadAll(output.path() + "/data/bgm/00" + std::to_string(n) + ".mp3"));
    }
    if (workers == 1) {
      // The one-worker run is the baseline: 21 picture-pack members are the fixture's nine plus
      // the twelve added.
      pictures = packed;
      voices = spoken;
      music = files;
      ASSERT_EQ(pictures.size(), 21u);
      ASSERT_EQ(voices.size(), 3u);
      EXPECT_FALSE(music[5].empty());
    } else {
      // Members compare together with their bytes, so order, names, flags and content must all
      // match.
      EXPECT_EQ(packed, pictures);
      EXPECT_EQ(spoken, voices);
      EXPECT_EQ(files, music);
    }
  }
}

// A pack that cannot be created is reported and its stage given up; the
// stages queued behind it still run to the end, whatever the worker count.
TEST(ConversionJob, PackThatCannotBeCreatedLeavesTheOtherStages) {
  testing::TempFolder source;
  testing::BuildSmallGame(source);
  const struct {
    const char* refused;  // as reported
    const char* refusedPath;
    const char* kept;
  } cases[] = {
      {"data\\grpack_v.mlz", "/data/grpack_v.mlz", "/data/voice.mlz"},
      {"data\\voice.mlz", "/data/voice.mlz", "/data/grpack_v.mlz"},
  };
  for (const auto& c : cases) {
    for (int workers : {1, 2}) {
      SCOPED_TRACE(std::string(c.refused) + " workers " + std::to_string(workers));
      testing::TempFolder output;
      Recorder r;
      ConversionServices services = RecordingServices(&r);
      const std::string refusedPath = output.path() + c.refusedPath;
      // The old openPack is copied into the lambda before it is replaced; capturing
      // services.openPack by reference instead would make the new function call itself.
      services.openPack = [&, open = services.openPack](const std::string& path, uint32_t n) {
        return path == refusedPath ? nullptr : open(path, n);
      };
      JobParams p = Params(source.path(), output.path());
      p.workers = workers;
      CConvFileMake job(p, NameRules{{"hin"}, {}}, std::move(services));
      job.Start();
      job.Wait();
      ASSERT_TRUE(job.Done());
      const JobReport& report = job.Report();
      ASSERT_EQ(report.failures.size(), 1u);
      // Failures name the pack relative to the output root, with backslashes.
      EXPECT_EQ(report.failures[0].name, c.refused);
      EXPECT_EQ(report.failures[0].reason, "pack could not be created");
      EXPECT_EQ(r.packs.count(refusedPath), 0u);
      EXPECT_TRUE(r.finished[output.path() + c.kept]);
      EXPECT_EQ(report.music, 1);
      EXPECT_EQ(report.effects, 1);
      const JobProgress progress = job.Progress();
      // Even with a stage given up, progress reaches its total.
      EXPECT_EQ(progress.processed, progress.total);
    }
  }
}

// The game's "gamedata.cfg" decides which names are character sprites, and is
// copied into the data folder, where the player reads it.
TEST(ConversionJob, GameDataOverridesSetTheRulesAndTravel) {
  // CODE01 under [SPRITE_CODES] makes zzq a sprite code.
  const std::string cfg = "[SPRITE_CODES]\r\nCODE01=zzq\r\n";
  const struct {
    const char* name;
    bool withCfg;
    uint32_t width;  // of the transparent 80-wide sprite at 80 %
  } cases[] = {
      {"built-in codes", false, 64}, {"overridden code", true, 16},  // trimmed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempFolder source, output;
    source.Write("QUARTO.EXE", std::string("x"));
    // An 80×10 picture whose fourth channel is 0 everywhere: as a plain picture it is scaled to
    // 64, as a sprite it is trimmed to 16.
    source.Write("zzq_01.TQZ", testing::SolidTqz(80, 10, {1, 2, 3, 0}));
    if (c.withCfg) source.Write("gamedata.cfg", cfg);
    Recorder r;
    JobParams p = Params(source.path(), output.path());
    p.doMusic = p.doVoices = 0;
    // Unlike RunJob, the rules here are loaded from the source folder.
    CConvFileMake job(p, LoadNameRules(source.path()), RecordingServices(&r));
    job.Start();
    job.Wait();
    ASSERT_EQ(r.pictures.size(), 1u);
    EXPECT_EQ(r.pictures[0].width, c.width);
    const std::string copied = output.path() + "/data/gamedata.cfg";
    // The cfg is copied only when the source has one, and then byte for byte.
    EXPECT_EQ(std::filesystem::exists(copied), c.withCfg);
    if (c.withCfg) {
      EXPECT_EQ(ReadAll(copied), Bytes(cfg.begin(), cfg.end()));
    }
    EXPECT_TRUE(job.Report().failures.empty());
    // Nothing is left under a temporary name.
    for (const auto& f : std::filesystem::directory_iterator(output.path() + "/data")) {
      EXPECT_EQ(f.path().filename().string().find(".tmp"), std::string::npos) << f.path();
    }
  }
}

// A pack entry's name holds at most 63 bytes. A member whose name is longer
// (a picture under a deep folder, a long voice name) is left out and named,
// and everything else still reaches a finished pack; the counts hold only
// what was added. Names of exactly 63 bytes still fit.
TEST(ConversionJob, OverlongMemberNameLosesOnlyThatMember) {
  testing::TempFolder source;
  testing::BuildSmallGame(source);
  // A 12-byte folder prefix, 45 letters and \p.rbp make 63; one more letter makes 64, and the
  // 48-letter folder with \bg01.rbp makes 69.
  const std::string fits = "AdvData\\grp\\" + std::string(45, 'f') + "\\p.TQZ";     // 63 as .rbp
  const std::string tooLong = "AdvData\\grp\\" + std::string(46, 'g') + "\\p.TQZ";  // 64
  const std::string deep = "AdvData\\grp\\" + std::string(48, 'h') + "\\bg01.TQZ";  // 69
  for (const std::string& name : {fits, tooLong, deep}) {
    source.Write(name, testing::SolidTqz(16, 16, {1, 2, 3}));
  }
  // Voices "VOICE\" + 57 bytes fits, + 58 does not.
  const std::string voiceFits = std::string(53, 'a') + ".pcm";
  const std::string voiceTooLong = std::string(54, 'b') + ".pcm";
  const Bytes sound = testing::PlainGameSound(1, 22050, 2000);
  Bytes index(4, 0);
  // Sets the count to 2 through its lowest byte.
  index[0] = 2;
  for (uint32_t i = 0; i < 2; ++i) {
    Bytes e(64, 0);
    const std::string& n = i == 0 ? voiceFits : voiceTooLong;
    std::memcpy(e.data(), n.data(), n.size());
    // Each offset skips the 4-byte count and the two 64-byte entries, then i whole sounds, so
    // entry 1 points at 132 + sound.size(), the second copy appended below.
    const uint32_t offset = static_cast<uint32_t>(4 + 2 * 64 + i * sound.size());
    std::memcpy(&e[60], &offset, 4);
    index.insert(index.end(), e.begin(), e.end());
  }
  for (int i = 0; i < 2; ++i) index.insert(index.end(), sound.begin(), sound.end());
  source.Write("AdvData\\voice.dat", index);

  testing::TempFolder output;
  JobParams p = Params(source.path(), output.path());
  p.doMusic = 0;
  p.workers = 2;
  // Real services here, so the packs on disk can be read back.
  CConvFileMake job(p, NameRules{{"hin"}, {}}, DefaultConversionServices());
  job.Start();
  job.Wait();
  ASSERT_TRUE(job.Done());
  const JobReport& report = job.Report();
  EXPECT_TRUE(report.failures.empty());
  EXPECT_EQ(report.pictures, 5);  // the small game's four and the 63-byte one
  EXPECT_EQ(report.scripts, 3);
  EXPECT_EQ(report.voices, 1);
  std::vector<std::string> skipped;
  for (const auto& item : report.skipped) {
    // Only skips for the name limit are collected, in report order.
    if (item.reason.find("64 bytes") != std::string::npos) skipped.push_back(item.name);
  }
  EXPECT_EQ(skipped, (std::vector<std::string>{tooLong, deep, voiceTooLong}));

  const struct {
    const char* pack;
    size_t entries;
    size_t named;  // the others are the empty entries of left-out members
    std::vector<std::string> present;
  } packs[] = {
      {"/data/grpack_v.mlz",
       12,
       9,
       {"chip.rbp", "bg\\bg01.rbp", "world.MAP",
        "AdvData\\grp\\" + std::string(45, 'f') + "\\p.rbp"}},
      {"/data/voice.mlz", 2, 1, {"VOICE\\" + std::string(53, 'a') + ".mp3"}},
  };
  // grpack_v holds the fixture's nine entries plus three new; the fixture's damaged picture and
  // the two long names are empty, leaving nine named.
  for (const auto& c : packs) {
    SCOPED_TRACE(c.pack);
    PackReader reader;
    ASSERT_TRUE(reader.Open(output.path() + c.pack)) << reader.error();
    EXPECT_EQ(reader.entries().size(), c.entries);
    for (const std::string& name : c.present) {
      const PackEntry* e = reader.Find(name.c_str());
      ASSERT_NE(e, nullptr) << name;
      EXPECT_NE(PackReadEntry(reader, *e), nullptr) << name;
    }
    size_t named = 0;
    // An unnamed entry starts with a zero byte.
    for (const PackEntry& e : reader.entries()) named += e.name[0] != '\0';
    EXPECT_EQ(named, c.named);
  }
}

// A source with enough pictures that the job is still at work when it is
// stopped.
void AddManyPictures(const testing::TempFolder& source, int count) {
  for (int i = 0; i < count; ++i) {
    // Each picture differs in its first colour channel.
    source.Write("many\\p" + std::to_string(i) + ".tqz",
                 testing::SolidTqz(160, 120, {static_cast<uint8_t>(i), 90, 200}));
  }
}

// Destroying a job whose thread still runs stops the thread and waits for it
// before any of the job's members goes: the thread sanitizer and the address
// sanitizer see no access to a destroyed job, and the pack being written is
// either finished whole or not there at all, with no temporary file left.
TEST(JobLifetime, DestroyingARunningJobStopsItFirst) {
  testing::TempFolder source;
  testing::BuildSmallGame(source);
  AddManyPictures(source, 40);
  // Each delay ends the scope at a different point of the run; leaving the scope destroys the job
  // while its thread may still be working.
  for (int delayMs : {0, 1, 5, 20, 80}) {
    SCOPED_TRACE(delayMs);
    testing::TempFolder output;
    {
      JobParams p = Params(source.path(), output.path());
      p.workers = 3;
      CConvFileMake job(p, NameRules{{"hin"}, {}}, DefaultConversionServices());
      job.Start();
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    }
    // The job is already destroyed here, so only what it left on disk is inspected.
    for (const auto& f : std::filesystem::directory_iterator(output.path() + "/data")) {
      EXPECT_EQ(f.path().filename().string().find(".part"), std::string::npos) << f.path();
    }
    const std::string pack = output.path() + "/data/grpack_v.mlz";
    // The pack may be absent, but one that exists must open.
    if (std::filesystem::exists(pack)) {
      PackReader reader;
      EXPECT_TRUE(reader.Open(pack)) << reader.error();
    }
  }
}

// A stop request ends the run at the next item: the pack is given up
// unfinished, the later stages never start, the done flag stays clear and the
// thread reports its end. The third picture holds its worker until the stop
// has been requested.
TEST(JobLifetime, StopRequestEndsTheRunEarly) {
  testing::TempFolder source, output;
  testing::BuildSmallGame(source);
  AddManyPictures(source, 20);
  Recorder r;
  ConversionServices services = RecordingServices(&r);
  // Atomic because two workers can call the image service at once.
  std::atomic<int> calls{0};
  std::promise<void> reached, released;
  std::shared_future<void> release = released.get_future().share();
  // The original service is copied into the wrapper before it is replaced, as in the refused-pack
  // case.
  services.makeImageRecord = [&, make = services.makeImageRecord](const RawPicture& picture,
                                                                  int quality) {
    // The third call signals that it was reached and blocks until released, so the stop arrives
    // while a picture is in hand.
    if (++calls == 3) {
      reached.set_value();
      release.wait();
    }
    return make(picture, quality);
  };
  JobParams p = Params(source.path(), output.path());
  p.workers = 2;
  CConvFileMake job(p, NameRules{{"hin"}, {}}, std::move(services));
  job.Start();
  // Stop is requested only once the third call is inside the service, and the release comes only
  // after, so the order holds however the threads are scheduled.
  reached.get_future().wait();
  job.RequestStop();
  released.set_value();
  job.Wait();
  EXPECT_TRUE(job.Ended());
  EXPECT_FALSE(job.Done());
  // -1 is the exit code of a run that was stopped.
  EXPECT_EQ(job.ExitCode(), -1);
  const std::string pack = output.path() + "/data/grpack_v.mlz";
  EXPECT_FALSE(r.finished[pack]);
  // The unfinished pack holds only what was added before the stop.
  EXPECT_LT(r.packs[pack].size(), 5u);
  EXPECT_EQ(r.packs.count(output.path() + "/data/voice.mlz"), 0u);
  EXPECT_FALSE(std::filesystem::exists(output.path() + "/data/bgm/000.mp3"));
}

// The same through the project's own record and pack writers: the graphics
// pack must come out byte for byte the same whatever the worker count.
TEST(ConversionJob, WorkersLeaveTheRealPackByteIdentical) {
  testing::TempFolder source;
  testing::BuildSmallGame(source);
  // Widths from 24 to 59 and a different first colour make each record differ.
  for (int i = 0; i < 6; ++i) {
    source.Write("many\\p" + std::to_string(i) + ".tqz",
                 testing::SolidTqz(static_cast<uint16_t>(24 + 7 * i), 19,
                                   {static_cast<uint8_t>(40 * i), 90, 200}));
  }
  // A hin sprite with alpha 128 adds a four-channel record.
  source.Write("many\\hin_02.tqz", testing::SolidTqz(33, 21, {10, 200, 30, 128}));
  Bytes first;
  for (int workers : {1, 4}) {
    SCOPED_TRACE(workers);
    testing::TempFolder output;
    JobParams p = Params(source.path(), output.path());
    p.doMusic = p.doVoices = 0;
    p.workers = workers;
    CConvFileMake job(p, NameRules{{"hin"}, {}}, DefaultConversionServices());
    job.Start();
    job.Wait();
    EXPECT_TRUE(job.Report().failures.empty());
    // 11 pictures: the fixture's four, the six added and the sprite.
    EXPECT_EQ(job.Report().pictures, 11);
    const Bytes pack = ReadAll(output.path() + "/data/grpack_v.mlz");
    ASSERT_GT(pack.size(), 1000u);
    if (workers == 1) {
      first = pack;
    } else {
      // The whole file is compared, so headers, offsets and compressed data must match, not only
      // the members.
      EXPECT_TRUE(pack == first) << pack.size() << " bytes against " << first.size();
    }
  }
}

}  // namespace
}  // namespace ferrule
