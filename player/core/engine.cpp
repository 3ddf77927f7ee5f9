/*
 * Implements the engine's window procedure, message loop and frame step. RunMessageLoop repeats
 * RunLoopPass, which checks activation, handles one message and runs FrameStep when no message
 * came or a frame period has passed. Each FrameStep takes exactly one path: the popup menu, a
 * playing movie, a wait for the tick, an inactive window, or a full frame. A full frame dispatches
 * the mode, then composes and presents the redraw list. The destroy and quit flags make closing
 * happen once, whichever path starts it.
 */
#include "player/core/engine.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <thread>

#include "player/imaging/screen_units.h"

namespace {

// Past this many waiting rectangles the whole screen is cheaper to redraw
// than the list is to walk, and the list stays bounded.
constexpr size_t kRedrawListLimit = 256;

}  // namespace

Engine::Engine(Platform& platform, std::unique_ptr<EngineHooks> hooks,
               std::unique_ptr<PersistenceHooks> persistence)
    : presenter(std::make_unique<Presenter>()),
      platform_(platform),
      hooks_(std::move(hooks)),
      persistence_(std::move(persistence)) {
  assert(hooks_ != nullptr && persistence_ != nullptr);
  // hardware_concurrency reports 0 when it cannot tell, so an unknown core count also leaves the
  // presenter without a row worker.
  if (std::thread::hardware_concurrency() > 1) {
    rowWorker = std::make_unique<RowWorker>();
    presenter->rows = rowWorker.get();
  }
  platform_.GetDefaultKeys(defaultKeys);
  uint16_t codes[kDefaultKeyCount];
  for (int i = 0; i < kDefaultKeyCount; ++i) codes[i] = defaultKeys[i].code;
  InitKeyMap(&keyMap, codes);
  // Effects and scripts draw from the C generator, seeded once here.
  std::srand(platform_.Milliseconds());
  moduleDirectory = platform_.ProgramFolder();
  paths = MakeDataPaths(moduleDirectory);
}

Engine::~Engine() {
  // The subsystems go first (images, layers, windows, menu, sound), the
  // presenter and its back buffer last.
  hooks_.reset();
  presenter.reset();
}

void Engine::SetModeHandler(int32_t modeNumber, ModeHandler handler) {
  modeHandlers_[modeNumber] = std::move(handler);
}

ModeHandler Engine::ModeHandlerOf(int32_t modeNumber) const {
  const auto handler = modeHandlers_.find(modeNumber);
  return handler == modeHandlers_.end() ? ModeHandler() : handler->second;
}

void Engine::SetScreenOpener(int32_t modeNumber, ModeHandler opener) {
  screenOpeners_[modeNumber] = std::move(opener);
}

bool Engine::OpenScreen(int32_t modeNumber) {
  const auto opener = screenOpeners_.find(modeNumber);
  if (opener == screenOpeners_.end() || !opener->second) return false;
  opener->second(*this);
  return true;
}

void Engine::RequestRedraw(int32_t x, int32_t y, int32_t width, int32_t height) {
  const PixelRect r = VirtualToTargetRect(x, y, width, height);
  AddRedrawTarget(PresentRect{r.left, r.top, r.right, r.bottom});
}

// Clamps to the target and drops what is left empty, so {-8, 4, 20, 4} has no height and is
// ignored. At 256 waiting rectangles the list collapses to one full-target rectangle, and later
// requests add to that one.
void Engine::AddRedrawTarget(const PresentRect& rect) {
  PresentRect r = rect;
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, kTargetWidth);
  r.bottom = std::min(r.bottom, kTargetHeight);
  if (r.left >= r.right || r.top >= r.bottom) return;
  if (redraw_.size() >= kRedrawListLimit) {
    redraw_.assign(1, PresentRect{0, 0, kTargetWidth, kTargetHeight});
    return;
  }
  redraw_.push_back(r);
}

void Engine::HandleEvent(const PlatformEvent& event) {
  switch (event.type) {
    case PlatformEventType::kKeyDown:
      OnKey(*this, event.key, 1);
      break;
    case PlatformEventType::kKeyUp:
      OnKey(*this, event.key, 0);
      break;
    case PlatformEventType::kStylusDown:
      OnStylusDown(*this, event.x, event.y);
      break;
    case PlatformEventType::kStylusMove:
      OnStylusMove(*this, event.x, event.y);
      break;
    case PlatformEventType::kStylusUp:
      OnStylusUp(*this, event.x, event.y);
      break;
    case PlatformEventType::kPaint:
      // Repaints the whole panel from the back buffer, but only while active and once a back
      // buffer exists.
      if (active && presenter && presenter->backBuffer) {
        PresentWhole(*presenter);
        platform_.PanelChanged();
      }
      break;
    case PlatformEventType::kCommand:
      hooks_->OnCommand(*this, event.key & 0xFFFF);
      break;
    case PlatformEventType::kClose:
      CloseWindow();
      break;
    case PlatformEventType::kNone:
      break;
  }
}

void Engine::CloseWindow() {
  if (windowDestroyed_) return;
  // The sound output closes for good before the window goes.
  hooks_->CloseSound(*this);
  DestroyWindow();
}

void Engine::DestroyWindow() {
  // The flag makes every route here (CloseWindow, the error path of FrameStep, a repeat) write the
  // settings and post quit only once.
  if (windowDestroyed_) return;
  windowDestroyed_ = true;
  platform_.DestroyMainWindow();
  // The destroy message.
  persistence_->WriteSystemData(*this);
  persistence_->WriteConfiguration(*this);
  PostQuit(0);
}

void Engine::PostQuit(int32_t code) {
  if (quitPosted_) return;
  quitPosted_ = true;
  quitCode_ = code;
}

void Engine::CheckActivation() {
  if (windowDestroyed_) return;
  const bool front = platform_.IsForeground();
  if (active && !front) {
    Deactivate();
  } else if (!active && front) {
    Reactivate();
  }
}

void Engine::Deactivate() {
  if (!active) return;
  active = 0;
  // A playing movie is stopped, not paused, before sound and display are suspended.
  if (hooks_->MoviePlaying(*this)) hooks_->StopMovie(*this);
  hooks_->PauseSound(*this);
  platform_.SuspendDisplay();
  platform_.MinimiseWindow();
}

void Engine::Reactivate() {
  if (active) return;
  active = 1;
  platform_.ResumeDisplay();
  hooks_->ResumeSound(*this);
  platform_.ShowWindow();
  // The whole target is redrawn because the display was suspended while inactive.
  AddRedrawTarget(PresentRect{0, 0, kTargetWidth, kTargetHeight});
}

void Engine::RunLoopPass() {
  CheckActivation();
  PlatformEvent event;
  bool taken = false;
  if (!posted_.empty()) {
    event = posted_.front();
    posted_.pop_front();
    taken = true;
  } else {
    taken = platform_.PollEvent(&event);
  }
  if (taken) {
    HandleEvent(event);
    // Messages come first, but a stream of them must not hold the frame
    // back: once a period has passed since the last frame step, one runs
    // between two messages.
    if (quitPosted_ || platform_.Milliseconds() - frameTime < frameTimer.period) return;
  }
  FrameStep();
}

int32_t Engine::RunMessageLoop() {
  frameTime = platform_.Milliseconds();
  while (!quitPosted_) RunLoopPass();
  return quitCode_;
}

void Engine::DispatchMode() {
  const auto handler = modeHandlers_.find(mode);
  if (handler != modeHandlers_.end() && handler->second) handler->second(*this);
}

int32_t Engine::FrameStep() {
  frameTime = platform_.Milliseconds();
  hooks_->PumpSound(*this);

  // While the menu is open the frame timer is not consulted: the menu runs on every pass with a 1
  // ms sleep. This is the only path that returns 0.
  if (hooks_->MenuOpen(*this)) {
    LatchInput(*this);
    hooks_->MenuFrame(*this);
    platform_.Sleep(1);
    return 0;
  }

  if (hooks_->MoviePlaying(*this)) {
    LatchInput(*this);
    // A tap, or a count of exactly 1 on C or right, ends the movie; the counts are cleared so the
    // mode does not see the same press once the movie is gone.
    if (input.tap || input.counts[kCountC] == 1 || input.counts[kCountRight] == 1) {
      input.tap = 0;
      input.counts[kCountC] = 0;
      input.counts[kCountRight] = 0;
      hooks_->StopMovie(*this);
      RequestRedraw(0, 0, kVirtualWidth, kVirtualHeight);
    } else {
      hooks_->MovieStep(*this);
    }
    // The movie draws straight onto the panel, which is shown (and counted
    // as a frame) at the frame ticks.
    if (frameTimer.TickDue(platform_.Milliseconds())) platform_.FrameDone();
    return 1;
  }

  // Outside the menu and movie, the mode runs only at frame ticks; between ticks the pass sleeps 1
  // ms.
  if (!frameTimer.TickDue(platform_.Milliseconds())) {
    platform_.Sleep(1);
    return 1;
  }

  platform_.ResetIdleTimer();
  LatchInput(*this);

  // Input is latched and then discarded, so presses made while inactive do nothing on
  // reactivation; the mode does not run.
  if (!active) {
    platform_.Sleep(1);
    ClearFrameInput(*this);
    platform_.FrameDone();
    return 1;
  }

  hooks_->ResetPriorityBuckets(*this);
  DispatchMode();

  // A movie the mode started this frame takes the panel: a full redraw is queued for after it, and
  // nothing is composed.
  if (hooks_->MoviePlaying(*this)) {
    RequestRedraw(0, 0, kVirtualWidth, kVirtualHeight);
    platform_.FrameDone();
    return 1;
  }

  // Any error bit destroys the window directly, skipping the CloseSound step of CloseWindow. It
  // also drops this frame's redraws and input, and the loop ends on the posted quit.
  if (errorFlags != 0) {
    DestroyWindow();
    ClearRedrawList();
    ClearFrameInput(*this);
    platform_.FrameDone();
    return 1;
  }

  hooks_->LayerPass(*this);
  // Clearing is skipped only in script mode while the background slot holds an image; every other
  // case clears before composing.
  clearBeforeCompose = (mode == kModeScript && hooks_->BackgroundSlotFilled(*this)) ? 0 : 1;
  hooks_->Compose(*this);

  // A shake presents the whole back buffer at the offset instead of the redraw list.
  if (shakeX != 0 || shakeY != 0) {
    PresentWhole(*presenter, shakeX, shakeY);
  } else {
    Present(*presenter, redraw_.data(), redraw_.size());
  }
  platform_.FrameDone();

  ClearRedrawList();
  ClearFrameInput(*this);
  return 1;
}
