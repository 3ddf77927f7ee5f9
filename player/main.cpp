// velvin: the player. Built twice from this file: `velvin` takes its clock
// from the fine monotonic timer, `velvin-tick` from the system tick count.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "player/core/command_line.h"
#include "player/core/entry.h"
#include "player/core/player_audio.h"
#include "player/core/player_hooks.h"
#include "player/platform/headless/headless_platform.h"
#include "player/platform/sdl/sdl_audio_device.h"
#include "player/platform/sdl/sdl_platform.h"
#include "player/platform/termination_signal.h"
#include "player/persist/save_game_player.h"
#include "player/script/script_player.h"
#include "player/ui/alarm_screen.h"
#include "player/ui/config_screen.h"
#include "player/ui/map_screen.h"
#include "player/ui/menu_hooks.h"
#include "player/ui/mini_game_screen.h"
#include "player/ui/quick_option_panel.h"
#include "player/ui/save_load_screen.h"
#include "player/ui/save_screen_yes_no.h"
#include "player/ui/title_screen.h"

namespace {

#ifdef VELVIN_TICK_CLOCK
constexpr bool kTickClock = true;
#else
constexpr bool kTickClock = false;
#endif

bool ReadWholeFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  *text = buffer.str();
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "velvin: %s\n%s", message.c_str(), CommandLineUsage());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CommandLine line;
  std::string error;
  if (!ParseCommandLine(args, RunningProgramFolder(argc > 0 ? argv[0] : nullptr), &line, &error)) {
    return Fail(error);
  }
  if (line.showHelp) {
    std::fputs(CommandLineUsage(), stdout);
    return 0;
  }
  line.platform.tickClock = kTickClock;
  if (!line.inputScriptPath.empty() &&
      !ReadWholeFile(line.inputScriptPath, &line.platform.inputScriptText)) {
    return Fail("cannot read the input script " + line.inputScriptPath);
  }

  std::unique_ptr<EmulatedPlatform> platform;
  if (line.platform.headless) {
    platform = std::make_unique<HeadlessPlatform>(line.platform);
  } else {
    auto sdl = std::make_unique<SdlPlatform>(line.platform);
    if (!sdl->Initialise(&error)) {
      std::fprintf(stderr, "velvin: cannot open the display (%s); --headless runs without one\n",
                   error.c_str());
      return 1;
    }
    platform = std::move(sdl);
  }
  // Ctrl+C or a kill in the terminal ends the run like the close button.
  CatchTerminationSignals();
  if (!platform->LoadInputScript(&error)) {
    return Fail("input script " + line.inputScriptPath + ": " + error);
  }

  PlayerAudio audio(*platform,
                    line.platform.headless ? nullptr : std::make_unique<SdlAudioDevice>(),
                    line.audioOutPath);
  if (!audio.ok()) return Fail("cannot create the recording " + line.audioOutPath);

  EntryServices services;
  services.tickClock = kTickClock;
  // A start that could not play, or a run ended by a fault, ends with 1.
  bool failed = false;
  services.failed = [&failed] { failed = true; };
  services.plugins.load = [&audio](Platform& platform, const std::string& programFolder) {
    audio.plugins().Load(platform, programFolder);
  };
  services.plugins.unload = [&audio] {
    // The channels' streams call into the plug-ins, so the sound closes
    // first: a run ended by a fault has not closed it through the window.
    audio.Close();
    audio.plugins().Unload();
  };
  PlayerHooks* hooks = nullptr;
  services.makeHooks = [&audio, &hooks] {
    auto made = std::make_unique<PlayerHooks>(audio);
    hooks = made.get();
    return made;
  };
  std::unique_ptr<ScriptPlayer> script;
  services.prepare = [&](Engine& engine) {
    script = std::make_unique<ScriptPlayer>(engine, hooks->scene(), engine.sound);
    script->Install();
    // The menu's commands reach the script's sound records and weather.
    MenuServices& menu = hooks->menuServices();
    ScriptPlayer* player = script.get();
    menu.sound = [player](Engine&) { return player->sound(); };
    menu.weatherSwitched = [player](Engine& e, bool on) { player->weather().SetEnabled(e, on); };
    // The player opens on the title, which starts new games through the
    // script player.
    std::shared_ptr<TitleScreen> title = InstallTitleScreen(engine, hooks->scene(), engine.sound);
    TitleServices& titleServices = title->services();
    auto stopSound = titleServices.stopSound;
    titleServices.stopSound = [player, stopSound](Engine& e) {
      if (stopSound) stopSound(e);
      if (SoundRequests* r = player->sound()) r->musicTrack = -1;
    };
    std::shared_ptr<ConfigScreen> config =
        InstallConfigScreen(engine, hooks->scene(), engine.sound);
    config->services().musicCurrent = [player](Engine&) {
      return player->sound() != nullptr && player->sound()->musicTrack >= 0;
    };
    config->services().effectCurrent = [player](Engine&) {
      return player->sound() != nullptr && player->sound()->effect >= 0;
    };
    config->services().enableSaveMenus = [](Engine& e, bool on) {
      if (auto* menuHooks = dynamic_cast<MenuEngineHooks*>(&e.hooks())) {
        if (PopupMenu* m = menuHooks->menu()) EnableSaveMenus(*m, on && e.mode != kModeTitle);
      }
    };
    titleServices.openSystemConfig = [config](Engine& e) { config->Open(e); };
    std::shared_ptr<YesNoDialog> dialog = InstallYesNoDialog(engine, hooks->scene(), engine.sound);
    dialog->services().stepWeather = [player](Engine& e) { player->weather().EndOfStep(e); };
    titleServices.askYesNo = [dialog](Engine& e, int32_t question) { dialog->Ask(e, question); };
    std::shared_ptr<SaveLoadScreen> saveLoad =
        InstallSaveLoadScreen(engine, hooks->scene(), dialog);
    saveLoad->services().enableSaveMenus = config->services().enableSaveMenus;
    titleServices.openLoadScreen = [saveLoad](Engine& e) { saveLoad->Open(e, kLoadScreen); };
    // The quick-option panel: the message window's button, the choice
    // screen's cancel key and the game's own screens open it.
    std::shared_ptr<QuickOptionPanel> quick = InstallQuickOptionPanel(engine, hooks->scene());
    quick->services().openSystemConfig = [config](Engine& e) { config->Open(e); };
    quick->services().askYesNo = [dialog](Engine& e, int32_t question) { dialog->Ask(e, question); };
    quick->services().stepWeather = [player](Engine& e) { player->weather().EndOfStep(e); };
    quick->services().openSaveScreen = [saveLoad](Engine& e) { saveLoad->Open(e, kSaveScreen); };
    quick->services().openLoadScreen = [saveLoad](Engine& e) { saveLoad->Open(e, kLoadScreen); };
    titleServices.startGame = [player](Engine&, const char* scenario) {
      // A scene that cannot be loaded is named by the script step, which
      // stops it and returns to the title.
      std::string why;
      player->StartScene(scenario, "", &why);
    };
    player->commands().services().startMovie = [](Engine& e, const std::string& file,
                                                   int32_t volume, int32_t quality) {
      return static_cast<PlayerHooks&>(e.hooks()).PlayMovie(e, file, volume, quality);
    };
    hooks->movieSound = [player](Engine&, bool on) {
      if (SoundRequests* r = player->sound()) {
        r->moviePlaying = on;
        if (on) r->musicTrack = -1;  // the movie's sound took the music's slot
      }
    };
    // The screens the script hands over to at a day's end (the map or the
    // alarm) and for the mini-game; their cancel key opens the quick-option
    // panel.
    auto openQuick = [quick](Engine& e) { quick->Open(e); };
    InstallAlarmScreen(engine, *player, hooks->scene())->services().openQuickOptions = openQuick;
    InstallMiniGameScreen(engine, *player, hooks->scene())->services().openQuickOptions = openQuick;
    InstallMapScreen(engine, hooks->scene(), *player)->services().openQuickOptions = openQuick;
    ConnectSaveGames(engine, *player, hooks->scene(), engine.sound, menu,
                     [](Engine& e) { return static_cast<PlayerHooks&>(e.hooks()).menu(); });
    if (line.sceneName.empty()) return;
    std::string why;
    if (!script->StartScene(line.sceneName, line.sceneLabel, &why)) {
      std::fprintf(stderr, "velvin: --scene: %s\n", why.c_str());
      failed = true;
      engine.CloseWindow();
    }
  };
  const int32_t code = RunPlayer(*platform, services);
  audio.Close();
  platform->Finish();
  return failed ? 1 : code;
}
