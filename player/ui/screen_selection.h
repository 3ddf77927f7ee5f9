// What the game's own screens (title, save and load, dialogs, options, map,
// alarm, mini-game) share: a selection with the value it had before this
// frame, up and down stepping by the screen's own rules, pen hit boxes, the
// confirm that acts only on a selection that did not change in the same frame,
// the cancel key, the interrupted mode with the message window hidden and
// shown again, and item layers switched between normal and highlighted
// sources. A screen is then a table of items and its own actions.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "player/scene/item_layer.h"

class Engine;
struct Scene;

// A pen box in the 800 x 600 layer space.
struct ScreenBox {
  int32_t x = 0, y = 0, width = 0, height = 0;
};


// How a screen steps its selection; each rule gets the current selection
// (`none` when nothing is selected) and returns the next.
struct SelectionRules {
  int32_t none = 100;
  std::function<int32_t(int32_t)> up;
  std::function<int32_t(int32_t)> down;
  // Optional steps of the left key and of the right key where it does not
  // confirm (a grid); without them those keys do not move the selection.
  std::function<int32_t(int32_t)> left;
  std::function<int32_t(int32_t)> right;
  // The selection the pen lands on at its position this frame.
  std::function<int32_t(const Engine&)> pen;
  // Which confirm inputs count: a tap always does; keys C and right on their
  // first press (count 1).
  bool rightConfirms = true;
  // The cancel key on its first press acts alone, before anything else of
  // the frame (the game screens reached from the script); otherwise it acts
  // only in a frame without a confirm input.
  bool cancelFirst = false;
};

enum class ScreenAction { kNone, kConfirm, kCancel };

struct ScreenSelection {
  int32_t selected = 100;
  int32_t previous = 100;

  void Reset(int32_t none) { selected = previous = none; }
  bool Changed() const { return selected != previous; }

  // One frame of input. Up and down counts of exactly 1 step the selection
  // (so do left and right where the rules have steps for them); a tap of
  // this frame puts it where the pen is. A confirm input (tap, C, or right
  // where it confirms, on its first press) is consumed; it confirms only when the
  // selection is not `none` and did not change in this frame. The cancel key
  // (A) is consumed and cancels. Returns what the screen must do.
  ScreenAction Step(Engine& engine, const SelectionRules& rules);
};

// Stepping helpers for the common wrap rules.
// Back one, from none or `first` to `wrapTo`.
int32_t StepBack(int32_t current, int32_t none, int32_t first, int32_t wrapTo);
// Forward modulo count; from none to `fromNone`.
int32_t StepForward(int32_t current, int32_t none, int32_t count, int32_t fromNone);

// The rules of a panel of items over a screen, one selection for each item
// box (in table order) and one more, numbered as the item count, for outside
// the panel, where a confirm closes it: up from none or the first item goes
// outside, down steps through items and outside in turn and from none to the
// first item; the pen outside the panel selects outside, on an item that
// item, and elsewhere on the panel nothing.
SelectionRules PanelGridRules(int32_t none, const ScreenBox& panel, std::vector<ScreenBox> items);

// The first box (in table order) that holds the pen, or `none`.
int32_t PenHit(const Engine& engine, const std::vector<ScreenBox>& boxes, int32_t none);
int32_t PenHit(const Engine& engine, const ScreenBox& box);

// The pen box of an item: its size at its position.
ScreenBox BoxOf(const ScreenItemLayer& item);

// The mode a screen interrupted and whether it hid the message window.
struct ScreenReturn {
  int32_t mode = 0;
  int32_t subState = 0;
  bool hidWindow = false;

  // Remembers the engine's mode and sub-state, hides the message window when
  // it is shown, and enters the screen's mode at sub-state 0.
  void Enter(Engine& engine, int32_t screenMode);
  // Shows the message window again if it was hidden here and returns to the
  // interrupted mode and sub-state.
  void Leave(Engine& engine);
};
