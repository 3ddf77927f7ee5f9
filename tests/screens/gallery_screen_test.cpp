// The title's gallery ("おまけ") in the whole player: the game's event pictures
// as pages of thumbnails, a seen one small, an unseen one locked; the keys,
// the pen and the buttons; the full-screen view and the way back to the
// title; and the system data left as it was read.
#include "player/ui/gallery_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../scene/scene_harness.h"
#include "player/imaging/image_slots.h"
#include "player/persist/system_data_file.h"
#include "player/scene/layer.h"
#include "player/script/script_state.h"
#include "screen_harness.h"

namespace {

namespace fs = std::filesystem;

// Pure navigation over count pictures on the page shown.
TEST(GalleryKeys, RowsAndPicturesAcrossPages) {
  // Twelve pictures: page 0 holds 0-8, page 1 holds 9-11.
  EXPECT_EQ(GalleryPageCount(12), 2);
  EXPECT_EQ(GalleryPageCount(9), 1);
  EXPECT_EQ(GalleryPageCount(0), 1);
  // From nothing (or a button): forward to the page's first, back to its last.
  EXPECT_EQ(GalleryDown(12, 0, kGalleryNone), 0);
  EXPECT_EQ(GalleryRight(12, 1, kGalleryBack), 9);
  EXPECT_EQ(GalleryUp(12, 0, kGalleryNone), 8);
  EXPECT_EQ(GalleryLeft(12, 1, kGalleryNone), 11);
  // A row down, over the page's edge onto the next page; from the bottom
  // back to the top of the column.
  EXPECT_EQ(GalleryDown(12, 0, 7), 10);
  EXPECT_EQ(GalleryDown(12, 1, 10), 1);
  EXPECT_EQ(GalleryDown(12, 0, 8), 11);
  // A row up; from the top row to the column's last picture.
  EXPECT_EQ(GalleryUp(12, 1, 9), 6);
  EXPECT_EQ(GalleryUp(12, 0, 2), 11);
  EXPECT_EQ(GalleryUp(11, 0, 2), 8);
  // Left and right one picture, wrapping at the ends.
  EXPECT_EQ(GalleryRight(12, 0, 8), 9);
  EXPECT_EQ(GalleryRight(12, 1, 11), 0);
  EXPECT_EQ(GalleryLeft(12, 0, 0), 11);
  // Without pictures every key lands on the back button.
  for (auto step : {GalleryUp, GalleryDown, GalleryLeft, GalleryRight}) {
    EXPECT_EQ(step(0, 0, kGalleryNone), kGalleryBack);
  }
}

TEST(GallerySeen, ByTheNameAfterTheFolderWithOrWithoutATint) {
  SystemData data;
  data.AddSeenName(SeenList::kPictures, "ev02_mio");
  data.AddSeenName(SeenList::kPictures, "ev03_sak@");
  data.AddSeenName(SeenList::kScripts, "ev01_aki");
  EXPECT_TRUE(EventPictureSeen(data, "ev\\ev02_mio"));
  EXPECT_TRUE(EventPictureSeen(data, "EV\\EV02_MIO"));
  EXPECT_TRUE(EventPictureSeen(data, "ev\\ev03_sak"));
  // A seen script of that name is not a seen picture.
  EXPECT_FALSE(EventPictureSeen(data, "ev\\ev01_aki"));
}

TEST(GalleryThumbnail, EachPixelTheAverageOfItsBox) {
  Image source;
  ASSERT_TRUE(source.Allocate(4, 2, kImageRgb565));
  // Left half white, right half black: two pixels, one of each.
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 4; ++x) source.pixels[y * 4 + x] = x < 2 ? 0xFFFF : 0x0000;
  }
  Image out;
  ASSERT_TRUE(ShrinkPicture(source, &out, 2, 1));
  EXPECT_EQ(out.pixels[0], 0xFFFF);
  EXPECT_EQ(out.pixels[1], 0x0000);
  EXPECT_FALSE(ShrinkPicture(source, &out, 0, 1));
}

// The title's pack with the event pictures and the backgrounds, which the
// paging run lists as more event pictures.
const std::string& GalleryPack() {
  static const std::string path = [] {
    ScreenScripts scripts;
    for (const std::string& name : BuiltInGameData().firstScenarios) {
      scripts.push_back({name, "Label start\n"});
    }
    return WriteScreensPack("gallery_pack", scripts, {"\\ev\\", "\\bg\\bg0"});
  }();
  return path;
}

struct Home {
  std::string path = (fs::path(testing::TempDir()) /
                      ("velvin-gallery-" + std::to_string(::getpid()) + "-" +
                       testing::UnitTest::GetInstance()->current_test_info()->name()))
                         .string();
  Home() {
    fs::remove_all(path);
    fs::create_directories(path + "/save");
  }
  ~Home() { fs::remove_all(path); }
  std::string SystemDat() const { return path + "/save/system.dat"; }
};

std::vector<char> Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A system.dat whose seen-picture list holds the names.
void WriteSeen(const Home& home, const std::vector<std::string>& names) {
  ScriptVariables vars;
  SystemData data;
  for (const std::string& n : names) data.AddSeenName(SeenList::kPictures, n.c_str());
  const std::vector<uint8_t> bytes = EncodeSystemData(vars, data);
  std::ofstream(home.SystemDat(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string Key(int frame, const char* key) {
  return std::to_string(frame) + " press " + key + "\n" + std::to_string(frame + 1) + " release " +
         key + "\n";
}
std::string TapAt(int frame, int32_t vx, int32_t vy) {
  const std::string at = std::to_string(vx * 4 / 5) + " " + std::to_string(vy * 4 / 5);
  return std::to_string(frame) + " tap " + at + "\n" + std::to_string(frame + 1) + " release " +
         at + "\n";
}
std::string TapBox(int frame, const ScreenBox& b) {
  return TapAt(frame, b.x + b.width / 2, b.y + b.height / 2);
}

// Past the title's prompt (frame 500) the pen opens item 2 (frames 510, 520).
std::string OpenGallery() {
  const ScreenBox item = TitleItemBox(0, 2);
  return Key(500, "C") + TapBox(510, item) + TapBox(520, item);
}

struct GalleryFrame {
  Engine& engine;
  GalleryScreen& gallery;
  Scene& scene;
  int64_t frame;
  const std::vector<uint16_t>& shown;
};

// Runs the title with the gallery's inputs; `setup` may change the game data.
void RunGallery(const Home& home, const std::string& input, int64_t frames,
                const std::function<void(Engine&)>& setup,
                const std::function<void(const GalleryFrame&)>& observe) {
  ScreensRun run;
  run.pack = GalleryPack();
  run.home = home.path;
  run.input = input;
  run.frames = frames;
  run.observed = {kModeTitle, kModeGallery};
  const int32_t code = RunScreens(
      run,
      [&](Engine& engine, WatchedRoom&, ScriptPlayer&) {
        if (setup) setup(engine);
      },
      [&](const ScreensFrame& f) {
        observe({f.engine, *f.screens.gallery, f.scene, f.frame, f.shown});
        return false;
      });
  EXPECT_EQ(code, 0);
}

int32_t KindOf(const Scene& scene, int32_t layer) {
  const Layer* l = scene.GetLayer(layer);
  return l == nullptr ? -1 : l->item.kind;
}

// The sample game's three event pictures, the second seen: the first cell
// is locked, the second shows the picture small; confirm on the locked one
// does nothing, on the seen one shows it full screen; cancel goes back to
// the page and then to the title's menu. system.dat is the same afterwards.
TEST(Gallery, ShowsTheSeenPictureAndLocksTheOthers) {
  Home home;
  WriteSeen(home, {"bg01_room", "ev02_mio"});
  const std::vector<char> before = Bytes(home.SystemDat());
  const std::string input = OpenGallery() + Key(540, "RIGHT") + Key(550, "C") + Key(560, "RIGHT") +
                            Key(570, "C") + Key(590, "A") + Key(600, "A");
  std::map<int64_t, std::function<void(const GalleryFrame&)>> checks;
  int checked = 0;
  checks[535] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.engine.mode, kModeGallery);
    EXPECT_EQ(f.gallery.count(), 3);
    EXPECT_FALSE(f.gallery.seen(0));
    EXPECT_TRUE(f.gallery.seen(1));
    EXPECT_FALSE(f.gallery.seen(2));
    EXPECT_EQ(KindOf(f.scene, 272), kItemColour);  // locked
    EXPECT_EQ(KindOf(f.scene, 273), kItemImage);   // the thumbnail
    EXPECT_EQ(KindOf(f.scene, 274), kItemColour);
    EXPECT_EQ(f.scene.GetLayer(275), nullptr);  // no fourth picture
    // A single page: no page buttons, only back.
    EXPECT_EQ(f.scene.GetLayer(281), nullptr);
    EXPECT_NE(f.scene.GetLayer(283), nullptr);
    DumpFrame("gallery_page.png", f.shown);
  };
  checks[555] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.gallery.selected(), 0);
    EXPECT_FALSE(f.gallery.viewing());  // locked
  };
  checks[580] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.gallery.selected(), 1);
    ASSERT_TRUE(f.gallery.viewing());
    EXPECT_EQ(f.gallery.viewed(), 1);
    const Image* view = f.scene.images.Get(240);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->width, 640u);
    // The whole screen is the picture.
    EXPECT_TRUE(std::equal(f.shown.begin(), f.shown.end(), view->pixels));
    DumpFrame("gallery_view.png", f.shown);
  };
  checks[595] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.engine.mode, kModeGallery);
    EXPECT_FALSE(f.gallery.viewing());
    EXPECT_EQ(f.gallery.selected(), 1);
  };
  checks[610] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.engine.mode, kModeTitle);
    EXPECT_EQ(f.engine.subState, kTitleMenuState);
    EXPECT_FALSE(f.gallery.open());
    EXPECT_EQ(f.scene.GetLayer(270), nullptr);
  };
  RunGallery(home, input, 620, nullptr, [&](const GalleryFrame& f) {
    auto it = checks.find(f.frame);
    if (it == checks.end()) return;
    SCOPED_TRACE(f.frame);
    it->second(f);
    ++checked;
  });
  EXPECT_EQ(checked, static_cast<int>(checks.size()));
  EXPECT_EQ(Bytes(home.SystemDat()), before);
}

// Twelve event pictures take two pages: the keys turn the page past its
// edge, the buttons turn it back, and the full-screen view steps through
// the seen pictures only.
TEST(Gallery, PagesByTheKeysAndTheButtons) {
  Home home;
  WriteSeen(home, {"bg02_slope", "ev02_mio", "bg06_hall"});
  const std::vector<std::string> list = {"bg\\bg01_room",   "ev\\ev02_mio",   "bg\\bg02_slope",
                                         "bg\\bg03_school", "bg\\bg04_night", "bg\\bg05_shore",
                                         "ev\\ev01_aki",    "ev\\ev03_sak",   "bg\\bg01_room",
                                         "bg\\bg06_hall",   "bg\\bg05_shore", "bg\\bg04_night"};
  const ScreenBox previous = GalleryButtonBox(0, 2);
  const std::string input = OpenGallery() + Key(540, "DOWN") + Key(545, "DOWN") + Key(550, "DOWN") +
                            Key(555, "DOWN") +                               // 0, 3, 6, 9: page 1
                            TapBox(570, previous) + TapBox(580, previous) +  // page 0
                            Key(590, "RIGHT") + Key(595, "RIGHT") + Key(600, "C") +  // view 1
                            Key(610, "RIGHT") + Key(620, "RIGHT") + Key(630, "LEFT");
  std::map<int64_t, std::function<void(const GalleryFrame&)>> checks;
  int checked = 0;
  checks[535] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.gallery.count(), 12);
    EXPECT_EQ(f.gallery.page(), 0);
    EXPECT_NE(f.scene.GetLayer(281), nullptr);  // previous
    EXPECT_NE(f.scene.GetLayer(282), nullptr);  // next
  };
  checks[565] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.gallery.selected(), 9);
    EXPECT_EQ(f.gallery.page(), 1);
    EXPECT_EQ(KindOf(f.scene, 272), kItemImage);   // 9: bg06_hall, seen
    EXPECT_EQ(KindOf(f.scene, 273), kItemColour);  // 10: locked
    EXPECT_EQ(f.scene.GetLayer(275), nullptr);     // three on the last page
    DumpFrame("gallery_page2.png", f.shown);
  };
  checks[575] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.gallery.selected(), kGalleryPrevious);
    EXPECT_EQ(f.gallery.page(), 1);  // the first tap only selects
  };
  checks[588] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.gallery.page(), 0);
    EXPECT_EQ(f.gallery.selected(), kGalleryPrevious);
    EXPECT_EQ(KindOf(f.scene, 272), kItemColour);  // 0: locked
    EXPECT_EQ(KindOf(f.scene, 273), kItemImage);   // 1: ev02_mio
    EXPECT_EQ(KindOf(f.scene, 274), kItemImage);   // 2: bg02_slope
  };
  checks[605] = [](const GalleryFrame& f) { EXPECT_EQ(f.gallery.viewed(), 1); };
  checks[615] = [](const GalleryFrame& f) { EXPECT_EQ(f.gallery.viewed(), 2); };
  // The view passes over the locked pictures.
  checks[625] = [](const GalleryFrame& f) { EXPECT_EQ(f.gallery.viewed(), 9); };
  checks[635] = [](const GalleryFrame& f) { EXPECT_EQ(f.gallery.viewed(), 2); };
  RunGallery(
      home, input, 640, [&](Engine& e) { e.script->gameData.eventPictures = list; },
      [&](const GalleryFrame& f) {
        auto it = checks.find(f.frame);
        if (it == checks.end()) return;
        SCOPED_TRACE(f.frame);
        it->second(f);
        ++checked;
      });
  EXPECT_EQ(checked, static_cast<int>(checks.size()));
}

// A game without event pictures: the gallery opens on its message and the
// back button, which any key selects; a tap on it, selected, goes back.
TEST(Gallery, WithoutEventPicturesSaysSoAndGoesBack) {
  Home home;
  std::map<int64_t, std::function<void(const GalleryFrame&)>> checks;
  int checked = 0;
  checks[535] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.engine.mode, kModeGallery);
    EXPECT_EQ(f.gallery.count(), 0);
    EXPECT_EQ(f.scene.GetLayer(272), nullptr);
    DumpFrame("gallery_empty.png", f.shown);
  };
  checks[545] = [](const GalleryFrame& f) { EXPECT_EQ(f.gallery.selected(), kGalleryBack); };
  checks[555] = [](const GalleryFrame& f) {
    EXPECT_EQ(f.engine.mode, kModeTitle);
    EXPECT_EQ(f.engine.subState, kTitleMenuState);
  };
  RunGallery(
      home, OpenGallery() + Key(540, "DOWN") + TapBox(550, GalleryButtonBox(2, 1)), 560,
      [](Engine& e) { e.script->gameData.eventPictures.clear(); },
      [&](const GalleryFrame& f) {
        auto it = checks.find(f.frame);
        if (it == checks.end()) return;
        SCOPED_TRACE(f.frame);
        it->second(f);
        ++checked;
      });
  EXPECT_EQ(checked, static_cast<int>(checks.size()));
}

}  // namespace
