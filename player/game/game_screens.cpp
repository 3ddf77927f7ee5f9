#include "player/game/game_screens.h"

#include <string>

#include "player/audio/sound_requests.h"
#include "player/core/engine.h"
#include "player/game/save_game_player.h"
#include "player/game/script_player.h"
#include "player/imaging/image_slots.h"
#include "player/persist/configuration.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/script/script_state.h"
#include "player/text/message_window.h"
#include "player/ui/alarm_screen.h"
#include "player/ui/config_screen.h"
#include "player/ui/map_screen.h"
#include "player/ui/menu_commands.h"
#include "player/ui/menu_hooks.h"
#include "player/ui/mini_game_screen.h"
#include "player/ui/quick_option_panel.h"
#include "player/ui/save_load_screen.h"
#include "player/ui/save_screen_yes_no.h"
#include "player/ui/title_screen.h"

namespace {

// The music stopped for a screen: a request of 0xFF stops the channel, and
// no track is recorded for a save.
void StopMusic(ScriptPlayer& player, Engine& e) {
  if (SoundRequests* r = player.sound()) {
    r->RequestMusic(0xFF, SoundSettingsOf(e.settings));
    r->musicTrack = -1;
    r->musicLoop = 0;
  }
}

// The picture the script left over the figures' overlay slot, released.
void ReleaseOverlay(ScriptPlayer& player, Scene& scene) {
  FreeLayer(scene, kSlotFigureOverlay + 1, true);
  FreeImageSlot(scene.images, kSlotFigureOverlay + 1);
  player.commands().overlay.source[0] = 0;
}

// The alarm over the script player's scene and sound records, as mode 15.
std::shared_ptr<AlarmScreen> InstallAlarmScreen(Engine& engine, ScriptPlayer& player,
                                                Scene& scene) {
  AlarmServices s;
  ScriptPlayer* p = &player;
  s.clearScene = [p](Engine& e) { p->commands().ClearScene(e); };
  s.stopMusic = [p](Engine& e) { StopMusic(*p, e); };
  auto screen = std::make_shared<AlarmScreen>(scene, std::move(s));
  engine.SetModeHandler(kModeAlarm, [screen](Engine& e) { screen->Step(e); });
  return screen;
}

// The map over the player's scene, as mode 10; its music, scene clearing and
// stop come from the script player.
std::shared_ptr<MapScreen> InstallMapScreen(Engine& engine, Scene& scene, ScriptPlayer& player) {
  MapServices s;
  ScriptPlayer* p = &player;
  s.startMusic = [p](Engine& e) {
    if (SoundRequests* r = p->sound()) r->RequestMusic(kMapMusicTrack, SoundSettingsOf(e.settings));
  };
  s.stopMusic = [p](Engine& e) { StopMusic(*p, e); };
  s.clearScene = [p, &scene](Engine& e) {
    ReleaseOverlay(*p, scene);
    p->commands().ClearScene(e);
  };
  auto map = std::make_shared<MapScreen>(scene, std::move(s));
  engine.SetModeHandler(kModeMap, [map](Engine& e) { map->Step(e); });
  return map;
}

// The mini-game over the script player's scene and sound records, as mode 20.
std::shared_ptr<MiniGameScreen> InstallMiniGameScreen(Engine& engine, ScriptPlayer& player,
                                                      Scene& scene) {
  MiniGameServices s;
  ScriptPlayer* p = &player;
  s.clearScene = [p](Engine& e) { p->commands().ClearScene(e); };
  s.releaseScriptPictures = [p, &scene](Engine& e) {
    ReleaseOverlay(*p, scene);
    if (e.messageWindow) HideMessageWindow(*e.messageWindow);
    e.script->windowShown = 0;
  };
  s.requestMusic = [p](Engine& e, int32_t track) {
    if (SoundRequests* r = p->sound()) r->RequestMusic(track, SoundSettingsOf(e.settings));
  };
  s.stopMusic = [p](Engine& e) { StopMusic(*p, e); };
  auto screen = std::make_shared<MiniGameScreen>(scene, std::move(s));
  engine.SetModeHandler(kModeMiniGame, [screen](Engine& e) { screen->Step(e); });
  return screen;
}

}  // namespace

GameScreens InstallGameScreens(Engine& engine, Scene& scene, ScriptPlayer& script,
                               MenuServices& menu, PopupMenu* (*menuOf)(Engine&)) {
  GameScreens screens;
  ScriptPlayer* player = &script;
  // The menu's commands reach the script's sound records and weather.
  menu.sound = [player](Engine&) { return player->sound(); };
  menu.weatherSwitched = [player](Engine& e, bool on) { player->weather().SetEnabled(e, on); };
  // The player opens on the title, which starts new games through the
  // script player.
  std::shared_ptr<TitleScreen> title = screens.title =
      InstallTitleScreen(engine, scene, engine.sound);
  TitleServices& titleServices = title->services();
  titleServices.buildMessageWindow = [player](Engine& e) { player->BuildWindow(e); };
  auto stopSound = titleServices.stopSound;
  titleServices.stopSound = [player, stopSound](Engine& e) {
    if (stopSound) stopSound(e);
    if (SoundRequests* r = player->sound()) r->musicTrack = -1;
  };
  std::shared_ptr<ConfigScreen> config = screens.config =
      InstallConfigScreen(engine, scene, engine.sound);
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
  std::shared_ptr<YesNoDialog> dialog = screens.dialog =
      InstallYesNoDialog(engine, scene, engine.sound);
  dialog->services().stepWeather = [player](Engine& e) { player->weather().EndOfStep(e); };
  titleServices.askYesNo = [dialog](Engine& e, int32_t question) { dialog->Ask(e, question); };
  std::shared_ptr<SaveLoadScreen> saveLoad = screens.saveLoad =
      InstallSaveLoadScreen(engine, scene, dialog);
  saveLoad->services().enableSaveMenus = config->services().enableSaveMenus;
  titleServices.openLoadScreen = [saveLoad](Engine& e) { saveLoad->Open(e, kLoadScreen); };
  // The quick-option panel: the message window's button, the choice
  // screen's cancel key and the game's own screens open it.
  std::shared_ptr<QuickOptionPanel> quick = screens.quick = InstallQuickOptionPanel(engine, scene);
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
  // The screens the script hands over to at a day's end (the map or the
  // alarm) and for the mini-game; their cancel key opens the quick-option
  // panel.
  auto openQuick = [quick](Engine& e) { quick->Open(e); };
  screens.alarm = InstallAlarmScreen(engine, script, scene);
  screens.alarm->services().openQuickOptions = openQuick;
  screens.miniGame = InstallMiniGameScreen(engine, script, scene);
  screens.miniGame->services().openQuickOptions = openQuick;
  screens.map = InstallMapScreen(engine, scene, script);
  screens.map->services().openQuickOptions = openQuick;
  ConnectSaveGames(engine, script, menu, menuOf);
  return screens;
}
