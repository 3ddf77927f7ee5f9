// The game in progress and what it keeps from scene to scene: the script with
// its variables and system-data records, the save image, the message window
// and the message fonts. The game room owns them for as long as the engine
// runs and lends them to the floors below through the engine's pointers,
// which it sets when it is made and clears when it goes.
#pragma once

#include "player/persist/save_game.h"
#include "player/script/script_state.h"
#include "player/text/font.h"
#include "player/text/message_window.h"

class Engine;

class RunningGame {
 public:
  explicit RunningGame(Engine& engine);
  ~RunningGame();
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // The message font is made through the platform's font engine.
  MessageFont messageFont;
  FontList fontList;
  ScriptState script;
  SaveGames saves;
  MessageWindowSlot messageWindow;

 private:
  Engine& engine_;
};
