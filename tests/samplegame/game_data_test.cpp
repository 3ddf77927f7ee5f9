/*
 * Tests for the game data tables. LoadGameData starts from BuiltInGameData and replaces entries
 * with values from the kGameDataFileName file in the given folder. A missing file, a missing
 * section or a value that does not fit leaves the built-in entry in place. Each fixture test gets
 * its own temp folder and writes the file in binary mode with CRLF lines. The cases cover
 * overrides, the round trip through GameDataProfileText, rejected values, the event-picture count
 * rule, the name lookups and limits on the built-in tables.
 */
#include "common/game_data.h"

#include <gtest/gtest.h>

#include "temp_dir.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class GameDataOverrides : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = UniqueTempDir("gamedata_test");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void WriteCfg(const std::string& text) {
    // Binary mode writes the "\r\n" endings and the raw bytes unchanged.
    std::ofstream(dir_ + "/" + kGameDataFileName, std::ios::binary) << text;
  }
  std::string dir_;
};

TEST_F(GameDataOverrides, MissingFileKeepsTheBuiltInTables) {
  GameData d = LoadGameData(dir_);
  EXPECT_EQ(d.voiceFolderCodes, BuiltInGameData().voiceFolderCodes);
  EXPECT_EQ(d.scenes.size(), BuiltInGameData().scenes.size());
  // Applying a file that does not exist reports false.
  EXPECT_FALSE(ApplyGameDataOverrides(dir_ + "/none.cfg", &d));
}

// Most numbered keys start at 01, so CODE01 sets index 0, CODE15 index 14 and CODE33 index 32.
// SERIES, VARIANT, CHIP and the other map-character keys start at 00, so VARIANT03 sets index 3.
// Keys not listed keep their built-in values.
TEST_F(GameDataOverrides, EachSectionReplacesItsTable) {
  WriteCfg(
      "[VOICE_FOLDERS]\r\nCODE01=zzz\r\nCODE15=yyy\r\n"
      "[SYSTEM_VOICES]\r\nCODE16=qqq\r\n"
      "[VOICE_NAMES]\r\nNAME02=\x82\xa0\x82\xa2\r\n"
      "[SCENES]\r\nCOUNT=2\r\nSCENE001=5,3,intro,\x8f\x74,\x89\xc4\r\nSCENE002=0,2,outro,end\r\n"
      "[FIRST_SCENARIOS]\r\nSCRIPT02=second_start\r\n"
      "[ENDING_SERIES]\r\nSERIES00=common\r\n"
      "[ENDING_SCRIPTS]\r\nSCRIPT03=last_end\r\n"
      "[MINIGAME_ENTRIES]\r\nSCRIPT01=game_two\r\n"
      "[MINIGAME_SCENES]\r\nSCRIPT09=scene_b\r\n"
      "[TITLE_VARIANTS]\r\nVARIANT03=s3,m3,o3\r\n"
      "[PROTAGONIST]\r\nNAME=\x91\xbe\x98\x59\r\n"
      "[SPRITE_CODES]\r\nCODE33=abc\r\n"
      "[THUMBNAIL_CODES]\r\nCODE08=thx\r\n"
      "[MAP_CHARACTERS]\r\nCHIP09=AdvData\\GRP\\MAP\\x.TQZ\r\nFRAMES09=3\r\n"
      "DURATIONS09=100,200\r\nPORTRAIT09=2\r\n"
      "[MAP_ISLAND]\r\nPICTURES=b.TQZ,n.TQZ,a.TQZ\r\nPLACE5=7,1,2,3,4,5,6,7,8,9\r\n");
  const GameData d = LoadGameData(dir_);
  EXPECT_EQ(d.voiceFolderCodes[0], "zzz");
  EXPECT_EQ(d.voiceFolderCodes[14], "yyy");
  EXPECT_EQ(d.voiceFolderCodes[1], BuiltInGameData().voiceFolderCodes[1]);
  EXPECT_EQ(d.systemVoiceCodes[15], "qqq");
  EXPECT_EQ(d.voiceCharacterNames[1], "\x82\xa0\x82\xa2");
  ASSERT_EQ(d.scenes.size(), 2u);
  EXPECT_EQ(d.scenes[0].month, 5);
  EXPECT_EQ(d.scenes[0].day, 3);
  EXPECT_EQ(d.scenes[0].script, "intro");
  // A scene row is month, day, script, title, and the title takes everything after the third
  // comma.
  EXPECT_EQ(d.scenes[0].title, "\x8f\x74,\x89\xc4");  // a title may hold commas
  EXPECT_EQ(d.firstScenarios[1], "second_start");
  EXPECT_EQ(d.endingSeries[0], "common");
  EXPECT_EQ(d.endingScripts[2], "last_end");
  EXPECT_EQ(d.miniGameEntries[1], "game_two");
  EXPECT_EQ(d.miniGameScenes[kMiniGame1Choice3B], "scene_b");
  EXPECT_EQ(d.titleVariants[3].overlay, "o3");
  EXPECT_EQ(d.protagonistName, "\x91\xbe\x98\x59");
  EXPECT_EQ(d.spriteCodes[32], "abc");
  EXPECT_EQ(d.thumbnailCodes[7], "thx");
  EXPECT_EQ(d.mapCharacters[9].chip, "AdvData\\GRP\\MAP\\x.TQZ");
  EXPECT_EQ(d.mapCharacters[9].frameCount, 3);
  EXPECT_EQ(d.mapCharacters[9].durations[1], 200);
  // DURATIONS09 gives two values, and the last one fills every later slot up to index 23.
  EXPECT_EQ(d.mapCharacters[9].durations[23], 200);  // the last duration carries on
  EXPECT_EQ(d.mapCharacters[9].portrait, 2);
  // The second of the three PICTURES names becomes the banners picture.
  EXPECT_EQ(d.maps[kMapIsland].banners, "n.TQZ");
  EXPECT_EQ(d.maps[kMapIsland].places[5], (MapPlace{7, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // MapPlaceSlot finds the place whose first field is 7, which PLACE5 put in slot 5.
  EXPECT_EQ(MapPlaceSlot(d.maps[kMapIsland], 7), 5);
  // Overriding the island map leaves the school map's tables as built in.
  EXPECT_EQ(d.maps[kMapSchool], BuiltInGameData().maps[kMapSchool]);
}

TEST_F(GameDataOverrides, WrittenTablesReadBackTheSame) {
  // Every table changed, so that a section that is written but not read fails.
  GameData d = BuiltInGameData();
  d.voiceFolderCodes[3] = "vvv";
  d.systemVoiceCodes[4] = "sss";
  d.saveIconNames[5] = "icon";
  d.voiceCharacterNames[6] = "voice";
  d.systemVoiceNames[7] = "sys";
  d.scenes.pop_back();
  d.scenes[0].title = "";
  d.firstScenarios[2] = "f3";
  d.endingSeries[3] = "e3";
  d.endingScripts[0] = "x1";
  d.miniGameEntries[0] = "m0";
  d.miniGameScenes[4] = "ms4";
  d.titleVariants[1].main = "tm1";
  d.protagonistName = "pro";
  d.spriteCodes[20] = "spr";
  d.thumbnailCodes[2] = "thu";
  d.mapCharacters[4].frameCount = 5;
  d.mapCharacters[4].durations[23] = 999;
  d.mapCharacters[5].chip = "AdvData\\GRP\\MAP\\c5.TQZ";
  d.mapCharacters[6].portrait = 0;
  d.maps[kMapSchool].areas = "areas.TQZ";
  d.maps[kMapIsland].places[2].areaY = 301;
  WriteCfg(GameDataProfileText(d));
  EXPECT_TRUE(LoadGameData(dir_) == d);
}

// Each line is expected to be rejected. "toolong" and "ab" fail where the three-letter "zzz"
// passed, and the name is 40 characters long. For scenes, a month of "x" and a 32-character script
// are dropped. A variant needs three fields, FRAMES of 25 or 0 is refused, a duration list with
// "x" is refused whole, and PORTRAIT 10 is refused. For the school map, two pictures, a
// three-field place, a zero seventh field and a negative area are all refused.
TEST_F(GameDataOverrides, ValuesThatDoNotFitAreIgnored) {
  WriteCfg(
      "[VOICE_FOLDERS]\r\nCODE01=toolong\r\nCODE02=ab\r\n"
      "[PROTAGONIST]\r\nNAME=" +
      std::string(40, 'n') +
      "\r\n"
      "[SCENES]\r\nCOUNT=3\r\nSCENE001=x,1,a,b\r\nSCENE002=1,1," +
      std::string(32, 's') +
      ",t\r\nSCENE003=1,2,kept,t\r\n"
      "[TITLE_VARIANTS]\r\nVARIANT00=only,two\r\n"
      "[MAP_CHARACTERS]\r\nFRAMES00=25\r\nFRAMES01=0\r\nDURATIONS02=100,x\r\nPORTRAIT03=10\r\n"
      "[MAP_SCHOOL]\r\nPICTURES=a,b\r\nPLACE0=1,2,3\r\nPLACE1=1,2,3,4,5,6,0,8,9,10\r\n"
      "PLACE2=-1,2,3,4,5,6,7,8,9,10\r\n");
  const GameData d = LoadGameData(dir_);
  const GameData& b = BuiltInGameData();
  EXPECT_EQ(d.voiceFolderCodes[0], b.voiceFolderCodes[0]);
  EXPECT_EQ(d.voiceFolderCodes[1], b.voiceFolderCodes[1]);
  EXPECT_EQ(d.protagonistName, b.protagonistName);
  // COUNT=3 names three rows, but only the one that parses and fits survives.
  ASSERT_EQ(d.scenes.size(), 1u);  // rows that do not parse or fit are dropped
  EXPECT_EQ(d.scenes[0].script, "kept");
  EXPECT_EQ(d.titleVariants[0].scroll, b.titleVariants[0].scroll);
  EXPECT_EQ(d.mapCharacters[0].frameCount, b.mapCharacters[0].frameCount);
  EXPECT_EQ(d.mapCharacters[1].frameCount, b.mapCharacters[1].frameCount);
  EXPECT_EQ(d.mapCharacters[2].durations, b.mapCharacters[2].durations);
  EXPECT_EQ(d.mapCharacters[3].portrait, b.mapCharacters[3].portrait);
  EXPECT_EQ(d.maps[kMapSchool], b.maps[kMapSchool]);  // too few fields, no area, no place
}

// The gallery's list: replaced with its count (entries missing or too long
// left out), emptied by a count of 0, kept without one.
TEST_F(GameDataOverrides, EventPicturesReplaceTheListOnlyWithACount) {
  EXPECT_EQ(BuiltInGameData().eventPictures,
            (std::vector<std::string>{"ev\\ev01_aki", "ev\\ev02_mio", "ev\\ev03_sak"}));
  // COUNT=4 reads PICTURE001 to PICTURE004: 002 is too long and 003 is absent, so two entries
  // remain in order.
  WriteCfg("[EVENT_PICTURES]\r\nCOUNT=4\r\nPICTURE001=cg\\one\r\nPICTURE002=" +
           std::string(64, 'x') + "\r\nPICTURE004=cg\\four\r\n");
  EXPECT_EQ(LoadGameData(dir_).eventPictures,
            (std::vector<std::string>{"cg\\one", "cg\\four"}));
  WriteCfg("[EVENT_PICTURES]\r\nCOUNT=0\r\nPICTURE001=cg\\one\r\n");
  EXPECT_TRUE(LoadGameData(dir_).eventPictures.empty());
  // Without COUNT, the PICTURE keys are ignored and the built-in list stays.
  WriteCfg("[EVENT_PICTURES]\r\nPICTURE001=cg\\one\r\n");
  EXPECT_EQ(LoadGameData(dir_).eventPictures, BuiltInGameData().eventPictures);
}

TEST(GameDataLookups, NamesCompareWithoutCaseAndFallBack) {
  const GameData& d = BuiltInGameData();
  // FindScene returns a pointer into the table itself, or nullptr when no name matches.
  EXPECT_EQ(FindScene(d, "S02_SCHOOL"), &d.scenes[1]);
  EXPECT_EQ(FindScene(d, "nothing"), nullptr);
  // The script at endingScripts[1] yields series 2, and a script that is not an ending yields 0.
  EXPECT_EQ(EndingSeriesForScript(d, d.endingScripts[1].c_str()), 2);
  EXPECT_EQ(EndingSeriesForScript(d, "s01_start"), 0);
  EXPECT_EQ(MiniGameVariantForScript(d, "MINIGAME_B"), 1);
  EXPECT_EQ(MiniGameVariantForScript(d, "minigame"), -1);
  // The character folder sits between the first and second backslash. The last two cases show a
  // system voice and a folder without its closing backslash both yielding 15.
  EXPECT_EQ(VoiceCharacterIndex(d, "voice\\MIO\\mio_001"), 8);
  EXPECT_EQ(VoiceCharacterIndex(d, "VOICE\\sys\\sys_aki_01"), 15);
  EXPECT_EQ(VoiceCharacterIndex(d, "VOICE\\aki"), 15);  // the folder needs its '\'
  // A sprite name is a known three-letter code, in any case, followed by '_'; a '-' or another
  // prefix fails.
  EXPECT_TRUE(IsSpriteName(d, "AKI_01.TQZ"));
  EXPECT_TRUE(IsSpriteName(d, "wai_01.TQZ"));
  EXPECT_FALSE(IsSpriteName(d, "aki-01.TQZ"));
  EXPECT_FALSE(IsSpriteName(d, "mapchip_aki.TQZ"));
  // A thumbnail name needs the prefix and one of the known codes after it.
  EXPECT_TRUE(IsThumbnailName(d, "Thumbnail_aki.tqz"));
  EXPECT_FALSE(IsThumbnailName(d, "thumbnail_zzz.TQZ"));
}

TEST(GameDataBuiltIn, TablesFitTheRecordsThatHoldThem) {
  const GameData& d = BuiltInGameData();
  for (const SceneEntry& s : d.scenes) {
    EXPECT_LE(s.script.size(), kSceneNameMax) << s.script;
    EXPECT_LE(s.title.size(), kSceneNameMax) << s.script;
  }
  // Every sprite code must be exactly three characters long.
  for (const std::string& c : d.spriteCodes) EXPECT_EQ(c.size(), 3u);
  // Codes must not shadow the interface-part prefixes of the converter.
  for (const std::string& c : d.spriteCodes) {
    EXPECT_NE(c, "sam");
    EXPECT_NE(c, "sce");
  }
  for (const std::string& n : d.voiceCharacterNames) EXPECT_LE(n.size(), kCharacterNameMax);
  // These are the built-in frame counts expected for each map character, in table order.
  static const int kFrames[] = {18, 19, 18, 18, 20, 22, 17, 18, 16, 24};
  for (int k = 0; k < kMapCharacterCount; ++k) {
    EXPECT_EQ(d.mapCharacters[k].frameCount, kFrames[k]);
  }
}

}  // namespace
