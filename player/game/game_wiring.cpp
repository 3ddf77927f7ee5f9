/*
 * Runs the player entry's steps for one game. MakeHooks builds the PlayerHooks over the shared
 * audio, game room and page text, and keeps a raw pointer to them. Prepare then builds and
 * installs the script player over those hooks' scene and wires the game room, and the subclass's
 * Ready runs last. MakeHooks must therefore run before Prepare, which reads the hooks through that
 * pointer.
 */
#include "player/game/game_wiring.h"

#include "player/core/engine.h"
#include "player/game/player_audio.h"
#include "player/game/player_hooks.h"
#include "player/game/running_game.h"
#include "player/game/script_player.h"
#include "player/persist/file_persistence.h"

GameWiring::~GameWiring() = default;

std::unique_ptr<EngineHooks> GameWiring::MakeHooks() {
  auto made = std::make_unique<PlayerHooks>(audio_, room_, pageText_);
  // The engine takes the returned hooks; this pointer stays valid only while the engine holds
  // them.
  hooks_ = made.get();
  return made;
}

std::unique_ptr<PersistenceHooks> GameWiring::MakePersistence() {
  return std::make_unique<FilePersistence>();
}

void GameWiring::LoadPlugins(Platform& platform, const std::string& programFolder) {
  audio_.plugins().Load(platform, programFolder);
}

void GameWiring::UnloadPlugins() {
  // The channels' streams call into the plug-ins, so the sound closes first:
  // a run ended by a fault has not closed it through the window.
  audio_.Close();
  audio_.plugins().Unload();
}

bool GameWiring::FindData(Engine& engine, std::string* where, std::string* fault) {
  return FindConfiguredData(engine, where, fault);
}

void GameWiring::Prepare(Engine& engine, RunningGame& game) {
  script_ = std::make_unique<ScriptPlayer>(engine, game.messageWindow, hooks_->scene(),
                                           engine.sound, pageText_);
  script_->Install();
  room_.Install(engine, hooks_->scene(), *script_,
                [](Engine& e) { return static_cast<PlayerHooks&>(e.hooks()).menu(); });
  Ready(engine, *script_);
}
