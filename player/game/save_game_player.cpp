/*
 * Fills the save games' service callbacks so that saving and loading can read and rebuild the
 * player's state: scene commands, sound records, voice and speaker names, weather, the message
 * window and the menus. The lambdas capture the ScriptPlayer by pointer, so it must outlive the
 * save games' use of them. The menu is fetched through menuOf at each refresh because it may not
 * be built yet.
 */
#include "player/game/save_game_player.h"

#include <memory>
#include <string>

#include "player/core/engine.h"
#include "player/game/script_player.h"
#include "player/persist/save_game.h"
#include "player/text/message_window.h"
#include "player/ui/menu_commands.h"

void ConnectSaveGames(Engine& engine, ScriptPlayer& player, PopupMenu* (*menuOf)(Engine&)) {
  SaveGames& saves = *engine.saves;
  SaveServices& v = saves.services();
  ScriptPlayer* p = &player;
  v.scene = [p](Engine&) { return &p->commands(); };
  v.sound = [p](Engine&) { return p->sound(); };
  v.voiceName = [](Engine& e) {
    return e.messageWindow ? e.messageWindow->voiceName : std::string();
  };
  v.speakerName = [](Engine& e) {
    return e.messageWindow ? e.messageWindow->speakerName : std::string();
  };
  v.weather = [p](Engine&, int32_t* kind, int32_t* strength) {
    *kind = p->weather().weather.kind;
    *strength = p->weather().weather.strength;
  };
  v.releaseScene = [](Engine& e) {
    e.hooks().StopMovie(e);
    e.script->hooks->ReleaseScene(e);
  };
  v.buildMessageWindow = [p](Engine&, bool shown, const char* speaker) {
    MessageWindow& w = p->BuildWindow();
    if (shown) ShowMessageWindow(w);
    if (speaker[0] != '\0') DrawSpeakerName(w, speaker);
  };
  v.restoreWeather = [p](Engine& e, int32_t kind, int32_t strength) {
    p->weather().Restore(e, kind, strength);
  };
  v.restoreVoice = [p](Engine& e, const char* name) {
    // A saved voice name is requested again only when the commands have a requestVoice service. An
    // empty one clears the window's voice instead.
    if (name[0] != '\0') {
      if (p->commands().services().requestVoice) p->commands().services().requestVoice(e, name);
    } else if (e.messageWindow) {
      e.messageWindow->voiceName.clear();
    }
  };
  v.refreshMenus = [menuOf](Engine& e) {
    if (PopupMenu* m = menuOf(e)) RefreshSaveItems(*m, e.paths.saveFolder);
  };
  // The scene commands' snapshot request goes straight to the engine's save games.
  p->commands().services().takeSnapshot = [](Engine& e) { e.saves->TakeSnapshot(e); };
}
