// The player's single engine object: it owns the presenter, the input block,
// the key map and the frame timer, runs the message loop and the frame step,
// and dispatches the modes. Subsystems reach it through EngineHooks and add
// their own state next to these members.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/core/engine_hooks.h"
#include "player/core/frame_timer.h"
#include "player/core/game_mode.h"
#include "player/core/input.h"
#include "player/core/presenter.h"
#include "player/core/row_worker.h"
#include "player/core/settings.h"
#include "player/platform/platform.h"
#include "player/resources/data_paths.h"

// ErrorFlags bits.
constexpr uint32_t kErrorImageSlotRange = 0x00800000;  // an image slot above 255 was addressed
constexpr uint32_t kErrorImageLoad = 0x80000000;       // an image failed to load

struct FontList;
class MessageFont;
class SaveGames;
class SoundManager;
struct ScriptState;
struct MessageWindow;

using ModeHandler = std::function<void(Engine&)>;

class Engine {
 public:
  // The engine owns its hooks and its persistence, which must both be given.
  Engine(Platform& platform, std::unique_ptr<EngineHooks> hooks,
         std::unique_ptr<PersistenceHooks> persistence);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- Window procedure and loop ----------------------------------------------
  void HandleEvent(const PlatformEvent& event);
  // Runs the loop until the quit message; returns its code.
  int32_t RunMessageLoop();
  // One pass of the loop (activation check, one message or one frame step).
  void RunLoopPass();
  // One frame step: 1, or 0 while the popup menu is open.
  int32_t FrameStep();
  void DispatchMode();
  void CheckActivation();
  void Deactivate();
  void Reactivate();
  // Destroys the window: the destroy message follows at once (system data and
  // configuration written, quit posted with code 0).
  void DestroyWindow();
  // What the window's close message does (the close button, the quit
  // command, a frame limit, a termination signal): the sound output closes
  // for good, then the window is destroyed.
  void CloseWindow();
  void PostQuit(int32_t code);
  // Posts a message to the window (a menu command, the close message): it is
  // handled when the loop next takes messages, before the platform's own.
  void PostEvent(const PlatformEvent& event) { posted_.push_back(event); }
  bool QuitPosted() const { return quitPosted_; }

  // --- Drawing -----------------------------------------------------------------
  // Adds the virtual rectangle, converted to the target, to the redraw list.
  void RequestRedraw(int32_t x, int32_t y, int32_t width, int32_t height);
  // The same for a rectangle already in target pixels.
  void AddRedrawTarget(const PresentRect& rect);
  const std::vector<PresentRect>& RedrawList() const { return redraw_; }
  void ClearRedrawList() { redraw_.clear(); }

  // --- Modes -------------------------------------------------------------------
  void SetModeHandler(int32_t mode, ModeHandler handler);
  // The handler registered for the mode; empty when there is none.
  ModeHandler ModeHandlerOf(int32_t mode) const;
  // A screen that other parts open by its mode number, and the opening: the
  // opener enters the mode over the one that runs now. False when no opener
  // is registered for the mode.
  void SetScreenOpener(int32_t mode, ModeHandler opener);
  bool OpenScreen(int32_t mode);

  Platform& platform() { return platform_; }
  EngineHooks& hooks() { return *hooks_; }
  PersistenceHooks& persistence() { return *persistence_; }

  // --- State (declared in the order the design lists it) ---------------------
  FrameTimer frameTimer;
  // Draws and copies the lower half of large redraws on a second core; none
  // on a machine with one. Outlives the presenter and the subsystems.
  std::unique_ptr<RowWorker> rowWorker;
  std::unique_ptr<Presenter> presenter;
  DataPaths paths;
  InputState input;
  KeyMap keyMap;
  InputSettings inputSettings;
  Settings settings;
  // The sound system, once the subsystems are up; none without sound.
  SoundManager* sound = nullptr;
  int32_t active = 1;
  uint32_t frameTime = 0;
  std::string moduleDirectory;  // host path with its trailing '/'
  int32_t clearBeforeCompose = 1;
  int32_t shakeX = 0;
  int32_t shakeY = 0;
  DefaultKey defaultKeys[kDefaultKeyCount] = {};
  uint32_t errorFlags = 0;
  int32_t mode = kModeTitle;
  int32_t subState = 0;
  // The running game's parts, which the game room owns and lends to the
  // floors above this one for as long as it runs (player/game/running_game.h);
  // none while there is no running game. The engine itself never uses them.
  // The message font and the fonts the reader may choose from.
  MessageFont* messageFont = nullptr;
  FontList* fontList = nullptr;
  // The script, its variables and the system data records.
  ScriptState* script = nullptr;
  // The save image and the save and load operations.
  SaveGames* saves = nullptr;
  // The message window while a game is in progress (built by starting or
  // loading one).
  MessageWindow* messageWindow = nullptr;

 private:
  Platform& platform_;
  std::unique_ptr<EngineHooks> hooks_;
  std::unique_ptr<PersistenceHooks> persistence_;
  std::map<int32_t, ModeHandler> modeHandlers_;
  std::map<int32_t, ModeHandler> screenOpeners_;
  std::vector<PresentRect> redraw_;
  std::deque<PlatformEvent> posted_;
  bool windowDestroyed_ = false;
  bool quitPosted_ = false;
  int32_t quitCode_ = 0;
};
