#include "player/game/game_wiring.h"

#include "player/core/engine.h"
#include "player/game/player_audio.h"
#include "player/game/player_hooks.h"
#include "player/game/script_player.h"
#include "player/game/running_game.h"
#include "player/persist/file_persistence.h"

GameWiring::~GameWiring() = default;

void GameWiring::Fill(EntryServices& services,
                      std::function<void(Engine&, ScriptPlayer&)> ready) {
  services.plugins.load = [this](Platform& platform, const std::string& programFolder) {
    audio_.plugins().Load(platform, programFolder);
  };
  services.plugins.unload = [this] {
    // The channels' streams call into the plug-ins, so the sound closes
    // first: a run ended by a fault has not closed it through the window.
    audio_.Close();
    audio_.plugins().Unload();
  };
  services.makeHooks = [this] {
    auto made = std::make_unique<PlayerHooks>(audio_, room_);
    hooks_ = made.get();
    return made;
  };
  services.makePersistence = [] { return std::make_unique<FilePersistence>(); };
  services.prepare = [this, ready = std::move(ready)](Engine& engine, RunningGame& game) {
    Wire(engine, game);
    if (ready) ready(engine, *script_);
  };
}

void GameWiring::Wire(Engine& engine, RunningGame& game) {
  script_ = std::make_unique<ScriptPlayer>(engine, game.messageWindow, hooks_->scene(),
                                           engine.sound);
  script_->Install();
  room_.Install(engine, hooks_->scene(), *script_,
                [](Engine& e) { return static_cast<PlayerHooks&>(e.hooks()).menu(); });
}
