// The engine's hooks as the player fills them: each group hands its work to
// the subsystem that owns it.
#pragma once

#include <memory>
#include <string>

#include "player/audio/movie_player.h"
#include "player/core/engine_hooks.h"
#include "player/game/page_text.h"
#include "player/game/player_audio.h"
#include "player/ui/menu_hooks.h"

class PlayerHooks : public MenuEngineHooks {
 public:
  PlayerHooks(PlayerAudio& audio, GameActions& actions, PageText& pageText)
      : MenuEngineHooks(actions), audio_(audio), pageText_(pageText) {}

  // The desktop's copy keys (Ctrl going down marks the page, C with it
  // copies the page) before the menu's commands.
  void OnCommand(Engine& engine, int32_t id) override;

  void PauseSound(Engine&) override { audio_.Pause(); }
  void ResumeSound(Engine&) override { audio_.Resume(); }
  void CloseSound(Engine&) override { audio_.Close(); }
  void PumpSound(Engine&) override { audio_.Pump(); }
  bool InitialiseSubsystems(Engine&) override;
  // The quick-save button and the centre key: a quick save only while a
  // scene runs and has taken its snapshot; a quick load whenever one exists.
  bool QuickSave(Engine& engine) override;
  bool QuickLoad(Engine& engine) override;
  // Pages turn while a scene is read (script mode, no menu over it); over
  // the map, the alarm, the mini-game and the screens the keys do nothing.
  bool TurnPage(Engine& engine, int32_t step) override;

  // The one movie at a time: started by the script's Movie command, stepped
  // by the frame loop, stopped by a tap or the confirm key, the pause and
  // quit commands, deactivation, a load and the way back to the title.
  // False when it did not start (a missing movie, or a damaged one, which is
  // reported); the script then goes on.
  bool PlayMovie(Engine& engine, const std::string& name, int32_t volume, int32_t quality) override;
  bool MoviePlaying(Engine&) override { return movie_ != nullptr; }
  void StopMovie(Engine& engine) override;
  void MovieStep(Engine& engine) override;
  const MoviePlayer* movie() const { return movie_.get(); }

 private:
  // A movie's sound takes the music's slot 0 while it plays: the script's
  // sound records say so, and no track is current.
  void MovieSound(Engine& engine, bool on);

  PlayerAudio& audio_;
  PageText& pageText_;
  std::unique_ptr<MoviePlayer> movie_;
};
