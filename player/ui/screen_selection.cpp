/*
 * Runs one frame of a screen's selection and handles entering and leaving a screen's mode. Step
 * records the selection as previous before reading input, so Changed afterwards tells whether this
 * frame's keys or pen moved it. The helpers build the stepping rules and pen tests that Step calls
 * back.
 */
#include "player/ui/screen_selection.h"

#include <utility>

#include "player/core/engine.h"
#include "player/core/input.h"
#include "player/scene/layer.h"
#include "player/scene/scene.h"
#include "player/text/message_window.h"

ScreenAction ScreenSelection::Step(Engine& engine, const SelectionRules& rules) {
  InputState& in = engine.input;
  // Saved before any input is read. A tap that moves the highlight in the same frame makes Changed
  // true, so the confirm is swallowed: the first tap on an item highlights it, and a second tap
  // confirms it.
  previous = selected;
  if (rules.cancelFirst && in.counts[kCountA] == 1) {
    in.counts[kCountA] = 0;
    return ScreenAction::kCancel;
  }
  if (in.counts[kCountUp] == 1 && rules.up) {
    selected = rules.up(selected);
  } else if (in.counts[kCountDown] == 1 && rules.down) {
    selected = rules.down(selected);
  } else if (in.counts[kCountLeft] == 1 && rules.left) {
    selected = rules.left(selected);
  } else if (!rules.rightConfirms && in.counts[kCountRight] == 1 && rules.right) {
    selected = rules.right(selected);
  }
  const bool tapped = in.tap != 0;
  // A tap overrides any key step of the same frame. A tap on no box sets the selection to whatever
  // the pen rule returns for empty space.
  if (tapped && rules.pen) selected = rules.pen(engine);

  const bool confirmKey =
      in.counts[kCountC] == 1 || (rules.rightConfirms && in.counts[kCountRight] == 1);
  if (tapped || confirmKey) {
    in.tap = 0;
    in.counts[kCountC] = 0;
    if (rules.rightConfirms) in.counts[kCountRight] = 0;
    if (!Changed() && selected != rules.none) return ScreenAction::kConfirm;
    return ScreenAction::kNone;
  }
  // Reached only in a frame without a confirm input, so A is consumed here only when nothing was
  // confirmed.
  if (in.counts[kCountA] != 0) {
    in.counts[kCountA] = 0;
    return ScreenAction::kCancel;
  }
  return ScreenAction::kNone;
}

int32_t StepBack(int32_t current, int32_t none, int32_t first, int32_t wrapTo) {
  if (current == none || current == first) return wrapTo;
  return current - 1;
}

int32_t StepForward(int32_t current, int32_t none, int32_t count, int32_t fromNone) {
  // With a count of 5, 4 goes to 0, 2 goes to 3, and none goes to fromNone. A count of 0 or less
  // also gives fromNone, which avoids a modulo by zero.
  if (current == none || count <= 0) return fromNone;
  return (current + 1) % count;
}

int32_t PenHit(const Engine& engine, const ScreenBox& box) {
  return TapInRect(engine, box.x, box.y, box.width, box.height);
}

int32_t PenHit(const Engine& engine, const std::vector<ScreenBox>& boxes, int32_t none) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (PenHit(engine, boxes[i])) return static_cast<int32_t>(i);
  }
  return none;
}

SelectionRules PanelGridRules(int32_t none, const ScreenBox& panel, std::vector<ScreenBox> items) {
  // With 16 items, outside is 16 and down cycles through 17 values: 15 goes to 16, and 16 goes
  // back to 0.
  const int32_t outside = static_cast<int32_t>(items.size());
  SelectionRules rules;
  rules.none = none;
  rules.up = [none, outside](int32_t s) { return StepBack(s, none, 0, outside); };
  rules.down = [none, outside](int32_t s) { return StepForward(s, none, outside + 1, 0); };
  rules.pen = [none, panel, items = std::move(items)](const Engine& e) {
    // Off the panel the pen selects outside. On the panel but on no item it selects none, so a tap
    // there confirms nothing.
    if (!PenHit(e, panel)) return static_cast<int32_t>(items.size());
    return PenHit(e, items, none);
  };
  return rules;
}

ScreenBox BoxOf(const ScreenItemLayer& item) {
  return {item.x, item.y, item.width, item.height};
}

void ScreenReturn::Enter(Engine& engine, int32_t screenMode) {
  // Leave restores exactly the mode and sub-state saved here, and shows the window again only if
  // this call hid it.
  mode = engine.mode;
  subState = engine.subState;
  hidWindow = false;
  if (engine.messageWindow && engine.messageWindow->windowShown) {
    HideMessageWindow(*engine.messageWindow);
    hidWindow = true;
  }
  engine.mode = screenMode;
  engine.subState = 0;
}

void ScreenReturn::Leave(Engine& engine) {
  if (hidWindow && engine.messageWindow) ShowMessageWindow(*engine.messageWindow);
  hidWindow = false;
  engine.mode = mode;
  engine.subState = subState;
}
