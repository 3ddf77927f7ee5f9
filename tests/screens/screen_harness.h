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
#include "player/core/entry.h"
#include "player/platform/headless/headless_platform.h"
#include "player/scene/scene_hooks.h"
#include "player/script/interpreter.h"
#include "player/ui/config_screen.h"
#include "player/ui/save_screen_yes_no.h"
#include "player/ui/title_screen.h"
#include "tools/mesasm/assembler.h"

// Scripts for a test pack: the name (as LoadScript takes it) and the source.
using ScreenScripts = std::vector<std::pair<std::string, std::string>>;

// Writes a pack of the pictures the screens use (those under "system") and
// the scripts into a folder of that name under the tests' temporary folder;
// returns the pack's path.
inline std::string WriteScreensPack(const std::string& folder, const ScreenScripts& scripts) {
  const auto dir = std::filesystem::path(testing::TempDir()) / folder;
  std::filesystem::create_directories(dir);
  const std::string out = (dir / "grpack_v.mlz").string();
  std::vector<const PlannedPicture*> pictures;
  static const std::vector<PlannedPicture> planned = GamePictures(BuiltInGameData());
  for (const PlannedPicture& p : planned) {
    if (p.path.find("\\system\\") != std::string::npos) pictures.push_back(&p);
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
class MarkingHooks : public SceneEngineHooks {
 public:
  void MarkSetting(Engine&, SettingKey key, int32_t value) override {
    marks.push_back({key, value});
  }
  std::vector<std::pair<SettingKey, int32_t>> marks;
};

// What a frame of the run lets a test see: the engine and the screens as the
// previous frame step left them, and the picture that step presented.
struct TitleFrame {
  Engine& engine;
  TitleScreen& title;
  ConfigScreen& config;
  YesNoDialog& dialog;
  Scene& scene;
  MarkingHooks& hooks;
  int64_t frame;
  const std::vector<uint16_t>& shown;
};

// Runs the player from its start on the title for the frames with the input
// script. `setup` runs once before the first frame; `observe` before every
// frame step of the screens' modes and of script mode (a new game's first
// step ends the run's interest in the script). sound may be null.
inline void RunTitle(const std::string& input, int64_t frames,
                     const std::function<void(Engine&)>& setup,
                     const std::function<void(const TitleFrame&)>& observe,
                     SoundManager* sound = nullptr) {
  ScreensHome home;
  PlatformOptions options;
  options.home = home.path.string() + "/";
  options.frameLimit = frames;
  options.inputScriptText = input;
  HeadlessPlatform platform(options);
  std::string error;
  ASSERT_TRUE(platform.LoadInputScript(&error)) << error;

  MarkingHooks* hooks = nullptr;
  EntryServices services;
  services.makeHooks = [&hooks] {
    auto made = std::make_unique<MarkingHooks>();
    hooks = made.get();
    return made;
  };
  services.findData = [](Engine& engine, std::string* where) {
    engine.paths.imagePack = ScreensPack();
    engine.paths.dataFolder = std::filesystem::path(ScreensPack()).parent_path().string() + "/";
    *where = engine.paths.dataFolder;
    return true;
  };
  int64_t frame = 0;
  services.prepare = [&](Engine& engine) {
    engine.sound = sound;
    std::shared_ptr<TitleScreen> title = InstallTitleScreen(engine, hooks->scene(), sound);
    std::shared_ptr<ConfigScreen> config = InstallConfigScreen(engine, hooks->scene(), sound);
    title->services().openSystemConfig = [config](Engine& e) { config->Open(e); };
    std::shared_ptr<YesNoDialog> dialog = InstallYesNoDialog(engine, hooks->scene(), sound);
    title->services().askYesNo = [dialog](Engine& e, int32_t q) { dialog->Ask(e, q); };
    if (setup) setup(engine);
    for (int32_t mode : {kModeTitle, kModeSystemConfig, kModeVoicePicker, kModeVoiceConfig, kModeYesNo,
                         kModeScript}) {
      ModeHandler step;
      if (mode == kModeYesNo) step = [dialog](Engine& e) { dialog->Step(e); };
      if (mode == kModeTitle) step = [title](Engine& e) { title->Step(e); };
      if (mode == kModeSystemConfig) step = [config](Engine& e) { config->Step(e); };
      if (mode == kModeVoicePicker) step = [config](Engine& e) { config->PickerStep(e); };
      if (mode == kModeVoiceConfig) step = [config](Engine& e) { config->VoiceStep(e); };
      engine.SetModeHandler(mode, [&, title, config, dialog, step](Engine& e) {
        const std::vector<uint16_t> shown = platform.UprightPicture();
        if (observe) observe({e, *title, *config, *dialog, hooks->scene(), *hooks, frame, shown});
        ++frame;
        if (step) step(e);
      });
    }
  };
  EXPECT_EQ(RunPlayer(platform, services), 0);
}

inline void DumpFrame(const std::string& name, const std::vector<uint16_t>& pixels) {
  if (const char* dir = std::getenv("VELVIN_DUMP_FRAMES")) {
    WriteFramePng(std::string(dir) + "/" + name, pixels.data(), 640, 480);
  }
}
