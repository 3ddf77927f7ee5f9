// The whole sample game, generated once and read back with the reference
// readers: scripts walk and their jumps land, pictures decode at the sizes the
// screens cut from, sounds and voices are where the converter looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/game_data.h"
#include "folder_contents.h"
#include "reference_decoders.h"
#include "temp_dir.h"
#include "tools/mesasm/assembler.h"
#include "tools/mesasm/disassembler.h"
#include "common/sjis_convert.h"
#include "tools/samplegame/game_pictures.h"
#include "tools/samplegame/game_writer.h"
#include "tools/samplegame/movie_writer.h"
#include "tools/samplegame/story.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Folds letter case byte by byte; the unsigned char cast keeps Shift-JIS bytes of 0x80 and above
// from reaching tolower as negative values.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Builds the game once for the whole suite and indexes its files by game path. SetUpTestSuite must
// run before any test reads root_, report_ or files_, and TearDownTestSuite deletes the build
// folder.
class SampleGame : public testing::Test {
 protected:
  // Each file is keyed by its path relative to the build root, converted to Shift-JIS, written
  // with backslashes and lowercased, so "AdvData/GRP/system/logo.TQZ" becomes
  // "advdata\grp\system\logo.tqz".
  static void SetUpTestSuite() {
    // ctest runs every test in a process of its own, so the game is built once
    // per test: voices from tones keep that quick (speech has its own test).
    setenv("SAMPLEGAME_NO_ESPEAK", "1", 1);
    // The shared state is heap-allocated statics, freed only in TearDownTestSuite.
    root_ = new std::string(UniqueTempDir("samplegame_test"));
    report_ = new SampleGameReport(WriteSampleGame(*root_, BuiltInGameData()));
    files_ = new std::map<std::string, std::string>;
    for (const auto& e : fs::recursive_directory_iterator(*root_)) {
      if (!e.is_regular_file()) continue;
      std::string rel = fs::relative(e.path(), *root_).string();
      std::string sjis;
      // A name that does not convert is kept as UTF-8, so its file can still be found.
      if (!Utf8ToSjis(rel, &sjis)) sjis = rel;
      std::replace(sjis.begin(), sjis.end(), '/', '\\');
      (*files_)[Lower(sjis)] = e.path().string();
    }
  }
  static void TearDownTestSuite() {
    // The tree has to be removed before root_ is deleted, because remove_all reads the path
    // through it.
    fs::remove_all(*root_);
    delete root_;
    delete report_;
    delete files_;
  }

  // The file under a game path, found without regard to letter case.
  static Bytes Read(const std::string& gamePath) {
    // A missing file comes back as empty bytes, which callers reject with their size assertions.
    auto it = files_->find(Lower(gamePath));
    if (it == files_->end()) return {};
    std::ifstream in(it->second, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool Exists(const std::string& gamePath) { return files_->count(Lower(gamePath)) != 0; }

  static std::string* root_;
  static SampleGameReport* report_;
  static std::map<std::string, std::string>* files_;
};

std::string* SampleGame::root_ = nullptr;
SampleGameReport* SampleGame::report_ = nullptr;
std::map<std::string, std::string>* SampleGame::files_ = nullptr;

// Little-endian; the top byte is widened before the 24-bit shift so values of 0x80 and above
// cannot overflow int. at + 3 must be inside b.
uint32_t U32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

// The first difference between two folders: a file only one of them has, or
// the first byte at which a file differs. Empty when they are the same.
std::string FirstDifference(const std::string& a, const std::string& b) {
  // Both maps are sorted by name, so the loop walks them side by side like a merge and stops at
  // the first name that only one side has.
  const std::map<std::string, Bytes> fa = FolderContents(a), fb = FolderContents(b);
  for (auto ia = fa.begin(), ib = fb.begin(); ia != fa.end() || ib != fb.end(); ++ia, ++ib) {
    if (ib == fb.end() || (ia != fa.end() && ia->first < ib->first)) {
      return ia->first + " only in the first build";
    }
    if (ia == fa.end() || ib->first < ia->first) return ib->first + " only in the second build";
    const Bytes &x = ia->second, &y = ib->second;
    if (x == y) continue;
    // The four-iterator mismatch copes with unequal lengths: if 10 bytes match and one file has
    // 12, the result is byte 10.
    const size_t at = std::mismatch(x.begin(), x.end(), y.begin(), y.end()).first - x.begin();
    return ia->first + " differs from byte " + std::to_string(at) + " (sizes " +
           std::to_string(x.size()) + " and " + std::to_string(y.size()) + ")";
  }
  return "";
}

TEST_F(SampleGame, BuildsCompletelyWithinItsBudget) {
  // Each error the writer reported becomes a failure of its own.
  for (const std::string& e : report_->errors) ADD_FAILURE() << e;
  EXPECT_TRUE(report_->ok);
  EXPECT_LT(report_->bytes, 50u * 1024 * 1024);
  EXPECT_TRUE(Exists("QUARTO.EXE"));
  // Its game-data file reads back to the tables it was built with.
  EXPECT_TRUE(LoadGameData(*root_) == BuiltInGameData());
  // Zero because SetUpTestSuite sets SAMPLEGAME_NO_ESPAKE.
  EXPECT_EQ(report_->spokenVoices, 0);
  // The lines' 15 voices and nine system voices of each of the 16 characters.
  EXPECT_EQ(report_->toneVoices, 15 + 16 * 9);
}

// Builds are repeatable: a second build writes the same files with the same
// bytes, and so does a second writing of the movies. The whole game is built
// again, since its pictures (most of the build's time) are where drawn text
// and encoders could vary; voices come from tones here, as in the fixture.
TEST_F(SampleGame, RebuildingWritesTheSameBytes) {
  // The second build goes to a separate folder, which is removed after the comparison; EXPECT does
  // not abort, so the removal still runs.
  const std::string again = UniqueTempDir("samplegame_again");
  const SampleGameReport r = WriteSampleGame(again, BuiltInGameData());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(FirstDifference(*root_, again), "");
  fs::remove_all(again);

  const std::string movies1 = UniqueTempDir("movies_first"),
                    movies2 = UniqueTempDir("movies_again");
  // WriteSampleMovies returns its errors, so an empty list means both movies were written.
  EXPECT_TRUE(WriteSampleMovies(movies1).empty());
  EXPECT_TRUE(WriteSampleMovies(movies2).empty());
  EXPECT_EQ(FirstDifference(movies1, movies2), "");
  fs::remove_all(movies1);
  fs::remove_all(movies2);
}

// The picture name a script command loads: '@' and then '*' dropped.
std::string PictureMember(std::string name) {
  // Only a trailing '@' and then a trailing '*' are removed, in that order: "aki_b*@" becomes
  // AdvData\GRP\aki_b.tqz.
  if (!name.empty() && name.back() == '@') name.pop_back();
  if (!name.empty() && name.back() == '*') name.pop_back();
  return "AdvData\\GRP\\" + name + ".tqz";
}

TEST_F(SampleGame, ScriptsWalkAndEveryJumpLands) {
  const GameData& d = BuiltInGameData();
  std::set<std::string> scripts;
  for (const StoryScript& s : StoryScripts()) scripts.insert(Lower(s.name));
  // Jump targets that are accepted even though no story script has that name.
  std::set<std::string> reserved = {"sc_end", "main", "title_main"};
  for (const std::string& e : d.miniGameEntries) reserved.insert(Lower(e));

  std::set<uint8_t> opcodes;
  std::set<int> effects, weathers;
  int musicStops = 0;
  for (const StoryScript& s : StoryScripts()) {
    SCOPED_TRACE(s.name);
    const Bytes file = Read("AdvData\\mes\\" + s.name + ".mes");
    // An ASSERT here ends the whole test, not just this script.
    ASSERT_FALSE(file.empty());
    const MesListing l = DisassembleMes(file.data(), file.size());
    ASSERT_TRUE(l.ok) << l.error;
    EXPECT_TRUE(MissingLabels(l).empty());
    EXPECT_NE(FindScene(d, s.name.c_str()), nullptr) << "no scene-table row";
    const uint8_t last = l.instructions.back().code;
    EXPECT_TRUE(last == 0x2E) << "a scene ends by jumping on";
    for (const MesInstruction& ins : l.instructions) {
      opcodes.insert(ins.code);
      // The stream starts after a 4-byte entry count and 4 bytes per entry, and positions count
      // from there; p[1] is the first operand byte.
      const uint8_t* p = file.data() + 4 + 4 * l.entries.size() + ins.position;
      if (ins.code == 0x0D) effects.insert(p[1]);
      if (ins.code == 0x26) weathers.insert(p[1]);
      // Counts the 0x05 instructions whose first operand byte is 0xFF.
      if (ins.code == 0x05) musicStops += p[1] == 0xFF;
      if (ins.code == 0x2E) {
        // Jump targets are compared without regard to letter case.
        EXPECT_TRUE(scripts.count(Lower(ins.operand)) || reserved.count(Lower(ins.operand)))
            << ins.operand;
      }
      const bool picture =
          ins.code == 0x30 || ins.code == 0x31 || ins.code == 0x2B || ins.code == 0x2C;
      // An operand of "-" names no picture and is not looked up.
      if (picture && ins.operand != "-") {
        EXPECT_TRUE(Exists(PictureMember(ins.operand))) << ins.operand;
      }
    }
  }
  // Every command of the instruction table appears somewhere in the story.
  for (const MesMnemonic& m : MesMnemonics()) EXPECT_TRUE(opcodes.count(m.code)) << m.name;
  for (int code : {0, 1, 2, 3, 4, 6, 13, 14}) EXPECT_TRUE(effects.count(code)) << code;
  for (int kind : {0, 1, 3, 4, 5, 6, 7}) EXPECT_TRUE(weathers.count(kind)) << kind;
  EXPECT_GT(musicStops, 0);
  // The mini-game's scenes, the first scenarios and the endings all exist.
  for (const std::string& n : d.miniGameScenes) EXPECT_TRUE(scripts.count(Lower(n))) << n;
  for (const std::string& n : d.firstScenarios) EXPECT_TRUE(scripts.count(Lower(n))) << n;
  for (const std::string& n : d.endingScripts) EXPECT_TRUE(scripts.count(Lower(n))) << n;
}

// alpha expects the colour-mode word in the header to be 1, which RefDecodeTqz reads as 32-bit
// pixels with alpha.
struct NamedPicture {
  std::string path;
  int minWidth, minHeight;  // what the screens cut from it
  bool alpha;
};

// A fixed list, plus the title, map-character, thumbnail and ending pictures produced from the
// game-data tables.
std::vector<NamedPicture> NamedPictures() {
  const GameData& d = BuiltInGameData();
  const std::string sys = "AdvData\\GRP\\system\\", map = "AdvData\\GRP\\MAP\\";
  std::vector<NamedPicture> v = {
      {sys + "Messwin.tqz", 800, 511, true},
      {sys + "eff.TQZ", 800, 600, true},
      {sys + "alarm_chip00.TQZ", 1240, 320, false},
      {sys + "obake_BG00.TQZ", 800, 600, false},
      {sys + "obake_chip00.TQZ", 1, 1, false},
      {sys + "obake_chip01.TQZ", 272, 304, false},
      {sys + "obake_chip02.TQZ", 760, 368, false},
      {sys + "logo.TQZ", 800, 600, false},
      {sys + "title_chip01.TQZ", 480, 480, true},
      {sys + "title_chip02.TQZ", 748, 334, true},
      {map + "moveschool_BG00.TQZ", 800, 600, false},
      {map + "moveisland_BG00.TQZ", 800, 600, false},
      {map + "moveschool_chip00.TQZ", 424, 393, false},
      {map + "moveland_chip00.TQZ", 424, 393, false},
      {map + "moveschool_chip01.TQZ", 264, 1256, true},
      {map + "moveisland_chip01.TQZ", 192, 536, true},
      {map + "movestop.TQZ", 841, 640, false},
      {sys + "saveandload_chip00.TQZ", 576, 289, false},
      {sys + "common_load_chip00.TQZ", 256, 144, false},
      {sys + "charactericom.TQZ", 896, 425, false},
      {sys + "yn_chip00.TQZ", 248, 336, false},
      {sys + "quickoption_chip00.TQZ", 240, 600, true},
      {sys + "systemconfig_bg.TQZ", 800, 600, false},
      {sys + "systemconfig_chip00.TQZ", 1152, 680, false},
      {sys + "systemconfig_chip01.TQZ", 1664, 208, false},
      {sys + "voiceconfig_BG00.TQZ", 800, 600, false},
      {sys + "voiceconfig_chip00.TQZ", 528, 64, false},
      {sys + "voiceconfig_chip01.TQZ", 1152, 360, false},
  };
  for (const char* n : {"save_BG00", "save_BG01", "load_BG00", "load_BG01"}) {
    v.push_back({sys + n + ".TQZ", 800, 600, false});
  }
  for (const char* n : {"sacra01", "sacra02", "yuki01", "saku_yuki01", "saku_yuki02"}) {
    v.push_back({sys + n + ".TQZ", 256, 164, true});
  }
  for (const TitleVariant& t : d.titleVariants) {
    v.push_back({sys + t.scroll + ".TQZ", 800, 1200, false});
    v.push_back({sys + t.main + ".TQZ", 800, 600, false});
    v.push_back({sys + t.overlay + ".TQZ", 800, 548, true});
  }
  for (const MapCharacter& c : d.mapCharacters) v.push_back({c.chip, 840, 762 + 760, true});
  for (const std::string& code : d.thumbnailCodes) {
    v.push_back({sys + "thumbnail_" + code + ".TQZ", 1, 1, false});
  }
  for (const std::string& series : d.endingSeries) {
    // Each ending series has 31 pictures named series_01.tqz to series_31.tqz; %02d supplies the
    // leading zero.
    for (int n = 1; n <= 31; ++n) {
      char num[8];
      std::snprintf(num, sizeof num, "_%02d.tqz", n);
      v.push_back({"AdvData\\GRP\\ED\\" + series + num, 800, 600, false});
    }
  }
  return v;
}

TEST_F(SampleGame, NamedPicturesHaveTheSizesTheScreensUse) {
  for (const NamedPicture& n : NamedPictures()) {
    // The header is enough here; the next test decodes every picture.
    const Bytes file = Read(n.path);
    // 20 bytes is the header that RefDecodeTqz needs before it reads anything.
    ASSERT_GE(file.size(), 20u) << n.path;
    // Width and height are little-endian 16-bit words at 8 and 10, as the decoder reads them.
    EXPECT_GE(file[8] | file[9] << 8, n.minWidth) << n.path;
    EXPECT_GE(file[10] | file[11] << 8, n.minHeight) << n.path;
    EXPECT_EQ(U32(file, 16) == 1, n.alpha) << n.path;
  }
}

TEST_F(SampleGame, EveryPictureDecodesAndEveryStorageFormIsUsed) {
  std::set<std::string> forms;
  uint32_t filters = 0;
  int pictures = 0;
  for (const auto& [name, host] : *files_) {
    // The keys are lowercased, so ".TQZ" files are matched as well.
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".tqz") != 0) continue;
    const RefPicture r = RefDecodeTqz(Read(name));
    EXPECT_TRUE(r.ok) << name;
    ++pictures;
    // Bit f is set when some row uses filter f, so 0x1F means filters 0 to 4 all appear.
    filters |= r.filtersUsed;
    // A colourMode of 0 or 1 is a direct pixel form and anything else uses a palette; each form is
    // paired with its variant.
    const std::string mode = r.colourMode == 0 ? "24" : r.colourMode == 1 ? "32" : "palette";
    forms.insert(std::to_string(r.variant) + " " + mode);
  }
  EXPECT_GT(pictures, 200);
  EXPECT_EQ(filters, 0x1Fu);
  EXPECT_EQ(forms, (std::set<std::string>{"1 24", "1 palette", "2 24", "2 32", "2 palette"}));
  // Three start-up pictures that the converter must pass over.
  int startups = 0;
  // Also matches on the lowercased key, whatever case the file was written in.
  for (const auto& [name, host] : *files_) startups += name.ends_with("startup.tqz");
  EXPECT_EQ(startups, 3);
}

// A few pictures decode to exactly what was drawn.
TEST_F(SampleGame, PicturesHoldTheDrawnContent) {
  int checked = 0;
  for (const PlannedPicture& planned : GamePictures(BuiltInGameData())) {
    // These suffixes are compared case-sensitively against the planned paths, so each must match
    // its spelling there; the count of 5 below expects each to match once.
    const bool wanted =
        planned.path.ends_with("Messwin.tqz") || planned.path.ends_with("edall_02.tqz") ||
        planned.path.ends_with("edaki_03.tqz") || planned.path.ends_with("alarm_chip00.TQZ") ||
        planned.path.ends_with("bg04_night.TQZ");
    if (!wanted) continue;
    // The picture is drawn again from its plan to give the expected pixels.
    const Picture pic = planned.draw();
    const RefPicture r = RefDecodeTqz(Read(planned.path));
    ASSERT_TRUE(r.ok) << planned.path;
    ASSERT_EQ(r.width, pic.width);
    ASSERT_EQ(r.height, pic.height);
    int wrong = 0;
    for (int y = 0; y < pic.height; ++y) {
      for (int x = 0; x < pic.width; ++x) {
        const size_t i = size_t(y) * pic.width + x;
        const Rgba want = pic.at(x, y);
        uint8_t b, g, rr, a = 255;
        // Eight-bit pixels are palette indices whose entries the decoder stores as blue, green,
        // red; the other forms hold blue, green, red and then alpha when there are four bytes.
        if (r.bitsPerPixel == 8) {
          const uint8_t* c = &r.palette[3 * r.pixels[i]];
          b = c[0], g = c[1], rr = c[2];
        } else {
          const int bpp = r.bitsPerPixel / 8;
          b = r.pixels[i * bpp], g = r.pixels[i * bpp + 1], rr = r.pixels[i * bpp + 2];
          if (bpp == 4) a = r.pixels[i * bpp + 3];
        }
        // Alpha is compared only when the decoder reports it; otherwise a keeps 255.
        wrong += b != want.b || g != want.g || rr != want.r || (r.hasAlpha && a != want.a);
      }
    }
    EXPECT_EQ(wrong, 0) << planned.path;
    ++checked;
  }
  EXPECT_EQ(checked, 5);
}

TEST_F(SampleGame, MusicAndEffectsFollowTheirPlan) {
  for (const SoundPlan& p : SoundPlans()) {
    char path[64];
    // For example, music number 3 is AdvData\MUSIC\003.pcm.
    std::snprintf(path, sizeof path, "AdvData\\%s\\%03d.pcm", p.music ? "MUSIC" : "SE", p.number);
    SCOPED_TRACE(path);
    const Bytes f = Read(path);
    ASSERT_GE(f.size(), 32u);
    const std::string how = p.how;
    if (how == "wave" || how == "adpcm") {
      EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
      // The WAVE format tag: 1 for "wave" and 0x11 for "adpcm".
      EXPECT_EQ(f[20] | f[21] << 8, how == "wave" ? 1 : 0x11);
      continue;
    }
    const uint32_t pcmBytes = U32(f, 4);
    const int channels = f[14] | f[15] << 8;
    const uint32_t rate = U32(f, 16);
    EXPECT_TRUE(channels == 1 || channels == 2);
    EXPECT_TRUE(rate == 22050 || rate == 44100);
    // Byte 8 is 0 for plain, 2 for skip and 1 for coded; uncoded data follows a 28-byte header.
    if (how == "plain" || how == "skip") {
      EXPECT_EQ(f[8], how == "plain" ? 0 : 2);
      EXPECT_EQ(f.size(), 28 + pcmBytes);
      continue;
    }
    // Coded: the wrapped size at 28, the ring-LZ77 data from 32.
    EXPECT_EQ(f[8], 1);
    ASSERT_EQ(U32(f, 28), f.size() - 32);
    // Every 4064 samples become one 8192-byte block, rounded up: 10000 PCM bytes are 5000 samples,
    // which need 2 blocks or 16384 coded bytes.
    const size_t samples = pcmBytes / 2;
    const size_t blocks = (samples + 4063) / 4064;
    const Bytes coded = RefRingLz77Decode(f.data() + 32, f.size() - 32, blocks * 8192);
    ASSERT_EQ(coded.size(), blocks * 8192);
    // Only the first block is decoded and checked for sound.
    const std::vector<int16_t> pcm = RefDecodeGameAudio(coded.data(), 8192, 4064);
    int peak = 0;
    for (int16_t s : pcm) peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000) << "the first block decodes to sound";
  }
}

TEST_F(SampleGame, VoiceArchivesHoldEveryVoiceTheGameAsksFor) {
  const Bytes first = Read("AdvData\\voice.dat"), second = Read("AdvData\\voice2.dat");
  ASSERT_GE(first.size(), 4u);
  // The index is a count followed by 64-byte entries: a NUL-terminated name at the start and an
  // offset word at byte 60.
  const uint32_t n = U32(first, 0);
  ASSERT_LE(4 + 64 * size_t(n), first.size());
  std::map<std::string, Bytes> entries;
  for (uint32_t i = 0; i < n; ++i) {
    const std::string name(reinterpret_cast<const char*>(&first[4 + 64 * i]));
    const uint32_t off = U32(first, 4 + 64 * i + 60);
    // The offset's low bit chooses the second archive, and the other bits are the byte offset.
    const Bytes& file = (off & 1) ? second : first;
    // Size: up to the next entry of the same file, or its end.
    size_t end = file.size();
    // Entries carry no size, so each one ends at the nearest larger offset in the same archive, or
    // at its end; this makes the scan quadratic in n.
    for (uint32_t j = 0; j < n; ++j) {
      const uint32_t o = U32(first, 4 + 64 * j + 60);
      if ((o & 1) == (off & 1) && (o & ~1u) > (off & ~1u)) end = std::min<size_t>(end, o & ~1u);
    }
    ASSERT_LE(off & ~1u, end) << name;
    entries[name] = Bytes(file.begin() + (off & ~1u), file.begin() + end);
  }
  // Voices named by the scripts.
  std::set<std::string> asked;
  for (const StoryScript& s : StoryScripts()) {
    // Scripts are assembled from their source here rather than read from the build.
    MesAssembly a = AssembleMes(s.source);
    for (const MesInstruction& ins : DisassembleMes(a.bytes.data(), a.bytes.size()).instructions) {
      if (ins.code == 0x36 && ins.operand.rfind("VOICE\\", 0) == 0) {
        // The "VOICE\" prefix (6 characters) is dropped and ".pcm" added, so "VOICE\x" is looked
        // up as "x.pcm".
        asked.insert(ins.operand.substr(6) + ".pcm");
      }
    }
  }
  EXPECT_GE(asked.size(), 10u);
  for (const std::string& v : asked) EXPECT_TRUE(entries.count(v)) << v;
  // System voices of every character for the numbers the screens play.
  for (const std::string& code : BuiltInGameData().systemVoiceCodes) {
    for (int num : {1, 2, 3, 4, 10, 11, 12, 14}) {
      char name[64];
      // For example, "sys\sys_<code>_01.pcm".
      std::snprintf(name, sizeof name, "sys\\sys_%s_%02d.pcm", code.c_str(), num);
      EXPECT_TRUE(entries.count(name)) << name;
    }
  }
  // Storage forms: coded and plain game audio, a WAVE file, entries of other kinds.
  int coded = 0, plain = 0, wave = 0, other = 0, second2 = 0;
  for (const auto& [name, bytes] : entries) {
    // Entries not named .pcm are counted, not checked.
    if (!name.ends_with(".pcm")) {
      ++other;
      continue;
    }
    ASSERT_GE(bytes.size(), 32u) << name;
    // Checked in order: a RIFF header, then byte 8 zero for plain audio; anything else counts as
    // coded.
    if (std::string(bytes.begin(), bytes.begin() + 4) == "RIFF") {
      ++wave;
    } else if (bytes[8] == 0) {
      ++plain;
      EXPECT_GE(bytes.size(), 28 + U32(bytes, 4)) << name;
    } else {
      ++coded;
      EXPECT_LE(U32(bytes, 28), bytes.size() - 32) << name;
    }
  }
  // Counts the entries whose offset points into the second archive.
  for (uint32_t i = 0; i < n; ++i) second2 += U32(first, 4 + 64 * i + 60) & 1;
  EXPECT_GT(coded, 100);
  EXPECT_GT(plain, 0);
  EXPECT_EQ(wave, 1);
  EXPECT_EQ(other, 2);
  EXPECT_GT(second2, 0);
}

}  // namespace
