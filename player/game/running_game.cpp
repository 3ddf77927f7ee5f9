#include "player/game/running_game.h"

#include "player/core/engine.h"

RunningGame::RunningGame(Engine& engine) : messageWindow(engine), engine_(engine) {
  messageFont.SetEngine(&engine.platform().Fonts());
  engine.messageFont = &messageFont;
  engine.fontList = &fontList;
  engine.script = &script;
  engine.saves = &saves;
}

RunningGame::~RunningGame() {
  // The members go in reverse order: the message window first, while the
  // script and fonts it reads are still here.
  engine_.messageFont = nullptr;
  engine_.fontList = nullptr;
  engine_.script = nullptr;
  engine_.saves = nullptr;
}
