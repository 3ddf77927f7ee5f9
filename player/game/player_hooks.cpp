/*
 * Fills the engine hooks beyond the menu's. Sound calls go to PlayerAudio, the copy commands go to
 * PageText, and quick save, quick load and page turns go through the engine's save games. It also
 * holds the single movie. PlayMovie stops any running movie first. Starting and stopping a movie
 * that has sound sets the sound records' moviePlaying flag to match.
 */
#include "player/game/player_hooks.h"

#include <cstdio>

#include "player/core/engine.h"
#include "player/audio/sound_requests.h"
#include "player/persist/save_game.h"
#include "player/ui/game_actions.h"

namespace {
constexpr const char* kMovieCaption = "Movie error";
}  // namespace

bool PlayerHooks::InitialiseSubsystems(Engine& engine) {
  // The configuration pass opens the output at the rate it asks for.
  if (audio_.ok()) engine.sound = &audio_.sound();
  // Returns true whether or not the audio opened, so a missing recording file does not stop the
  // start.
  return true;
}

void PlayerHooks::OnCommand(Engine& engine, int32_t id) {
  switch (id) {
    case kCommandMarkPage:
      pageText_.MarkPage();
      return;
    case kCommandCopyPage:
      pageText_.CopyMarkedPage(engine);
      return;
    default:
      MenuEngineHooks::OnCommand(engine, id);
  }
}

bool PlayerHooks::QuickSave(Engine& engine) {
  // The order matters: CanSave is asked only in script mode, and QuickSave runs only when CanSave
  // allows it.
  return engine.mode == kModeScript && engine.saves->CanSave(engine) &&
         engine.saves->QuickSave(engine);
}

bool PlayerHooks::QuickLoad(Engine& engine) {
  return engine.saves->QuickLoad(engine);
}

bool PlayerHooks::TurnPage(Engine& engine, int32_t step) {
  if (engine.mode != kModeScript || MenuOpen(engine) || MoviePlaying(engine) ||
      !engine.saves->CanSave(engine)) {
    // Outside a readable scene the key is taken with true and no page moves; only the saves'
    // TurnPage can return false.
    return true;
  }
  return engine.saves->TurnPage(engine, step);
}

bool PlayerHooks::PlayMovie(Engine& engine, const std::string& name, int32_t volume,
                            int32_t quality) {
  StopMovie(engine);
  MovieRequest request;
  request.dataFolder = engine.paths.dataRoot;
  request.name = name;
  request.volume = volume;
  request.smooth = quality != 0;
  request.panel = engine.presenter->display;
  request.sound = engine.sound;
  Platform& platform = engine.platform();
  request.now = [&platform] { return platform.Milliseconds(); };
  request.sleep = [&platform](uint32_t ms) { platform.Sleep(ms); };
  std::string message;
  movie_ = MoviePlayer::Start(request, &message);
  if (!movie_) {
    // A non-empty message means a movie was found but could not play, and it goes to a message
    // box. An empty one means no movie file; that goes only to stderr, and the story goes on.
    if (!message.empty()) {
      platform.MessageBox(message.c_str(), kMovieCaption);
    } else {
      std::fprintf(stderr,
                   "velvin: no movie %s in the data folder %s; the story goes on without it. "
                   "Copy the game's movie (%s.jmv2 or %s.jmv, with its sound) into that folder "
                   "to see it\n",
                   name.c_str(), engine.paths.dataRoot.c_str(), name.c_str(), name.c_str());
    }
    return false;
  }
  if (movie_->hasSound()) MovieSound(engine, true);
  return true;
}

void PlayerHooks::StopMovie(Engine& engine) {
  if (!movie_) return;
  const bool sound = movie_->hasSound();
  // hasSound is read before the reset because the player is gone after it.
  movie_.reset();
  if (sound) MovieSound(engine, false);
}

void PlayerHooks::MovieSound(Engine& engine, bool on) {
  if (SoundRequests* r = actions().Sound(engine)) {
    r->moviePlaying = on;
    if (on) r->musicTrack = -1;
  }
}

void PlayerHooks::MovieStep(Engine& engine) {
  if (!movie_) return;
  std::string message;
  if (movie_->Step(&message)) return;
  // A false Step ends the movie: it is stopped first, and any message is shown after the stop.
  StopMovie(engine);
  if (!message.empty()) engine.platform().MessageBox(message.c_str(), kMovieCaption);
}
