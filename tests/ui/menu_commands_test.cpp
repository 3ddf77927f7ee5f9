/*
 * Checks the popup menu's commands and save items against a headless engine. Save files written
 * into a temporary save folder become the load and save items' texts, pictures, enabled marks and
 * newest-save ticks. Each setting command stores its value in the engine's settings and ticks its
 * item, and save, load and weather commands reach the test's MenuActions callbacks. Most tests
 * build a fresh MenuHarness so that no state carries between them; those that go through the
 * engine's hooks build a TestEngine around MenuOnlyHooks instead, and the battery cases check how
 * the menu's charge figure is derived.
 */
#include "tests/core/test_engine.h"
#include "player/ui/menu_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "menu_harness.h"
#include "player/imaging/screen_units.h"
#include "common/profile.h"
#include "player/persist/configuration.h"
#include "player/persist/save_file.h"
#include "player/ui/menu_hooks.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "core/inert_hooks.h"

namespace {

// The menu's and the scene's seams real; no movie, sound or start-up.
class MenuOnlyHooks : public NoMovieOrSound<MenuEngineHooks> {
 public:
  MenuOnlyHooks() : NoMovieOrSound<MenuEngineHooks>(actions) {}
  // The hooks hand menu commands to these actions, so a test sets a callback by casting the hooks
  // back to MenuOnlyHooks.
  MenuActions actions;
};

using namespace menu_id;

// A save whose time and heading are given, with a small striped thumbnail.
void WriteSave(const std::string& folder, int32_t slot, const char* time, const char* heading) {
  // The time and heading are copied with snprintf, so a longer text is cut to the field's size and
  // always ends in a terminator.
  SaveImage image;
  std::snprintf(image.time, sizeof image.time, "%s", time);
  std::snprintf(image.heading, sizeof image.heading, "%s", heading);
  std::vector<uint16_t> pixels(128 * 96);
  for (int32_t y = 0; y < 96; ++y) {
    for (int32_t x = 0; x < 128; ++x) {
      // The top 48 rows carry the 0xF800 bits and the bottom 48 the 0x07E0 bits, with x / 4 in the
      // low bits; for example x = 10 in row 0 gives 0xF800 | 2.
      pixels[y * 128 + x] = static_cast<uint16_t>(y < 48 ? 0xF800 | (x / 4) : 0x07E0 | (x / 4));
    }
  }
  std::string why;
  // An ASSERT inside this helper returns only from WriteSave, so the calling test goes on after a
  // failed write and fails later on the missing item.
  ASSERT_TRUE(WriteSaveFile(folder + SaveFileName(slot), image,
                            EncodeThumbnail(pixels.data(), 128, 96), &why))
      << why;
}

TEST(SaveItems, WithNoSavesEveryLoadItemIsDisabledAndNothingTicked) {
  MenuHarness h;
  // The empty-slot label is kept in the menu's Shift JIS encoding, so the expected text is
  // converted before it is compared.
  const std::string empty = Utf8ToSjis("---- 未定義 ----");
  for (int32_t slot = 0; slot < kMenuSaveSlots; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_FALSE(h.Enabled(kLoadFirst + slot));
    EXPECT_TRUE(h.Enabled(kSaveFirst + slot));
    EXPECT_FALSE(h.Ticked(kLoadFirst + slot));
    EXPECT_FALSE(h.Ticked(kSaveFirst + slot));
    EXPECT_EQ(h.menu->ItemById(kLoadFirst + slot)->text, empty);
    EXPECT_EQ(h.menu->ItemById(kSaveFirst + slot)->text, empty);
    EXPECT_EQ(h.menu->ItemById(kLoadFirst + slot)->picture, nullptr);
  }
  // None of the three quick load items can be chosen while no quick save exists.
  for (int32_t q = 0; q < 3; ++q) EXPECT_FALSE(h.Enabled(kQuickLoadFirst + q));
  // The load submenu is open to the reader, the save submenu only in a game.
  EXPECT_NE(h.menu->root()->items[kRootLoadIndex].flags & kMenuEnabled, 0u);
  EXPECT_EQ(h.menu->root()->items[kRootSaveIndex].flags & kMenuEnabled, 0u);
  // Enabling the save menus as a running game would opens the save submenu.
  EnableSaveMenus(*h.menu, true);
  EXPECT_NE(h.menu->root()->items[kRootSaveIndex].flags & kMenuEnabled, 0u);
}

TEST(SaveItems, SavesGiveTextsPicturesAndTheNewestMarks) {
  MenuHarness h;
  const std::string folder = h.home.saveFolder();
  // Slot 4 gets the later time of the two regular saves, so it should carry the newest mark.
  WriteSave(folder, 1, "2026-01-02 03:04:05", "Prologue");
  WriteSave(folder, 4, "2026-02-01 10:00:00", "Day two");
  // Slot 501 is the second quick slot, kQuickLoadFirst + 1; it is older than slot 4 yet still
  // ticked, so the quick items take their newest mark on their own.
  WriteSave(folder, 501, "2026-02-01 09:00:00", "Quick");
  // A file without the whole save image shows as empty.
  std::ofstream(folder + SaveFileName(7), std::ios::binary) << "YMN0 short";
  RefreshSaveItems(*h.menu, folder);

  // The item text is the save time without its seconds, a space, then the heading.
  EXPECT_EQ(h.menu->ItemById(kLoadFirst + 1)->text, "2026-01-02 03:04 Prologue");
  EXPECT_EQ(h.menu->ItemById(kSaveFirst + 4)->text, "2026-02-01 10:00 Day two");
  EXPECT_TRUE(h.Enabled(kLoadFirst + 1));
  // Slot 7 holds only a short header, so it reads as empty and stays disabled.
  EXPECT_FALSE(h.Enabled(kLoadFirst + 7));
  EXPECT_TRUE(h.Ticked(kLoadFirst + 4));
  EXPECT_TRUE(h.Ticked(kSaveFirst + 4));
  EXPECT_FALSE(h.Ticked(kLoadFirst + 1));
  EXPECT_TRUE(h.Enabled(kQuickLoadFirst + 1));
  EXPECT_TRUE(h.Ticked(kQuickLoadFirst + 1));
  const MenuItem* item = h.menu->ItemById(kLoadFirst + 1);
  ASSERT_NE(item->picture, nullptr);
  EXPECT_EQ(item->picture->width, 128);
  EXPECT_EQ(item->picture->height, 96);
  // Rows bottom-up: the first stored row is the bottom (green) one.
  EXPECT_EQ(item->picture->pixels[0] & 0xF800, 0);
  // A picture also sets kMenuHasPicture, not only the picture pointer.
  EXPECT_NE(item->flags & kMenuHasPicture, 0u);
}

// A bitmap may hold more between its headers and its pixels (the pixel
// offset field says where they start): the menu and the save screen both
// show the picture itself, not the bytes that follow the headers.
TEST(SaveItems, AThumbnailAfterAGapIsThePictureTheSaveScreenShows) {
  MenuHarness h;
  const std::string folder = h.home.saveFolder();
  WriteSave(folder, 2, "2026-03-04 05:06:07", "Gap");
  const std::string path = folder + SaveFileName(2);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // The bitmap begins kSaveImageSize bytes into the file, after the save image.
  constexpr size_t kGap = 16;
  const size_t bmp = kSaveImageSize;
  // Sixteen 0xFF bytes go between the bitmap headers and the pixels; a reader that takes the
  // pixels straight after the headers would show these bytes.
  file.insert(file.begin() + static_cast<std::ptrdiff_t>(bmp + kBitmapHeaderSize), kGap, 0xFF);
  const uint32_t pixelsAt = kBitmapHeaderSize + kGap;
  // The bitmap's pixel offset field at byte 10 is rewritten to kBitmapHeaderSize + 16, so the
  // pixels are still found.
  std::memcpy(&file[bmp + 10], &pixelsAt, 4);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                              static_cast<std::streamsize>(file.size()));

  SaveSummary summary;
  // ReadSaveSummary is what the save screen reads, and it must honour the offset just as the menu
  // does.
  ASSERT_TRUE(ReadSaveSummary(path, &summary));
  ASSERT_TRUE(summary.thumbnail.HasPixels());
  RefreshSaveItems(*h.menu, folder);
  const MenuItem* item = h.menu->ItemById(kLoadFirst + 2);
  ASSERT_NE(item->picture, nullptr);
  ASSERT_EQ(item->picture->width, 128);
  ASSERT_EQ(item->picture->height, 96);
  // The menu keeps its rows bottom-up: its row r is the save screen's row
  // 95 - r, and both are the striped picture that was saved.
  for (int32_t y = 0; y < 96; ++y) {
    for (int32_t x = 0; x < 128; ++x) {
      const uint16_t saved = static_cast<uint16_t>(y < 48 ? 0xF800 | (x / 4) : 0x07E0 | (x / 4));
      ASSERT_EQ(summary.thumbnail.pixels[y * 128 + x], saved) << x << "," << y;
      ASSERT_EQ(item->picture->pixels[(95 - y) * 128 + x], saved) << x << "," << y;
    }
  }
}

TEST(MenuCommands, EachSettingCommandStoresAndMarks) {
  struct Case {
    int32_t id;
    std::function<int32_t(const Settings&)> field;
    int32_t value;
    int32_t tickedId;  // 0: the command's own item unticked
  };
  // The volume cases agree with a value of 100 minus ten per item step: kMasterVolFirst + 6 stores
  // 40 and kMovVolFirst + 9 stores 10. The window transparency items run the other way,
  // kWindowTransFirst storing 10 and kWindowTransLast 0.
  const Case cases[] = {
      {kEffectUse, [](const Settings& s) { return s.effectUse; }, 0, 0},
      {kPcm, [](const Settings& s) { return s.pcm; }, 0, 0},
      {kVoiceCutFirst + 2, [](const Settings& s) { return s.voiceCutMode; }, 2, kVoiceCutFirst + 2},
      {kLogStartFirst + 1, [](const Settings& s) { return s.mesLogStart; }, 1, kLogStartFirst + 1},
      {kSpeedFirst + 5, [](const Settings& s) { return s.messageSpeed; }, 5, kSpeedFirst + 5},
      {kAutoBaseFirst + 9, [](const Settings& s) { return s.messageAutoBase; }, 9, kAutoBaseFirst + 9},
      {kAutoOneFirst + 3, [](const Settings& s) { return s.messageAutoOne; }, 3, kAutoOneFirst + 3},
      {kWindowTransFirst, [](const Settings& s) { return s.windowTrans; }, 10, kWindowTransFirst},
      {kWindowTransLast, [](const Settings& s) { return s.windowTrans; }, 0, kWindowTransLast},
      {kQualityFirst + 1, [](const Settings& s) { return s.saoundQuality; }, 1, kQualityFirst + 1},
      {kSearchFirst + 1, [](const Settings& s) { return s.oggUseLevel; }, 1, kSearchFirst + 1},
      {kCentreKeyFirst + 2, [](const Settings& s) { return s.keyCenCtrl; }, 2, kCentreKeyFirst + 2},
      {kDispFreeFirst + 1, [](const Settings& s) { return s.dispFreeMode; }, 1, kDispFreeFirst + 1},
      {kMascotVoiceFirst + 14, [](const Settings& s) { return s.mascotVoice; }, 14, kMascotVoiceFirst + 14},
      {kSaveIconFirst + 3, [](const Settings& s) { return s.saveMascotIcon; }, 3, kSaveIconFirst + 3},
      {kCharVoiceFirst + 3, [](const Settings& s) { return s.charVoiceUse[3]; }, 0, 0},
      {kMasterVolFirst + 6, [](const Settings& s) { return s.masterVol; }, 40, kMasterVolFirst + 6},
      {kMovVolFirst + 9, [](const Settings& s) { return s.movVol; }, 10, kMovVolFirst + 9},
      {kSacraMode, [](const Settings& s) { return s.sacraMode; }, 0, 0},
      {kLinerMode, [](const Settings& s) { return s.linerMode; }, 1, kLinerMode},
      {kTransparency, [](const Settings& s) { return s.transparency; }, 0, 0},
      {kReadSkip, [](const Settings& s) { return s.readSkip; }, 1, kReadSkip},
  };
  // Each case gets a fresh harness, so a toggle such as kEffectUse or kPcm starts from the default
  // and one press leaves it at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    MenuHarness h;
    h.Command(c.id);
    EXPECT_EQ(c.field(h.engine.settings), c.value);
    // A radio command must tick the chosen item; a toggle turned off must leave its own item
    // unticked.
    if (c.tickedId != 0) {
      EXPECT_TRUE(h.Ticked(c.tickedId));
    } else {
      EXPECT_FALSE(h.Ticked(c.id));
    }
  }
  MenuHarness h;
  h.Command(kCentreKeyFirst + 3);
  // The centre key setting is copied into inputSettings by the command itself, not only into
  // settings.
  EXPECT_EQ(h.engine.inputSettings.centreKey, 3) << "the keys follow at once";
  h.Command(kLockSkip);
  EXPECT_EQ(h.engine.inputSettings.lockSkip, 1);
}

// The current font's item is ticked and disabled, so it cannot be chosen again; choosing another
// font swaps both marks and loads that face into messageFont.
TEST(MenuCommands, TheCurrentFontsItemIsDisabled) {
  MenuHarness h;
  SetSettingAndMark(h.menu.get(), h.engine.settings, kSettingMessageFont, 0);
  EXPECT_TRUE(h.Ticked(kFontFirst));
  EXPECT_FALSE(h.Enabled(kFontFirst));
  EXPECT_TRUE(h.Enabled(kFontFirst + 1));
  h.Command(kFontFirst + 1);
  EXPECT_EQ(h.engine.settings.messageFontIndex, 1);
  EXPECT_STREQ(h.engine.messageFont->face(), "DejaVu Sans Mono");
  EXPECT_FALSE(h.Enabled(kFontFirst + 1));
  EXPECT_TRUE(h.Ticked(kFontFirst + 1));
  EXPECT_TRUE(h.Enabled(kFontFirst));
  EXPECT_FALSE(h.Ticked(kFontFirst));
}

// Looks for one waiting rectangle that spans the whole target screen from 0,0 to kTargetWidth by
// kTargetHeight; smaller rectangles do not count.
bool WholeScreenWaiting(const Engine& engine) {
  for (const PresentRect& r : engine.RedrawList()) {
    if (r.left == 0 && r.top == 0 && r.right == kTargetWidth && r.bottom == kTargetHeight) {
      return true;
    }
  }
  return false;
}

TEST(MenuCommands, RedrawsAndKeyStateEvenWhenTheValueStays) {
  MenuHarness h;
  h.engine.ClearRedrawList();
  // Reselecting the current antialias level still changes nothing in the value yet must queue a
  // whole-screen redraw.
  h.Command(kAntialiasFirst + h.engine.settings.antialiasLevel);
  EXPECT_TRUE(WholeScreenWaiting(h.engine));
  for (int32_t id : {kMessageSadow, kLinerMode}) {
    h.engine.ClearRedrawList();
    h.Command(id);
    EXPECT_TRUE(WholeScreenWaiting(h.engine)) << id;
  }
  // The current cursor mode chosen again still starts the keys afresh.
  for (int32_t& armed : h.engine.input.armed) armed = 1;
  // Every armed key was set to 1 above, so a return to 0 shows that the same mode chosen again
  // still resets the keys.
  h.Command(kCursorModeFirst + h.engine.settings.ketCurMode);
  for (int32_t armed : h.engine.input.armed) EXPECT_EQ(armed, 0);
  // A different cursor mode reaches inputSettings at once.
  h.Command(kCursorModeFirst + 4);
  EXPECT_EQ(h.engine.inputSettings.cursorMode, 4);
}

TEST(MenuCommands, WeatherSwitchReachesTheWeatherWithTheNewValue) {
  MenuHarness h;
  std::vector<bool> switched;
  h.actions.weatherSwitched = [&](Engine&, bool on) { switched.push_back(on); };
  // The weather switch starts on, so the first command reports false and the second true, each
  // with the value just stored.
  h.Command(kSacraMode);
  h.Command(kSacraMode);
  EXPECT_EQ(switched, (std::vector<bool>{false, true}));
}

TEST(MenuCommands, QuitPostsTheCloseMessageAndPauseLeavesTheForeground) {
  MenuHarness h;
  // The close message is only posted on the next loop pass, not inside the command.
  h.Command(kQuit);
  EXPECT_FALSE(h.engine.QuitPosted());
  h.engine.RunLoopPass();
  EXPECT_TRUE(h.engine.QuitPosted());

  // A second harness, so the pause is checked on an engine that has not quit.
  MenuHarness p;
  p.Command(kPause);
  EXPECT_EQ(p.engine.active, 0);
  EXPECT_TRUE(p.platform.Minimised());
  EXPECT_FALSE(p.platform.IsForeground());
  // CheckActivation keeps the engine paused while the window is minimised and not in front.
  p.engine.CheckActivation();
  EXPECT_EQ(p.engine.active, 0) << "stays paused until the window is back";
  p.platform.BringToFront();
  p.engine.CheckActivation();
  EXPECT_EQ(p.engine.active, 1);
}

TEST(MenuCommands, SaveAndLoadReachTheirSlotsAndAFailedSaveIsShown) {
  MenuHarness h;
  std::vector<int32_t> loads, saves;
  h.actions.loadGame = [&](Engine&, int32_t slot) {
    loads.push_back(slot);
    return true;
  };
  h.actions.saveGame = [&](Engine&, int32_t slot, std::string* why) {
    saves.push_back(slot);
    if (slot == 14) {
      *why = "the disk is full";
      return false;
    }
    WriteSave(h.home.saveFolder(), slot, "2026-05-05 05:05:05", "Saved");
    return true;
  };
  h.Command(kLoadFirst + 2);
  // Quick load item n loads slot 500 + n, so kQuickLoadFirst + 2 reaches slot 502.
  h.Command(kQuickLoadFirst + 2);
  // The save callback writes a real save file, so the refresh after the save can find slot 3.
  h.Command(kSaveFirst + 3);
  EXPECT_EQ(loads, (std::vector<int32_t>{2, 502}));
  EXPECT_TRUE(h.Enabled(kLoadFirst + 3)) << "the items are read again after a save";
  EXPECT_TRUE(h.Ticked(kSaveFirst + 3));
  EXPECT_TRUE(h.statusMessages.empty());
  // Slot 14 fails, and its reason reaches the status callback instead of a refresh.
  h.Command(kSaveFirst + 14);
  EXPECT_EQ(saves, (std::vector<int32_t>{3, 14}));
  EXPECT_EQ(h.statusMessages, (std::vector<std::string>{"the disk is full"}));
}

// Through the engine's hooks: the failure waits for the next opening and
// shows on the status line.
TEST(MenuCommands, AFailedSaveShowsOnTheNextOpeningsStatusLine) {
  TempHome home;
  auto owned = std::make_unique<MenuOnlyHooks>();
  MenuEngineHooks* hooks = owned.get();
  // The hooks object is moved into the engine; hooks stays a raw pointer into it for the rest of
  // the test.
  TestEngine t(EngineParts{.hooks = std::move(owned)}, OptionsFor(home.path()));
  HeadlessPlatform& platform = t.platform;
  Engine& engine = t.engine;
  engine.paths.saveFolder = home.saveFolder();
  FrameBufferInfo info;
  platform.OpenDisplay();
  platform.QueryFrameBuffer(&info);
  ReadDisplayProperties(info, &engine.presenter->display);
  // The menu must be built before a command or an opening can reach it.
  hooks->BuildMenu(engine);
  static_cast<MenuOnlyHooks*>(hooks)->actions.saveGame = [](Engine&, int32_t, std::string* why) {
    *why = "cannot write save004.dat";
    return false;
  };
  // Going through OnCommand, the failure's reason is held back instead of shown at once.
  hooks->OnCommand(engine, kSaveFirst + 3);
  ASSERT_TRUE(hooks->OpenMenu(engine));
  EXPECT_EQ(hooks->menu()->StatusText(), "cannot write save004.dat");
  // Closing lets the next OpenMenu be a new opening, which must not repeat the reason.
  hooks->menu()->Close();
  ASSERT_TRUE(hooks->OpenMenu(engine));
  EXPECT_NE(hooks->menu()->StatusText(), "cannot write save004.dat") << "shown once";
}

TEST(MenuCommands, BatteryShowsTheChargeOnlyWhileRunningOnIt) {
  const struct {
    bool onMains;
    int32_t percent, shown;
  } cases[] = {{true, -1, 100}, {true, 60, 100}, {false, 60, 60}, {false, -1, 100}};
  for (const auto& c : cases) {
    EXPECT_EQ(MenuBatteryPercent(BatteryStatus{c.onMains, c.percent}), c.shown);
  }
}

}  // namespace

namespace {

// Each case builds power supply folders under a temporary root, one per supply with its type file
// and optional online, capacity and status files, then reads them with ReadPowerSupply.
TEST(PowerSupply, TheBatteryFromTheSystemsSupplyFolders) {
  struct Supply {
    const char* name;
    const char* type;
    const char* online;    // nullptr: no file
    const char* capacity;  // nullptr: no file
    const char* status;
  };
  const struct {
    const char* name;
    std::vector<Supply> supplies;
    bool onMains;
    int32_t percent, shown;
  } cases[] = {
      {"no supplies at all", {}, true, -1, 100},
      {"a desktop on mains", {{"AC", "Mains", "1", nullptr, nullptr}}, true, -1, 100},
      {"a laptop running on its battery",
       {{"AC", "Mains", "0", nullptr, nullptr}, {"BAT1", "Battery", nullptr, "57", "Discharging"}},
       false, 57, 57},
      {"a laptop charging", {{"AC", "Mains", "1", nullptr, nullptr},
                             {"BAT0", "Battery", nullptr, "80", "Charging"}}, true, 80, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh root for each case, so no folder of an earlier case is read.
    TempHome root;
    for (const Supply& s : c.supplies) {
      const std::string folder = root.path() + s.name + "/";
      std::filesystem::create_directories(folder);
      std::ofstream(folder + "type") << s.type << "\n";
      if (s.online) std::ofstream(folder + "online") << s.online << "\n";
      if (s.capacity) std::ofstream(folder + "capacity") << s.capacity << "\n";
      if (s.status) std::ofstream(folder + "status") << s.status << "\n";
    }
    const BatteryStatus battery = ReadPowerSupply(root.path());
    EXPECT_EQ(battery.onMains, c.onMains);
    EXPECT_EQ(battery.percent, c.percent);
    EXPECT_EQ(MenuBatteryPercent(battery), c.shown);
  }
}

}  // namespace

namespace {

// A save made outside the menu (the window's quick save) shows at the next
// opening; without one the opening reads no save file.
TEST(MenuCommands, SavesMadeElsewhereShowAtTheNextOpening) {
  TempHome home;
  auto owned = std::make_unique<MenuOnlyHooks>();
  MenuEngineHooks* hooks = owned.get();
  TestEngine t(EngineParts{.hooks = std::move(owned)}, OptionsFor(home.path()));
  HeadlessPlatform& platform = t.platform;
  Engine& engine = t.engine;
  engine.paths.saveFolder = home.saveFolder();
  platform.OpenDisplay();
  FrameBufferInfo info;
  platform.QueryFrameBuffer(&info);
  ReadDisplayProperties(info, &engine.presenter->display);
  hooks->BuildMenu(engine);
  // At build time there is no quick save, so the first quick load item is disabled.
  EXPECT_FALSE((hooks->menu()->ItemById(kQuickLoadFirst)->flags & kMenuEnabled) != 0);
  WriteSave(home.saveFolder(), kQuickSaveSlot, "2026-04-01 12:00:00", "Quick");
  // OpenMenu rereads the save folder, so the quick save written after the build enables the item.
  ASSERT_TRUE(hooks->OpenMenu(engine));
  EXPECT_TRUE((hooks->menu()->ItemById(kQuickLoadFirst)->flags & kMenuEnabled) != 0);
}

}  // namespace

namespace {

// Reports a movie as playing until StopMovie runs, and counts how often StopMovie is called.
class MovieHooks : public InertHooks {
 public:
  bool MoviePlaying(Engine&) override { return playing; }
  void StopMovie(Engine&) override {
    playing = false;
    ++stops;
  }
  bool playing = true;
  int stops = 0;
};

// Quitting and pausing stop a running movie first.
TEST(MenuCommands, QuitAndPauseStopARunningMovie) {
  // Each command gets its own engine and menu, so the second sees a movie playing again.
  for (int32_t id : {kQuit, kPause}) {
    SCOPED_TRACE(id);
    TempHome home;
    auto owned = std::make_unique<MovieHooks>();
    MovieHooks* hooks = owned.get();
    TestEngine t(EngineParts{.hooks = std::move(owned)}, OptionsFor(home.path()));
    HeadlessPlatform& platform = t.platform;
    Engine& engine = t.engine;
    PopupMenu menu(platform.Fonts());
    BuildMenuTree(menu, *engine.fontList, BuiltInGameData());
    MenuActions actions;
    // The status callback is null here; neither command is expected to need it.
    HandleMenuCommand(engine, menu, actions, id, nullptr);
    // The movie is stopped exactly once, by the command itself.
    EXPECT_EQ(hooks->stops, 1);
    EXPECT_FALSE(hooks->playing);
  }
}

}  // namespace

namespace {

// The configuration pass ticks the items of the values it read.
TEST(MenuCommands, TicksFollowTheConfigurationFile) {
  TempHome home;
  // The file uses CRLF line ends, and CHAR_VOICE_USE_02 is the second character, whose item is
  // kCharVoiceFirst + 1.
  std::ofstream(home.path() + "velvin.cfg")
      << "[MUSIC_CONFIG]\r\nMASTER_VOL=40\r\nPCM=0\r\n[MESSAGE_CONFIG]\r\nWINDOW_TRANS=3\r\n"
         "MESSAGE_SPEED=12\r\n[SYSTEM_CONFIG]\r\nKET_CUR_MODE=2\r\nCHAR_VOICE_USE_02=0\r\n";
  auto owned = std::make_unique<MenuOnlyHooks>();
  MenuEngineHooks* hooks = owned.get();
  TestEngine t(EngineParts{.hooks = std::move(owned)}, OptionsFor(home.path()));
  Engine& engine = t.engine;
  engine.paths.saveFolder = home.saveFolder();
  engine.paths.configFile = home.path() + "velvin.cfg";
  // ProfileDiscard runs before LoadSettings and again at the end, around the read of this file.
  ProfileDiscard();
  LoadSettings(engine);
  // The menu is read straight after LoadSettings with no opening in between, so the ticks come
  // from the load itself.
  PopupMenu& menu = *hooks->menu();
  auto ticked = [&](int32_t id) { return (menu.ItemById(id)->flags & kMenuTicked) != 0; };
  const struct {
    int32_t id;
    bool ticked;
  } cases[] = {
      {kMasterVolFirst + 6, true}, {kMasterVolFirst, false},     {kPcm, false},
      {kSePlay, true},             {kWindowTransLast - 3, true}, {kCursorModeFirst + 2, true},
      {kCursorModeFirst, false},   {kCharVoiceFirst + 1, false}, {kCharVoiceFirst, true},
      {kFontFirst, true},
  };
  for (const auto& c : cases) EXPECT_EQ(ticked(c.id), c.ticked) << c.id;
  // A speed outside 0..9 is kept as read and ticks no level.
  EXPECT_EQ(engine.settings.messageSpeed, 12);
  for (int32_t i = 0; i < 10; ++i) EXPECT_FALSE(ticked(kSpeedFirst + i));
  ProfileDiscard();
}

}  // namespace
