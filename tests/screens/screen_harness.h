// The screens in the whole player on the headless platform, over a graphics
// pack made from the sample game's own pictures (converted the way the
// converter does it for the 640 x 480 screen) and the first scenarios as tiny
// scripts.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../scene/frame_png.h"
#include "../weather/picture_pack.h"
#include "player/core/engine.h"
#include "core/test_entry.h"
#include "player/game/entry.h"
#include "player/platform/headless/headless_platform.h"
#include "player/scene/scene_hooks.h"
#include "player/script/interpreter.h"
#include "player/game/page_text.h"
#include "player/game/script_player.h"
#include "player/game/game_room.h"
#include "player/ui/menu_commands.h"
#include "player/ui/config_screen.h"
#include "player/ui/save_screen_yes_no.h"
#include "player/ui/title_screen.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"
#include "tools/mesasm/assembler.h"
#include "scene/scene_only_hooks.h"

// Scripts for a test pack: the name (as LoadScript takes it) and the source.
using ScreenScripts = std::vector<std::pair<std::string, std::string>>;

// Writes a pack of the pictures the screens use (those under "system"), the
// pictures whose paths hold one of `morePictures`, and the scripts into a
// folder of that name under the tests' temporary folder; returns the pack's
// path.
inline std::string WriteScreensPack(const std::string& folder, const ScreenScripts& scripts,
                                    const std::vector<std::string>& morePictures = {}) {
  const auto dir = std::filesystem::path(testing::TempDir()) / folder;
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "grpack_v.mlz").string();
  std::vector<const PlannedPicture*> pictures;
  static const std::vector<PlannedPicture> planned = GamePictures(BuiltInGameData());
  for (const PlannedPicture& p : planned) {
    bool wanted = p.path.find("\\system\\") != std::string::npos;
    for (const std::string& part : morePictures) {
      wanted = wanted || p.path.find(part) != std::string::npos;
    }
    if (wanted) pictures.push_back(&p);
  }
  auto pack = PackBegin(out, static_cast<uint32_t>(pictures.size() + scripts.size()));
  EXPECT_NE(pack, nullptr);
  if (pack == nullptr) return out;
  for (const PlannedPicture* p : pictures) {
    const Picture pic = p->draw();
    const bool alpha = p->mode == TqzMode::k32;
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> bytes = ScaledBytes(pic, alpha, &w, &h);
    const std::vector<uint8_t> rec =
        MakeImageRecord({bytes.data(), w, h, alpha ? 32 : 24}, 2, 0,
                        static_cast<int16_t>(pic.width), static_cast<int16_t>(pic.height));
    char member[64];
    EXPECT_TRUE(ImageRecordName(p->path.c_str(), member)) << p->path;
    EXPECT_TRUE(PackAdd(*pack, member, rec.data(), rec.size(), false)) << p->path;
  }
  for (const auto& [name, source] : scripts) {
    const MesAssembly script = AssembleMes(source);
    EXPECT_TRUE(script.ok) << name << ": " << script.error;
    const std::string member = "AdvData\\mes\\" + name + ".mes";
    EXPECT_TRUE(PackAdd(*pack, member.c_str(), script.bytes.data(), script.bytes.size(), false));
  }
  EXPECT_TRUE(PackFinish(*pack));
  return out;
}

// The title's pack: the first scenarios as scripts of one label.
inline const std::string& ScreensPack() {
  static const std::string path = [] {
    ScreenScripts scripts;
    for (const std::string& name : BuiltInGameData().firstScenarios) {
      scripts.push_back({name, "Label start\n"});
    }
    return WriteScreensPack("screens_pack", scripts);
  }();
  return path;
}

struct ScreensHome {
  std::filesystem::path path = std::filesystem::path(testing::TempDir()) /
                               ("velvin-screens-" + std::to_string(::getpid()));
  ScreensHome() { std::filesystem::create_directories(path); }
  ~ScreensHome() { std::filesystem::remove_all(path); }
};

// Engine hooks of the scene that keep what the screens show in the popup
// menu.
class MarkingHooks : public SceneOnlyHooks {
 public:
  void MarkSetting(Engine&, SettingKey key, int32_t value) override {
    marks.push_back({key, value});
  }
  std::vector<std::pair<SettingKey, int32_t>> marks;
};

// A run of the whole player with the game's screens wired as the player
// wires them, over a pack of pictures and scripts.
struct ScreensRun {
  std::string pack;
  // The home folder (saves under "save/"); empty: a fresh one for the run.
  std::string home;
  std::string input;
  int64_t frames = 0;
  // The run's fixed local time; 0: the clock's.
  int64_t fixedLocalTime = 0;
  SoundManager* sound = nullptr;
  // The modes whose frame steps `observe` sees.
  std::vector<int32_t> observed;
  // When set, gets the message boxes the run showed.
  std::vector<std::string>* messages = nullptr;
  // When set, sees every frame the player shows (a movie's frames too), with
  // the engine as the step that showed it left it.
  std::function<void(const Engine&, const std::vector<uint16_t>& shown)> shown;
};

// The headless platform telling the run about every frame it shows.
class WatchedPlatform : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  std::function<void()> frameShown;
  void FrameDone() override {
    HeadlessPlatform::FrameDone();
    if (frameShown) frameShown();
  }
};

// The game room as the player has it, where a test may watch or stand in
// for what a screen asks: a probe that is set replaces the room's own answer.
class WatchedRoom : public GameRoom {
 public:
  std::function<void(Engine&)> openQuickOptions;
  std::function<void(Engine&)> openSaveScreen;
  std::function<void(Engine&)> openLoadScreen;
  std::function<void(Engine&, bool)> enableSaveMenus;

  void OpenQuickOptions(Engine& e) override {
    openQuickOptions ? openQuickOptions(e) : GameRoom::OpenQuickOptions(e);
  }
  void OpenSaveScreen(Engine& e) override {
    openSaveScreen ? openSaveScreen(e) : GameRoom::OpenSaveScreen(e);
  }
  void OpenLoadScreen(Engine& e) override {
    openLoadScreen ? openLoadScreen(e) : GameRoom::OpenLoadScreen(e);
  }
  void EnableSaveMenus(Engine& e, bool on) override {
    enableSaveMenus ? enableSaveMenus(e, on) : GameRoom::EnableSaveMenus(e, on);
  }
};

// What a frame of the run lets a test see: the engine and the screens as the
// previous frame step left them, and the picture that step presented.
struct ScreensFrame {
  Engine& engine;
  const GameScreens& screens;
  ScriptPlayer& player;
  Scene& scene;
  MarkingHooks& hooks;
  int64_t frame;
  const std::vector<uint16_t>& shown;
};

// Runs the player from its start. `setup` runs once after the wiring, before
// the first frame: it may set the room's probes and start a scene.
// `observe` runs before every frame step of the observed modes; when it
// returns true, it stepped the frame in place of the mode's own step.
// Returns the player's exit code.
inline int32_t RunScreens(const ScreensRun& run,
                          const std::function<void(Engine&, WatchedRoom&, ScriptPlayer&)>& setup,
                          const std::function<bool(const ScreensFrame&)>& observe) {
  ScreensHome fresh;
  const std::string home = run.home.empty() ? fresh.path.string() : run.home;
  std::filesystem::create_directories(home + "/save");
  PlatformOptions options;
  options.home = home + "/";
  options.frameLimit = run.frames;
  options.inputScriptText = run.input;
  options.fixedLocalTime = run.fixedLocalTime;
  WatchedPlatform platform(options);
  std::string error;
  EXPECT_TRUE(platform.LoadInputScript(&error)) << error;
  if (!error.empty()) return -1;

  MarkingHooks* hooks = nullptr;
  TestEntry entry;
  entry.hooks = [&hooks] {
    auto made = std::make_unique<MarkingHooks>();
    hooks = made.get();
    return made;
  };
  entry.findData = [&run, &home](Engine& engine, std::string* where, std::string*) {
    engine.paths.imagePack = engine.paths.scriptPack = run.pack;
    engine.paths.dataFolder = std::filesystem::path(run.pack).parent_path().string() + "/";
    engine.paths.saveFolder = home + "/save/";
    *where = engine.paths.dataFolder;
    return true;
  };
  PageText pageText{nullptr};
  std::unique_ptr<ScriptPlayer> player;
  WatchedRoom room;
  int64_t frame = 0;
  entry.prepare = [&](Engine& engine, RunningGame& game) {
    if (run.shown) {
      platform.frameShown = [&run, &platform, &engine] {
        run.shown(engine, platform.UprightPicture());
      };
    }
    engine.sound = run.sound;
    player = std::make_unique<ScriptPlayer>(engine, game.messageWindow, hooks->scene(), run.sound,
                                            pageText);
    player->Install();
    room.Install(engine, hooks->scene(), *player, [](Engine&) -> PopupMenu* { return nullptr; });
    if (setup) setup(engine, room, *player);
    for (int32_t mode : run.observed) {
      const ModeHandler step = engine.ModeHandlerOf(mode);
      engine.SetModeHandler(mode, [&, step](Engine& e) {
        const std::vector<uint16_t> shown = platform.UprightPicture();
        const bool stepped =
            observe && observe({e, room.screens(), *player, hooks->scene(), *hooks, frame, shown});
        ++frame;
        if (!stepped && step) step(e);
      });
    }
  };
  const int32_t code = RunPlayer(platform, entry);
  if (run.messages != nullptr) *run.messages = platform.MessageBoxes();
  return code;
}

// What a frame of the title's runs lets a test see.
struct TitleFrame {
  Engine& engine;
  TitleScreen& title;
  ConfigScreen& config;
  YesNoDialog& dialog;
  ScriptPlayer& player;
  Scene& scene;
  MarkingHooks& hooks;
  int64_t frame;
  const std::vector<uint16_t>& shown;
};

// Runs the player from its start on the title for the frames with the input
// script. `setup` runs once before the first frame; `observe` before every
// frame step of the screens' modes and of script mode. sound may be null.
inline void RunTitle(const std::string& input, int64_t frames,
                     const std::function<void(Engine&)>& setup,
                     const std::function<void(const TitleFrame&)>& observe,
                     SoundManager* sound = nullptr) {
  ScreensRun run;
  run.pack = ScreensPack();
  run.input = input;
  run.frames = frames;
  run.sound = sound;
  run.observed = {kModeTitle,       kModeSystemConfig, kModeVoicePicker,
                  kModeVoiceConfig, kModeYesNo,        kModeScript};
  const int32_t code = RunScreens(
      run,
      [&](Engine& engine, WatchedRoom&, ScriptPlayer&) {
        if (setup) setup(engine);
      },
      [&](const ScreensFrame& f) {
        if (observe) {
          observe({f.engine, *f.screens.title, *f.screens.config, *f.screens.dialog, f.player,
                   f.scene, f.hooks, f.frame, f.shown});
        }
        return false;
      });
  EXPECT_EQ(code, 0);
}

inline void DumpFrame(const std::string& name, const std::vector<uint16_t>& pixels) {
  if (const char* dir = std::getenv("VELVIN_DUMP_FRAMES")) {
    WriteFramePng(std::string(dir) + "/" + name, pixels.data(), 640, 480);
  }
}
