// The map screen in the whole player: a tiny script puts characters at places
// and ends the day; the map shows them, the keys and the pen pick a place,
// the map fades out and the script goes on with the place number in (5, 40).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../scene/scene_harness.h"
#include "common/image_record.h"
#include "common/pack_writer.h"
#include "player/imaging/image_slots.h"
#include "player/scene/layer.h"
#include "player/game/script_player.h"
#include "player/script/script_state.h"
#include "player/script/script_variables.h"
#include "player/ui/map_screen.h"
#include "player/ui/quick_option_panel.h"
#include "screen_harness.h"

namespace {

// The records of the map's pictures, the message window and the quick-option
// panel, made once.
const std::vector<std::pair<std::string, std::vector<uint8_t>>>& MapRecords() {
  static const auto records = [] {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    static const std::vector<PlannedPicture> planned = GamePictures(BuiltInGameData());
    for (const PlannedPicture& p : planned) {
      if (p.path.find("\\MAP\\") == std::string::npos &&
          p.path.find("Messwin") == std::string::npos &&
          p.path.find("quickoption") == std::string::npos) {
        continue;
      }
      const Picture pic = p.draw();
      const bool alpha = p.mode == TqzMode::k32;
      uint32_t w = 0, h = 0;
      const std::vector<uint8_t> bytes = ScaledBytes(pic, alpha, &w, &h);
      char member[64];
      EXPECT_TRUE(ImageRecordName(p.path.c_str(), member)) << p.path;
      out.push_back({member, MakeImageRecord({bytes.data(), w, h, alpha ? 32 : 24}, 2, 0,
                                             static_cast<int16_t>(pic.width),
                                             static_cast<int16_t>(pic.height))});
    }
    return out;
  }();
  return records;
}

// A pack of those pictures and the script "map_test": the cells' lines, the
// day's end and a wait that loops.
std::string MapPack(const std::string& dir, const std::string& cells) {
  const std::string out = dir + "/grpack_v.mlz";
  const auto& records = MapRecords();
  auto pack = PackBegin(out, static_cast<uint32_t>(records.size() + 1));
  EXPECT_NE(pack, nullptr);
  if (pack == nullptr) return out;
  for (const auto& [member, rec] : records) {
    EXPECT_TRUE(PackAdd(*pack, member.c_str(), rec.data(), rec.size(), false)) << member;
  }
  const MesAssembly script =
      AssembleMes("SetDayPhase 0\n" + cells + "DayEnd 0\nLabel after\nWait 0 0\nGoto after\n");
  EXPECT_TRUE(script.ok) << script.error;
  EXPECT_TRUE(PackAdd(*pack, "AdvData\\mes\\map_test.mes", script.bytes.data(),
                      script.bytes.size(), false));
  EXPECT_TRUE(PackFinish(*pack));
  return out;
}

// Script lines that put character k at place p (and on the island map).
std::string At(int k, int place) {
  return "Calc 5 " + std::to_string(k) + " 1 0\nCalc 5 " + std::to_string(20 + k) + " " +
         std::to_string(place) + " 0\n";
}
const std::string kIsland = "Calc 5 41 1 0\n";

struct MapFrame {
  Engine& engine;
  MapScreen& map;
  Scene& scene;
  int64_t frame;
  const std::vector<uint16_t>& shown;
};

// Runs the script to its day's end and the map for the frames with the input
// script; `observe` sees every frame step of the map's, the quick-option
// panel's and the script's modes, with the picture the step before presented.
void RunMap(const std::string& cells, const std::string& input, int64_t frames,
            const std::function<void(const MapFrame&)>& observe, int32_t mapAnimeUse = 1,
            const std::function<void(Engine&)>& setup = nullptr,
            std::vector<std::string>* messages = nullptr, int32_t* exitCode = nullptr) {
  ScreensHome home;
  ScreensRun run;
  run.pack = MapPack(home.path.string(), cells);
  run.home = home.path.string();
  run.input = input;
  run.frames = frames;
  run.observed = {kModeMap, kModeScript, kModeQuickOptions};
  run.messages = messages;
  const int32_t code = RunScreens(
      run,
      [&](Engine& engine, WatchedRoom&, ScriptPlayer& player) {
        engine.settings.mapAnimeUse = mapAnimeUse;
        std::string why;
        EXPECT_TRUE(player.StartScene("map_test", "", &why)) << why;
        if (setup) setup(engine);
      },
      [&](const ScreensFrame& f) {
        if (observe) observe({f.engine, *f.screens.map, f.scene, f.frame, f.shown});
        return false;
      });
  if (exitCode != nullptr) {
    *exitCode = code;
  } else {
    EXPECT_EQ(code, 0);
  }
}

// A tap on a virtual point, in the 640 x 480 picture.
std::string TapAt(int frame, int32_t vx, int32_t vy) {
  const std::string at = std::to_string(vx * 4 / 5) + " " + std::to_string(vy * 4 / 5);
  return std::to_string(frame) + " tap " + at + "\n" + std::to_string(frame + 1) + " release " +
         at + "\n";
}
std::string Key(int frame, const char* key) {
  return std::to_string(frame) + " press " + key + "\n" + std::to_string(frame + 1) +
         " release " + key + "\n";
}
// The middle of a place's marker.
std::string TapMarker(int frame, int map, int slot) {
  const MapPlace& p = BuiltInGameData().maps[map].places[slot];
  return TapAt(frame, p.markerX + 12, p.markerY + 12);
}

constexpr int32_t kChipLayer = 14;  // + character
constexpr int32_t kBannerLayer = 24, kPortraitLayer = 25, kAreaLayer = 26;
constexpr int32_t kMarkerLayer = 30;  // + slot

// Target pixels of a layer's source rectangle.
PixelRect SourceOf(const Scene& scene, int32_t layer) {
  const Layer* l = scene.GetLayer(layer);
  return l != nullptr ? l->item.src : PixelRect{-1, -1, -1, -1};
}

int32_t Chosen(const Engine& e) { return e.script->variables.Get(CellOf(5, 40)); }

TEST(MapScreen, OccupantsFromTheCells) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> at;  // character, place number
    int map;
    std::array<int32_t, kMapPlaceCount> slots;
  } const cases[] = {
      {"school numbers skip 4: place 5 is slot 4, 6 slot 5", {{1, 5}, {3, 6}, {0, 0}}, kMapSchool,
       {0, -1, -1, -1, 1, 3}},
      {"on the island 4 and 5 are slots 4 and 5", {{1, 5}, {3, 4}}, kMapIsland,
       {-1, -1, -1, -1, 3, 1}},
      {"two at one place: the later character stands there", {{7, 2}, {2, 2}}, kMapSchool,
       {-1, -1, 7, -1, -1, -1}},
      // The school map has no place 4; numbers past the six places stand
      // nowhere rather than outside the table.
      {"places the map does not have", {{0, 4}, {1, 7}, {2, -1}, {3, 300}}, kMapSchool,
       {-1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptVariables v;
    for (const auto& [k, place] : c.at) {
      v.Set(CellOf(5, static_cast<uint16_t>(k)), 1);
      v.Set(CellOf(5, static_cast<uint16_t>(20 + k)), place);
    }
    v.Set(CellOf(5, 28), 3);  // a place without presence counts for nothing
    EXPECT_EQ(PlaceOccupants(v, BuiltInGameData().maps[c.map]), c.slots);
  }
}

TEST(MapScreen, IslandWhenEitherCellIsSet) {
  const struct {
    int16_t island, chosen;
    int32_t map;
  } cases[] = {{0, 0, kMapSchool}, {1, 0, kMapIsland}, {0, 3, kMapIsland}, {-1, 0, kMapIsland}};
  for (const auto& c : cases) {
    ScriptVariables v;
    v.Set(CellOf(5, 41), c.island);
    v.Set(CellOf(5, 40), c.chosen);
    EXPECT_EQ(ChooseMap(v), c.map) << c.island << " " << c.chosen;
  }
}

// One run of the map: the cells, the input, and checks at given frames.
struct MapRun {
  const char* what;
  std::string cells;
  int32_t mapAnimeUse;
  std::string input;
  std::vector<std::pair<int64_t, std::function<void(const MapFrame&)>>> checks;
};

void Play(const MapRun& run) {
  SCOPED_TRACE(run.what);
  int64_t last = 0;
  std::map<int64_t, size_t> at;
  for (size_t i = 0; i < run.checks.size(); ++i) {
    at[run.checks[i].first] = i;
    last = std::max(last, run.checks[i].first);
  }
  size_t done = 0;
  RunMap(run.cells, run.input, last + 2,
         [&](const MapFrame& f) {
           auto it = at.find(f.frame);
           if (it == at.end()) return;
           SCOPED_TRACE(testing::Message() << "frame " << f.frame);
           run.checks[it->second].second(f);
           ++done;
         },
         run.mapAnimeUse);
  EXPECT_EQ(done, run.checks.size());
}

TEST(MapScreen, PicksAPlaceAndGoesOnWithItsNumber) {
  // The map is up from frame 3; taps come from frame 10.
  const std::vector<MapRun> runs = {
      {"school slot 4 by two taps writes place 5",
       At(1, 5) + At(2, 2),
       1,
       TapMarker(10, kMapSchool, 4) + TapMarker(20, kMapSchool, 4),
       {{5,
         [](const MapFrame& f) {
           EXPECT_EQ(f.engine.mode, kModeMap);
           EXPECT_EQ(f.map.map(), kMapSchool);
           EXPECT_EQ(f.map.selected(), kMapNone);
           EXPECT_NE(f.scene.GetLayer(kChipLayer + 1), nullptr);
           EXPECT_NE(f.scene.GetLayer(kChipLayer + 2), nullptr);
           for (int s = 0; s < kMapPlaceCount; ++s) {
             EXPECT_NE(f.scene.GetLayer(kMarkerLayer + s), nullptr) << s;
           }
           EXPECT_EQ(f.scene.GetLayer(kBannerLayer), nullptr);
         }},
        {15,
         [](const MapFrame& f) {
           // The first tap only selects: banner row 5, Ayumi's portrait
           // (column 1, the school's row), the area, the lit chip.
           EXPECT_EQ(f.engine.subState, kMapChoose);
           EXPECT_EQ(f.map.selected(), 4);
           EXPECT_EQ(SourceOf(f.scene, kBannerLayer).top, (56 * 5 + 1) * 4 / 5);
           EXPECT_EQ(SourceOf(f.scene, kPortraitLayer).left, 136 * 4 / 5);
           EXPECT_EQ(SourceOf(f.scene, kPortraitLayer).top, 0);
           EXPECT_EQ(SourceOf(f.scene, kAreaLayer).top, 257 * 4 / 5);
           EXPECT_GE(SourceOf(f.scene, kChipLayer + 1).top, 762 * 4 / 5);
           EXPECT_LT(SourceOf(f.scene, kChipLayer + 2).top, 762 * 4 / 5);
         }},
        {25, [](const MapFrame& f) { EXPECT_EQ(f.engine.subState, kMapFade); }},
        {110,
         [](const MapFrame& f) {
           EXPECT_EQ(f.engine.mode, kModeScript);
           EXPECT_EQ(Chosen(f.engine), 5);
           // The map's layers and pictures are gone.
           for (int32_t layer : {0, 28, kBannerLayer, kPortraitLayer, kAreaLayer,
                                 kMarkerLayer, kChipLayer + 1}) {
             EXPECT_EQ(f.scene.GetLayer(layer), nullptr) << layer;
           }
           for (int32_t slot : {11, 12, 13, 15, 28}) {
             EXPECT_EQ(f.scene.images.Get(slot), nullptr) << slot;
           }
         }}}},
      {"the keys: down from nothing is slot 0, up from it slot 5; C confirms",
       At(0, 0),
       1,
       Key(10, "DOWN") + Key(14, "UP") + Key(18, "C"),
       {{12, [](const MapFrame& f) { EXPECT_EQ(f.map.selected(), 0); }},
        {16,
         [](const MapFrame& f) {
           EXPECT_EQ(f.map.selected(), 5);
           // Nobody stands there: a banner (row 6) and an area, no portrait.
           EXPECT_EQ(SourceOf(f.scene, kBannerLayer).top, (56 * 6 + 1) * 4 / 5);
           EXPECT_EQ(f.scene.GetLayer(kPortraitLayer), nullptr);
           EXPECT_NE(f.scene.GetLayer(kAreaLayer), nullptr);
         }},
        {20, [](const MapFrame& f) { EXPECT_EQ(f.engine.subState, kMapFade); }},
        {110, [](const MapFrame& f) { EXPECT_EQ(Chosen(f.engine), 6); }}}},
      {"a tap beside the markers selects nothing and confirms nothing",
       At(0, 0),
       1,
       TapMarker(10, kMapSchool, 0) + TapAt(16, 700, 20) + TapAt(22, 700, 20),
       {{14, [](const MapFrame& f) { EXPECT_EQ(f.map.selected(), 0); }},
        {20,
         [](const MapFrame& f) {
           EXPECT_EQ(f.map.selected(), kMapNone);
           EXPECT_EQ(f.scene.GetLayer(kBannerLayer), nullptr);
           EXPECT_EQ(f.scene.GetLayer(kPortraitLayer), nullptr);
           EXPECT_EQ(f.scene.GetLayer(kAreaLayer), nullptr);
           EXPECT_LT(SourceOf(f.scene, kChipLayer).top, 762 * 4 / 5);
         }},
        {26, [](const MapFrame& f) { EXPECT_EQ(f.engine.subState, kMapChoose); }}}},
      {"A opens the quick-option panel over the map; closing it, the map goes on",
       At(0, 0),
       1,
       TapMarker(10, kMapSchool, 0) + Key(14, "A") + Key(24, "A") + TapMarker(34, kMapSchool, 0),
       {{20,
         [](const MapFrame& f) {
           EXPECT_EQ(f.engine.mode, kModeQuickOptions);
           EXPECT_NE(f.scene.GetLayer(QuickOptionItemLayer(kQuickOptionClose).layer), nullptr);
           EXPECT_NE(f.scene.GetLayer(kBannerLayer), nullptr);  // the map stays behind
         }},
        {30,
         [](const MapFrame& f) {
           EXPECT_EQ(f.engine.mode, kModeMap);
           EXPECT_EQ(f.engine.subState, kMapChoose);
           EXPECT_EQ(f.map.selected(), 0);
           EXPECT_EQ(f.scene.GetLayer(QuickOptionItemLayer(kQuickOptionClose).layer), nullptr);
         }},
        // The second tap on the same place confirms it.
        {40, [](const MapFrame& f) { EXPECT_EQ(f.engine.subState, kMapFade); }},
        {110, [](const MapFrame& f) { EXPECT_EQ(Chosen(f.engine), 0); }}}},
      {"two characters at one island place: the later one's chip and portrait",
       kIsland + At(2, 3) + At(7, 3),
       1,
       TapMarker(10, kMapIsland, 3),
       {{14,
         [](const MapFrame& f) {
           EXPECT_EQ(f.map.map(), kMapIsland);
           EXPECT_EQ(f.map.occupants()[3], 7);
           EXPECT_NE(f.scene.GetLayer(kChipLayer + 7), nullptr);
           EXPECT_EQ(f.scene.GetLayer(kChipLayer + 2), nullptr);
           EXPECT_EQ(f.scene.images.Get(kChipLayer + 2), nullptr);
           // Column 7 lies in the lower rows; the island's row is the second.
           EXPECT_EQ(SourceOf(f.scene, kPortraitLayer).left, 136 * 4 / 5);
           EXPECT_EQ(SourceOf(f.scene, kPortraitLayer).top, 480 * 4 / 5);
         }}}},
      {"chips off: no chip pictures, the rest as usual",
       At(3, 1) + At(4, 2),
       0,
       TapMarker(10, kMapSchool, 1),
       {{14,
         [](const MapFrame& f) {
           EXPECT_FALSE(f.map.chipsShown());
           for (int k = 0; k < kMapCharacterCount; ++k) {
             EXPECT_EQ(f.scene.GetLayer(kChipLayer + k), nullptr) << k;
             EXPECT_EQ(f.scene.images.Get(kChipLayer + k), nullptr) << k;
           }
           EXPECT_NE(f.scene.GetLayer(kMarkerLayer + 1), nullptr);
           EXPECT_NE(f.scene.GetLayer(kBannerLayer), nullptr);
           EXPECT_EQ(SourceOf(f.scene, kPortraitLayer).left, 3 * 136 * 4 / 5);
           EXPECT_NE(f.scene.GetLayer(kAreaLayer), nullptr);
         }},
        {60, [](const MapFrame& f) { EXPECT_EQ(f.map.chipFrame(3), 0); }}}},
  };
  for (const MapRun& run : runs) Play(run);
}

TEST(MapScreen, ChipsStepThroughTheirFramesAndTheFadeDarkens) {
  // Character 8 has 16 frames; a frame lasts 200 ms, every sixth 80 ms.
  const MapCharacter& c = BuiltInGameData().mapCharacters[8];
  ASSERT_EQ(c.frameCount, 16);
  int32_t lastFrame = 0;
  int wraps = 0, changes = 0;
  std::vector<int32_t> alphas;
  RunMap(At(8, 3), TapMarker(300, kMapSchool, 3) + TapMarker(304, kMapSchool, 3), 380,
         [&](const MapFrame& f) {
           if (f.engine.mode != kModeMap || f.frame < 3) return;
           const int32_t now = f.map.chipFrame(8);
           if (now != lastFrame) {
             ++changes;
             // Frames advance one at a time and wrap after the last.
             EXPECT_EQ(now, (lastFrame + 1) % 16) << f.frame;
             if (now == 0) ++wraps;
             const PixelRect src = SourceOf(f.scene, kChipLayer + 8);
             EXPECT_EQ(src.left, (now % 5) * 168 * 4 / 5) << f.frame;
             lastFrame = now;
           }
           if (f.engine.subState == kMapFade) {
             const Layer* black = f.scene.GetLayer(0);
             ASSERT_NE(black, nullptr);
             alphas.push_back(black->item.alpha);
           }
         });
  // 300 frames of 16 ms, 4800 ms, over a cycle of 14 x 200 + 2 x 80 ms.
  EXPECT_GE(changes, 25);
  EXPECT_GE(wraps, 1);
  ASSERT_GE(alphas.size(), 50u);
  EXPECT_LT(alphas.front(), 16);
  EXPECT_GT(alphas.back(), 230);
  EXPECT_TRUE(std::is_sorted(alphas.begin(), alphas.end()));
}

TEST(MapScreen, AMissingChipPictureIsNamedAndEndsThePlayer) {
  std::vector<std::string> messages;
  int32_t code = 0;
  bool mapShown = false;
  int64_t frames = 0;
  RunMap(At(3, 1), "", 20,
         [&](const MapFrame& f) {
           mapShown = mapShown || f.engine.subState == kMapChoose;
           frames = f.frame + 1;
         },
         1,
         [](Engine& e) { e.script->gameData.mapCharacters[3].chip = "AdvData\\GRP\\MAP\\none.TQZ"; },
         &messages, &code);  // the exit code is the error report's to choose
  EXPECT_FALSE(mapShown);
  EXPECT_LT(frames, 10);  // the player ends at the next frame
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("none.TQZ"), std::string::npos) << messages[0];
}

// The school map with four characters out, the gym selected: its banner,
// Ayumi's portrait, the area over the gym and her lit chip.
TEST(MapScreen, SchoolMapWithASelectedPlaceLooksRight) {
  int checked = 0;
  RunMap(At(0, 0) + At(1, 5) + At(2, 2) + At(9, 3), TapMarker(10, kMapSchool, 4), 31,
         [&](const MapFrame& f) {
           if (f.frame != 30) return;
           DumpFrame("map_school_selected.png", f.shown);
           EXPECT_EQ(FrameChecksum(f.shown), 8402189541020161499ull) << "map_school_selected";
           ++checked;
         });
  EXPECT_EQ(checked, 1);
}

}  // namespace
